// The four pieces as a musician would judge them, measured on libopenmpt
// renders of the built modules: even loudness whatever the player does with
// the master volume, headroom, width, a top end like Jingle's, held chords
// that do not pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "music_measure.h"

namespace {

using namespace music_measure;

const Piece& Jingle() { return kPieces[3]; }

TEST(MusicMix, EvenLoudnessHeadroomWidthAndTopEnd) {
  struct Figures {
    double loudness, loudness_full, peak, peak_full, side_to_mid, mono, top;
  };
  std::map<std::string, Figures> f;
  for (const auto& p : kPieces) {
    const auto r = RenderPiece(p, {});
    const auto full = RenderPiece(p, {.full_master_volume = true});
    f[p.module] = {KWeightedLoudness(r), KWeightedLoudness(full), PeakDbfs(r), PeakDbfs(full), SideToMid(r),
                   MonoToStereo(r), TopBandShare(r)};
    const auto& x = f[p.module];
    std::printf("%-13s loudness %6.2f dB (master at full %6.2f), peak %6.2f dBFS (%6.2f), side/mid %6.2f dB (mono %5.2f dB), "
                "2-8 kHz %6.2f dB of all\n",
                p.module, x.loudness, x.loudness_full, x.peak, x.peak_full, x.side_to_mid, x.mono, x.top);
  }
  for (const bool full : {false, true}) {
    const auto level = [&](const auto& e) { return full ? e.second.loudness_full : e.second.loudness; };
    const auto [low, high] = std::minmax_element(f.begin(), f.end(), [&](const auto& a, const auto& b) {
      return level(a) < level(b);
    });
    EXPECT_LE(level(*high) - level(*low), 1.0)
        << (full ? "master volume at full: " : "") << high->first << " against " << low->first;
  }
  for (const auto& [module, x] : f) {
    EXPECT_LT(std::max(x.peak, x.peak_full), -3.0) << module;
    EXPECT_GE(x.side_to_mid, -8.0) << module << " is too narrow";
    EXPECT_GT(x.mono, -3.0) << module << " loses a voice in mono";
    EXPECT_LE(std::abs(x.top - f[Jingle().module].top), 6.0) << module << "'s top end against Jingle's";
  }
}

// The sustained voices that hold chords under each piece.
const std::map<std::string, std::vector<std::string>> kHeldVoices = {
    {"Mainmenu.gdm", {"pad"}}, {"deck.gdm", {"strings"}}, {"hark.gdm", {"organ", "choir", "pedal"}},
    {"jingle.gdm", {"strings"}}};

// Where a held voice keeps its chord from one beat to the next, its level
// must not dip: a chord struck again restarts its attack and the pad pumps.
// The voice is heard whole, as the listener hears it, over windows of 100 ms:
// a restruck attack dips for 100 to 350 ms, while the faster beating of
// tempered thirds is no pumping.
TEST(MusicMix, HeldChordsDoNotPumpAtTheBeat) {
  constexpr int kRate = 16000;
  constexpr double kDipLimit = 2.0;
  constexpr std::size_t kWindow = kRate / 10;
  for (const auto& p : kPieces) {
    const auto s = ParsedScore(p);
    double worst = 0;
    int worst_bar = 0;
    for (const auto& name : kHeldVoices.at(p.module)) {
      const auto& voice = *std::find_if(s.voices.begin(), s.voices.end(), [&](const auto& v) { return v.name == name; });
      RenderOptions solo{.rate = kRate};
      for (int ch = 0; ch < voice.channels; ++ch) solo.solo.insert(voice.first_channel + ch);
      const auto r = RenderPiece(p, solo);
      // The pitch each channel sounds on a row, and whether it is struck there.
      const auto sounding = [&](std::size_t ch, int row, bool& struck) {
        for (const auto& e : voice.parts[ch]) {
          if (row >= e.row && row < e.row + e.length) {
            struck = row == e.row;
            return e.pitch;
          }
        }
        return -1;
      };
      for (int row = 4; row + 2 < static_cast<int>(r.row_starts.size()) && row + 2 < s.length_rows; row += 4) {
        bool held = true;
        for (std::size_t ch = 0; ch < voice.parts.size() && held; ++ch) {
          bool struck_before = false, struck = false, struck_after = false;
          const int pitch = sounding(ch, row, struck);
          held = pitch >= 0 && sounding(ch, row - 4, struck_before) == pitch &&
                 sounding(ch, row + 2, struck_after) == pitch && !struck_after;
        }
        if (!held) continue;
        const std::size_t at = r.row_starts[static_cast<std::size_t>(row)];
        const double before = LevelDb(r, at - 2 * kWindow, 2 * kWindow);
        double low = before;
        for (std::size_t t = at; t + kWindow <= r.row_starts[static_cast<std::size_t>(row) + 2]; t += kWindow / 4) {
          low = std::min(low, LevelDb(r, t, kWindow));
        }
        if (before - low > worst) {
          worst = before - low;
          worst_bar = s.BarOfRow(row);
        }
      }
    }
    std::printf("%-13s worst dip of a held chord %5.2f dB (bar %d)\n", p.module, worst, worst_bar);
    EXPECT_LE(worst, kDipLimit) << p.module << " bar " << worst_bar;
  }
}

}  // namespace
