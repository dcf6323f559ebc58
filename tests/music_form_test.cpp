// SPDX-License-Identifier: MIT
// The carols' form as a listener follows it: how each one ends, measured on
// libopenmpt renders of the built modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "music_measure.h"

namespace {

using namespace music_measure;

// The song scene leaves as row 63 of the last pattern with words begins, and
// the menu fades what is left. The last chord, struck with the tune's last
// note, must ring at least 2.5 s by then, still held.
TEST(MusicForm, EveryCarolsLastChordRingsForTwoAndAHalfSecondsBeforeTheSceneLeaves) {
  for (const auto& p : kPieces) {
    if (*p.lyrics == '\0') continue;
    const auto s = ParsedScore(p);
    const auto& tune =
        std::find_if(s.voices.begin(), s.voices.end(), [&](const auto& v) { return v.name == s.sung_voice; })->parts[0];
    const auto last = std::find_if(tune.rbegin(), tune.rend(), [](const auto& e) { return e.pitch >= 0; });
    ASSERT_NE(last, tune.rend()) << p.module;
    const int leaves = (Arranged(p).last_lyric_position + 1) * 64 - 1;
    RenderOptions timing;
    timing.solo = {0};
    timing.rate = 8000;
    const auto r = RenderPiece(p, timing);
    ASSERT_GT(static_cast<int>(r.row_starts.size()), leaves) << p.module;
    const double rings = static_cast<double>(r.row_starts[static_cast<std::size_t>(leaves)] -
                                             r.row_starts[static_cast<std::size_t>(last->row)]) /
                         r.rate;
    std::printf("%-13s the last chord rings %.2f s before the scene leaves\n", p.module, rings);
    EXPECT_GE(rings, 2.5) << p.module;
    EXPECT_GE(last->row + last->length, leaves) << p.module << ": the tune's last note stops before the scene leaves";
  }
}

// K-weighted loudness of each order position of a render, in dB.
std::vector<double> PatternLoudness(const Render& r) {
  std::vector<double> loudness;
  for (std::size_t position = 0; (position + 1) * 64 < r.row_starts.size(); ++position) {
    Render pattern;
    pattern.rate = r.rate;
    const auto from = static_cast<std::ptrdiff_t>(r.row_starts[position * 64]);
    const auto to = static_cast<std::ptrdiff_t>(r.row_starts[(position + 1) * 64]);
    pattern.left.assign(r.left.begin() + from, r.left.begin() + to);
    pattern.right.assign(r.right.begin() + from, r.right.begin() + to);
    loudness.push_back(KWeightedLoudness(pattern));
  }
  return loudness;
}

std::string Figures(const std::vector<double>& values) {
  std::string text;
  for (double v : values) text += " " + std::to_string(v).substr(0, 6);
  return text;
}

// Hark's first verse (order positions 1 to 5) must not stand still: from its
// first pattern to its last the loudness grows by at least 1.5 dB, no pattern
// falls back by more than 0.5 dB, and the second verse starts louder still.
TEST(MusicForm, HarksFirstVerseGrowsIntoTheSecond) {
  const auto loudness = PatternLoudness(RenderPiece(kPieces[2], {}));
  ASSERT_GE(loudness.size(), 7u);
  std::printf("hark.gdm      loudness of order positions 1 to 6:%s dB\n",
              Figures({loudness.begin() + 1, loudness.begin() + 7}).c_str());
  EXPECT_GE(loudness[5] - loudness[1], 1.5);
  for (std::size_t i = 2; i <= 6; ++i) EXPECT_GE(loudness[i], loudness[i - 1] - 0.5) << "position " << i;
  EXPECT_GT(loudness[6], loudness[5]);
}

// Deck's intro (order position 0) leads into the first verse; it is not
// louder than the verse's patterns (positions 1 to 4) are on average.
TEST(MusicForm, DecksIntroIsNoLouderThanItsFirstVerse) {
  const auto loudness = PatternLoudness(RenderPiece(kPieces[1], {}));
  ASSERT_GE(loudness.size(), 5u);
  const double verse = 10 * std::log10((std::pow(10, loudness[1] / 10) + std::pow(10, loudness[2] / 10) +
                                        std::pow(10, loudness[3] / 10) + std::pow(10, loudness[4] / 10)) /
                                       4);
  std::printf("deck.gdm      the intro %.2f dB, the first verse %.2f dB\n", loudness[0], verse);
  EXPECT_LE(loudness[0], verse + 0.5);
}

}  // namespace
