// The carols' form as a listener follows it: how each one ends, measured on
// libopenmpt renders of the built modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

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
    const auto& tune = std::find_if(s.voices.begin(), s.voices.end(), [&](const auto& v) { return v.name == s.sung_voice; })->parts[0];
    const auto last = std::find_if(tune.rbegin(), tune.rend(), [](const auto& e) { return e.pitch >= 0; });
    ASSERT_NE(last, tune.rend()) << p.module;
    const int leaves = (Arranged(p).last_lyric_position + 1) * 64 - 1;
    RenderOptions timing;
    timing.solo = {0};
    timing.rate = 8000;
    const auto r = RenderPiece(p, timing);
    ASSERT_GT(static_cast<int>(r.row_starts.size()), leaves) << p.module;
    const double rings = static_cast<double>(r.row_starts[static_cast<std::size_t>(leaves)] -
                                             r.row_starts[static_cast<std::size_t>(last->row)]) / r.rate;
    std::printf("%-13s the last chord rings %.2f s before the scene leaves\n", p.module, rings);
    EXPECT_GE(rings, 2.5) << p.module;
    EXPECT_GE(last->row + last->length, leaves) << p.module << ": the tune's last note stops before the scene leaves";
  }
}

// Hark's first verse must not stand still: from its first pattern to its
// last the loudness grows by at least 1.5 dB, no pattern falls back by more
// than 0.5 dB, and the second verse starts louder still.
TEST(MusicForm, HarksFirstVerseGrowsIntoTheSecond) {
  const Piece& hark = kPieces[2];
  const auto r = RenderPiece(hark, {});
  std::vector<double> loudness;  // of order positions 1 to 6: the first verse, then the second's start
  std::string figures;
  for (int position = 1; position <= 6; ++position) {
    Render pattern;
    pattern.rate = r.rate;
    const std::size_t from = r.row_starts[static_cast<std::size_t>(position * 64)];
    const std::size_t to = r.row_starts[static_cast<std::size_t>((position + 1) * 64)];
    pattern.left.assign(r.left.begin() + static_cast<std::ptrdiff_t>(from), r.left.begin() + static_cast<std::ptrdiff_t>(to));
    pattern.right.assign(r.right.begin() + static_cast<std::ptrdiff_t>(from), r.right.begin() + static_cast<std::ptrdiff_t>(to));
    loudness.push_back(KWeightedLoudness(pattern));
    figures += " " + std::to_string(loudness.back()).substr(0, 6);
  }
  std::printf("hark.gdm      loudness of order positions 1 to 6:%s dB\n", figures.c_str());
  EXPECT_GE(loudness[4] - loudness[0], 1.5);
  for (std::size_t i = 1; i < loudness.size(); ++i) EXPECT_GE(loudness[i], loudness[i - 1] - 0.5) << "position " << i + 1;
  EXPECT_GT(loudness[5], loudness[4]);
}

}  // namespace
