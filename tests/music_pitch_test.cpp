// SPDX-License-Identifier: MIT
// The pitch of the singing voices as a listener hears it, tracked through
// libopenmpt renders of each voice alone: every note on its pitch, a long
// note's vibrato gentle, late and sharp first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "music_measure.h"

namespace {

using namespace music_measure;

struct NoteTrace {
  int row = 0, rows = 0;
  // Cents from the note's pitch, each 5 ms from 40 ms after its start to
  // 15 ms before its end; before and from half way through.
  std::vector<double> first_half, second_half;
};

constexpr double kHop = 0.005, kWindow = 0.02;

// Each note of a one-channel voice, followed through its own render.
std::vector<NoteTrace> TraceNotes(const Piece& p, const score::Voice& voice) {
  RenderOptions solo;
  solo.solo = {voice.first_channel};
  const auto r = RenderPiece(p, solo);
  const auto at = [&](double seconds) { return static_cast<std::size_t>(seconds * r.rate); };
  std::vector<NoteTrace> notes;
  for (const auto& e : voice.parts[0]) {
    if (e.pitch < 0 || e.row + e.length >= static_cast<int>(r.row_starts.size())) continue;
    NoteTrace n{e.row, e.length, {}, {}};
    const std::size_t start = r.row_starts[static_cast<std::size_t>(e.row)];
    const std::size_t half = r.row_starts[static_cast<std::size_t>(e.row + e.length / 2)];
    const std::size_t end = r.row_starts[static_cast<std::size_t>(e.row + e.length)] - at(0.015);
    for (std::size_t t = start + at(0.04); t + at(kWindow) <= end; t += at(kHop)) {
      const double cents = CentsFrom(r, t, at(kWindow), PitchHz(e.pitch), 80);
      if (!std::isnan(cents)) (t + at(kWindow) / 2 < half ? n.first_half : n.second_half).push_back(cents);
    }
    notes.push_back(std::move(n));
  }
  return notes;
}

// Longest run, in seconds, of windows more than `cents` from the pitch.
double LongestAstray(const std::vector<double>& trace, double cents) {
  int run = 0, longest = 0;
  for (double c : trace) {
    run = std::abs(c) > cents ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest * kHop;
}

// No note strays more than 25 cents from its pitch for longer than 50 ms. A
// note of six rows or more swings from half way through (where the compiler
// starts it, see ScoreCompiler.AVibratoStartsHalfWayIntoALongNote), 10 to
// 20 cents each way (half its rise and fall, within a cent of measuring),
// sharp first, never drooping at its start.
TEST(MusicPitch, TheSingingVoicesStayOnTheirNotesWithAGentleLateVibrato) {
  for (const auto& p : kPieces) {
    const auto s = ParsedScore(p);
    for (const auto& voice : s.voices) {
      if (s.FindInstrument(voice.instrument).vibrato == 0 || voice.channels != 1) continue;
      const auto notes = TraceNotes(p, voice);
      int astray = 0, flat_first = 0, vibratos = 0, out_of_range = 0;
      double narrowest = 1e9, widest = 0;
      for (const auto& n : notes) {
        std::vector<double> whole = n.first_half;
        whole.insert(whole.end(), n.second_half.begin(), n.second_half.end());
        if (LongestAstray(whole, 25) > 0.05) {
          ++astray;
          std::printf("  %s %s: the note at bar %d strays\n", p.module, voice.name.c_str(), s.BarOfRow(n.row));
        }
        if (n.rows < 6 || n.second_half.size() < 20) continue;
        ++vibratos;
        const auto first_swing =
            std::find_if(n.second_half.begin(), n.second_half.end(), [](double c) { return std::abs(c) > 5; });
        flat_first += first_swing != n.second_half.end() && *first_swing < 0;
        const auto [low, high] = std::minmax_element(n.second_half.begin(), n.second_half.end());
        const double swing = (*high - *low) / 2;
        narrowest = std::min(narrowest, swing);
        widest = std::max(widest, swing);
        out_of_range += swing < 9 || swing > 21;
      }
      std::printf(
          "%-13s %-7s %3zu notes, %d astray; %2d vibratos of %4.1f to %4.1f cents, %d flat first, %d outside 10-20\n",
          p.module, voice.name.c_str(), notes.size(), astray, vibratos, narrowest, widest, flat_first, out_of_range);
      EXPECT_EQ(astray, 0) << p.module << " " << voice.name;
      EXPECT_EQ(flat_first, 0) << p.module << " " << voice.name;
      EXPECT_EQ(out_of_range, 0) << p.module << " " << voice.name;
      EXPECT_GT(vibratos, 0) << p.module << " " << voice.name;
    }
  }
}

}  // namespace
