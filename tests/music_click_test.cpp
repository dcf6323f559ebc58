// SPDX-License-Identifier: MIT
// Note changes in the singing voices as a listener hears them, in libxmp
// against libopenmpt. A player that ends a sounding note abruptly leaves a
// thump (energy below every note the voice plays) or a click (energy above
// 4 kHz) where the next begins; libopenmpt fades a changing note smoothly,
// so the same spot in its render is the yardstick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "music_measure.h"

namespace {

using namespace music_measure;

// The level of each 1 ms of a signal, dB.
std::vector<double> MillisecondLevels(const std::vector<double>& x, int rate) {
  const std::size_t window = static_cast<std::size_t>(rate) / 1000;
  std::vector<double> levels(x.size() / window);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    double sum = 0;
    for (std::size_t i = k * window; i < (k + 1) * window; ++i) sum += x[i] * x[i];
    levels[k] = sum > 0 ? 10 * std::log10(sum / static_cast<double>(window)) : -200.0;
  }
  return levels;
}

// One player's render of a voice, its level and the levels of its two
// bands, each millisecond.
struct Heard {
  Render r;
  std::vector<double> all, low, high;
  Heard(const Piece& p, const RenderOptions& o, double low_hz) : r(RenderPiece(p, o)) {
    all = MillisecondLevels(BandMono(r, 10, 20000), r.rate);
    low = MillisecondLevels(BandMono(r, 10, low_hz), r.rate);
    high = MillisecondLevels(BandMono(r, 4000, 20000), r.rate);
  }
  std::size_t RowMillisecond(int row) const {
    return r.row_starts[static_cast<std::size_t>(row)] * 1000 / static_cast<std::size_t>(r.rate);
  }
  double Loudest(const std::vector<double>& band, std::size_t from, std::size_t to) const {
    return *std::max_element(band.begin() + static_cast<std::ptrdiff_t>(from),
                             band.begin() + static_cast<std::ptrdiff_t>(std::min(to, band.size())));
  }
  double MedianLevel(std::size_t from, std::size_t to) const {
    std::vector<double> v(all.begin() + static_cast<std::ptrdiff_t>(from),
                          all.begin() + static_cast<std::ptrdiff_t>(to));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  // How far the loudest millisecond of a band, from 2 ms before `row`
  // starts until 5 ms after its second tick, stands below the notes on
  // either side: the louder of the 40 ms before and the 40 ms from 20 ms
  // after. NaN where a note begins after silence, which leaves nothing to end.
  double AtChange(const std::vector<double>& band, int row, int speed) const {
    const std::size_t start = RowMillisecond(row), tick = (RowMillisecond(row + 1) - start) / speed;
    const std::size_t from = start - std::min(start, std::size_t{2}), to = start + tick + 5;
    if (from < 40 || to + 60 > all.size()) return std::nan("");
    const double before = MedianLevel(from - 40, from);
    if (before < -90) return std::nan("");
    return Loudest(band, from, to) - std::max(before, MedianLevel(to + 20, to + 60));
  }
  // The same for row `row` of a held note, all through it.
  double Held(const std::vector<double>& band, int row) const {
    const std::size_t from = RowMillisecond(row), to = RowMillisecond(row + 1);
    return Loudest(band, from, to) - MedianLevel(from, to);
  }
};

// At every note and rest of every singing voice (a voice of one channel
// whose instrument has a vibrato), neither band in libxmp comes within 40 dB
// of the notes around the change while standing more than 10 dB above the
// same spot in libopenmpt, or more than libxmp stands above libopenmpt
// anywhere inside the voice's held notes (where a sample's loop, which the
// players close one frame apart, may tick in libxmp).
TEST(MusicClicks, NoteChangesAreAsCleanInLibxmpAsInLibopenmpt) {
  constexpr double kRise = 10, kHeard = -40;
  for (const auto& p : kPieces) {
    const auto s = ParsedScore(p);
    for (const auto& voice : s.voices) {
      if (s.FindInstrument(voice.instrument).vibrato == 0 || voice.channels != 1) continue;
      int lowest = 127;
      for (const auto& e : voice.parts[0]) {
        if (e.pitch >= 0) lowest = std::min(lowest, e.pitch);
      }
      RenderOptions solo;
      solo.solo = {voice.first_channel};
      const Heard mpt(p, solo, PitchHz(lowest) / 3);
      solo.libxmp = true;
      const Heard xmp(p, solo, PitchHz(lowest) / 3);
      // The most libxmp stands out in the middle rows of a held note.
      double held = kRise;
      for (const auto& e : voice.parts[0]) {
        for (int row = e.row + 1; e.pitch >= 0 && row + 1 < e.row + e.length; ++row) {
          if (row + 1 >= static_cast<int>(std::min(mpt.r.row_starts.size(), xmp.r.row_starts.size()))) break;
          for (const auto band : {&Heard::low, &Heard::high}) {
            const double x = xmp.Held(xmp.*band, row), m = mpt.Held(mpt.*band, row);
            if (x > kHeard) held = std::max(held, x - m);
          }
        }
      }
      int changes = 0, clicks = 0;
      double worst = -100;
      for (std::size_t i = 1; i < voice.parts[0].size(); ++i) {
        const auto& e = voice.parts[0][i];
        if (e.row + 1 >= static_cast<int>(std::min(mpt.r.row_starts.size(), xmp.r.row_starts.size()))) break;
        bool heard = false, click = false;
        for (const auto band : {&Heard::low, &Heard::high}) {
          const double x = xmp.AtChange(xmp.*band, e.row, s.speed), m = mpt.AtChange(mpt.*band, e.row, s.speed);
          if (std::isnan(x) || std::isnan(m)) continue;
          heard = true;
          if (x > kHeard) worst = std::max(worst, x - m);
          click = click || (x > kHeard && x - m > held);
        }
        changes += heard;
        if (!click) continue;
        ++clicks;
        const auto& before = voice.parts[0][i - 1];
        std::printf("  %s %s: bar %d, %s\n", p.module, voice.name.c_str(), s.BarOfRow(e.row),
                    e.pitch < 0               ? "a rest"
                    : before.pitch == e.pitch ? "a repeated note"
                                              : "a new pitch");
      }
      std::printf(
          "%-13s %-8s %3d note changes, %d with a thump or click in libxmp; where one would be heard, at worst "
          "%+.1f dB on libopenmpt (inside held notes %+.1f)\n",
          p.module, voice.name.c_str(), changes, clicks, worst, held);
      EXPECT_EQ(clicks, 0) << p.module << " " << voice.name;
    }
  }
}

}  // namespace
