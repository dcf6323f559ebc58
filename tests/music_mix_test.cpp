// SPDX-License-Identifier: MIT
// The four pieces as a musician would judge them, measured on libopenmpt
// renders of the built modules: even loudness whatever the player does with
// the master volume, headroom, width, a top end like Jingle's, held chords
// that do not pump.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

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
    RenderOptions full_master;
    full_master.full_master_volume = true;
    const auto full = RenderPiece(p, full_master);
    f[p.module] = {KWeightedLoudness(r), KWeightedLoudness(full), PeakDbfs(r),    PeakDbfs(full),
                   SideToMid(r),         MonoToStereo(r),         TopBandShare(r)};
    const auto& x = f[p.module];
    std::printf(
        "%-13s loudness %6.2f dB (master at full %6.2f), peak %6.2f dBFS (%6.2f), side/mid %6.2f dB (mono %5.2f dB), "
        "2-8 kHz %6.2f dB of all\n",
        p.module, x.loudness, x.loudness_full, x.peak, x.peak_full, x.side_to_mid, x.mono, x.top);
  }
  for (const bool full : {false, true}) {
    const auto level = [&](const auto& e) { return full ? e.second.loudness_full : e.second.loudness; };
    const auto [low, high] =
        std::minmax_element(f.begin(), f.end(), [&](const auto& a, const auto& b) { return level(a) < level(b); });
    EXPECT_LE(level(*high) - level(*low), 1.0)
        << (full ? "master volume at full: " : "") << high->first << " against " << low->first;
  }
  for (const auto& [module, x] : f) {
    EXPECT_LT(std::max(x.peak, x.peak_full), -3.0) << module;
    // A side 8 dB under the mid is a side of 40 % of the mid's amplitude, the
    // least that still sounds like a band spread across the room, not one
    // speaker. The renders are exact, so the margin moves only when a score's
    // levels or pans do; a piece that falls under it wants its accompaniment
    // panned a step wider, not a lower limit.
    EXPECT_GE(x.side_to_mid, -8.0) << module << " is too narrow";
    EXPECT_GT(x.mono, -3.0) << module << " loses a voice in mono";
    EXPECT_LE(std::abs(x.top - f[Jingle().module].top), 6.0) << module << "'s top end against Jingle's";
  }
}

// Every voice the score pans to the middle (the tune, the bass, the kick) is
// heard there in both players: the same energy on each side.
TEST(MusicMix, VoicesPannedToTheMiddleAreHeardInTheMiddleInBothPlayers) {
  for (const auto& p : kPieces) {
    for (const auto& voice : ParsedScore(p).voices) {
      if (voice.pan != 8) continue;
      for (const bool libxmp : {false, true}) {
        RenderOptions solo;
        solo.rate = 16000;
        solo.libxmp = libxmp;
        for (int ch = 0; ch < voice.channels; ++ch) solo.solo.insert(voice.first_channel + ch);
        const double balance = RightToLeft(RenderPiece(p, solo));
        const char* player = libxmp ? "libxmp" : "libopenmpt";
        std::printf("%-13s %-8s %-10s right against left %+.3f dB\n", p.module, voice.name.c_str(), player, balance);
        EXPECT_LE(std::abs(balance), 0.05) << p.module << " " << voice.name << " in " << player;
      }
    }
  }
}

// The sustained voices that hold chords under each piece.
const std::map<std::string, std::vector<std::string>> kHeldVoices = {{"Mainmenu.gdm", {"pad"}},
                                                                     {"deck.gdm", {"strings"}},
                                                                     {"hark.gdm", {"organ", "choir", "pedal"}},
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
      const auto& voice =
          *std::find_if(s.voices.begin(), s.voices.end(), [&](const auto& v) { return v.name == name; });
      RenderOptions solo;
      solo.rate = kRate;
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

// Where a sustained voice changes chord, the new notes come in at once: 100
// ms after a channel strikes its next pitch it is within 3 dB of the level
// it holds the note at, so the harmony arrives with the tune instead of
// swelling in late and the pad does not breathe at every change. Each
// channel is heard alone; the held level is that of 300 to 450 ms in.
TEST(MusicMix, SustainedVoicesArriveWithTheirChords) {
  constexpr int kRate = 8000;
  constexpr double kLimit = 3.0;
  const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * kRate); };
  for (const auto& p : kPieces) {
    const auto s = ParsedScore(p);
    for (const auto& name : kHeldVoices.at(p.module)) {
      const auto& voice =
          *std::find_if(s.voices.begin(), s.voices.end(), [&](const auto& v) { return v.name == name; });
      std::vector<double> dips;
      int worst_bar = 0;
      for (int ch = 0; ch < voice.channels; ++ch) {
        RenderOptions solo;
        solo.rate = kRate;
        solo.solo = {voice.first_channel + ch};
        const auto r = RenderPiece(p, solo);
        for (const auto& e : voice.parts[static_cast<std::size_t>(ch)]) {
          if (e.pitch < 0 || e.row + e.length >= static_cast<int>(r.row_starts.size())) continue;
          const std::size_t start = r.row_starts[static_cast<std::size_t>(e.row)];
          if (r.row_starts[static_cast<std::size_t>(e.row + e.length)] < start + at(0.45)) continue;
          const double dip = LevelDb(r, start + at(0.3), at(0.15)) - LevelDb(r, start + at(0.1), at(0.05));
          if (dips.empty() || dip > *std::max_element(dips.begin(), dips.end())) worst_bar = s.BarOfRow(e.row);
          dips.push_back(dip);
        }
      }
      if (dips.empty()) continue;
      std::sort(dips.begin(), dips.end());
      std::printf(
          "%-13s %-7s 100 ms after a change %3zu notes sit a median %5.2f dB, at worst %5.2f dB (bar %d), under their "
          "held level\n",
          p.module, name.c_str(), dips.size(), dips[dips.size() / 2], dips.back(), worst_bar);
      EXPECT_LE(dips.back(), kLimit) << p.module << " " << name << " bar " << worst_bar;
    }
  }
}

// The voices of each piece that carry the harmony's outer lines: the tune
// and the bass. Every other voice with a pitch accompanies them.
struct Roles {
  std::vector<std::string> tune, bass;
};
const std::map<std::string, Roles> kRoles = {{"Mainmenu.gdm", {{"tune"}, {"bass"}}},
                                             {"deck.gdm", {{"lead"}, {"bass"}}},
                                             {"hark.gdm", {{"lead", "peal"}, {"pedal"}}},
                                             {"jingle.gdm", {{"lead"}, {"bass"}}}};
// Recipes whose sound has no pitch a listener would hear against a chord.
const std::set<std::string> kUnpitched = {"kick",   "snare",  "brush",       "hat",
                                          "shaker", "cymbal", "sleighbells", "triangle"};

const score::Voice& VoiceNamed(const score::Score& s, const std::string& name) {
  return *std::find_if(s.voices.begin(), s.voices.end(), [&](const auto& v) { return v.name == name; });
}

// The pitches the tune and the bass sound on each row, as written.
std::vector<std::vector<int>> PitchesByRow(const score::Score& s, const Roles& roles) {
  std::vector<std::vector<int>> rows(static_cast<std::size_t>(s.length_rows));
  for (const auto* names : {&roles.tune, &roles.bass}) {
    for (const auto& name : *names) {
      for (const auto& part : VoiceNamed(s, name).parts) {
        for (const auto& e : part) {
          for (int r = e.row; e.pitch >= 0 && r < std::min(e.row + e.length, s.length_rows); ++r) {
            rows[static_cast<std::size_t>(r)].push_back(e.pitch);
          }
        }
      }
    }
  }
  return rows;
}

// The tune of each piece and the voices that double it, with the bars in
// which they carry it (0 for all); elsewhere they are part of the band.
struct TuneVoice {
  const char* voice;
  int first_bar = 0, last_bar = 0;
};
const std::map<std::string, std::vector<TuneVoice>> kTuneVoices = {
    {"Mainmenu.gdm", {{"tune", 3, 19}, {"flute", 21, 37}}},
    {"deck.gdm", {{"lead"}, {"glock", 37, 52}}},
    {"hark.gdm", {{"lead"}, {"brass", 25, 44}}},
    {"jingle.gdm", {{"lead"}, {"glock", 37, 52}}}};

// In every sung line (a half-pattern with words; in the menu music, a
// half-pattern of its tune), the tune and its doublings stand at least 3 dB
// above the rest of the mix between 300 and 3000 Hz, where the ear follows a
// melody, in at least 80 % of the 50 ms frames in which the tune sounds.
TEST(MusicMix, TheTuneStandsAboveTheBandInEverySungLine) {
  constexpr int kRate = 16000;
  constexpr std::size_t kFrame = kRate / 20;
  constexpr double kMargin = 3, kShare = 0.8;
  for (const auto& p : kPieces) {
    const auto s = ParsedScore(p);
    const auto compiled = Arranged(p);
    std::set<int> others;  // every channel, less the tune's own voices
    for (int ch = 0; ch < s.ChannelCount(); ++ch) others.insert(ch);
    RenderOptions quick;
    quick.rate = kRate;
    std::vector<const score::Voice*> voices;
    for (const auto& t : kTuneVoices.at(p.module)) {
      voices.push_back(&VoiceNamed(s, t.voice));
      for (int ch = 0; ch < voices.back()->channels; ++ch) others.erase(voices.back()->first_channel + ch);
    }
    quick.solo = others;
    const auto band = RenderPiece(p, quick);
    std::vector<double> tune(band.left.size(), 0.0), rest = BandMono(band, 300, 3000);
    std::vector<bool> sounding(static_cast<std::size_t>(s.length_rows), false);  // rows where the tune is written
    for (std::size_t v = 0; v < voices.size(); ++v) {
      const auto& t = kTuneVoices.at(p.module)[v];
      quick.solo.clear();
      for (int ch = 0; ch < voices[v]->channels; ++ch) quick.solo.insert(voices[v]->first_channel + ch);
      const auto alone = RenderPiece(p, quick);
      const auto x = BandMono(alone, 300, 3000);
      const auto carries = [&](int row) {
        return t.first_bar == 0 || (s.BarOfRow(row) >= t.first_bar && s.BarOfRow(row) <= t.last_bar);
      };
      for (int row = 0; row + 1 < static_cast<int>(alone.row_starts.size()); ++row) {
        for (std::size_t i = alone.row_starts[static_cast<std::size_t>(row)];
             i < alone.row_starts[static_cast<std::size_t>(row) + 1] && i < x.size(); ++i) {
          (carries(row) ? tune : rest)[i] += x[i];
        }
      }
      for (const auto& e : voices[v]->parts[0]) {
        for (int row = e.row; e.pitch >= 0 && row < e.row + e.length; ++row) {
          if (carries(row)) sounding[static_cast<std::size_t>(row)] = true;
        }
      }
    }
    // The lines: each half-pattern with words, or with the tune in the menu music.
    std::set<int> lines;
    for (const auto& w : compiled.lyrics) lines.insert(w.position * 2 + w.row / 32);
    if (lines.empty()) {
      for (int row = 0; row < s.length_rows; ++row) {
        if (sounding[static_cast<std::size_t>(row)]) lines.insert(row / 32);
      }
    }
    double worst = 1;
    int worst_line = -1, failing = 0;
    for (int line : lines) {
      int frames = 0, above = 0;
      for (int row = line * 32; row < (line + 1) * 32 && row + 1 < static_cast<int>(band.row_starts.size()); ++row) {
        if (!sounding[static_cast<std::size_t>(row)]) continue;
        for (std::size_t f = band.row_starts[static_cast<std::size_t>(row)];
             f + kFrame <= band.row_starts[static_cast<std::size_t>(row) + 1]; f += kFrame) {
          double t = 0, r = 0;
          for (std::size_t i = f; i < f + kFrame; ++i) {
            t += tune[i] * tune[i];
            r += rest[i] * rest[i];
          }
          ++frames;
          above += 10 * std::log10((t + 1e-12) / (r + 1e-12)) >= kMargin;
        }
      }
      if (frames == 0) continue;
      const double share = static_cast<double>(above) / frames;
      failing += share < kShare;
      if (share < worst) {
        worst = share;
        worst_line = line;
      }
    }
    std::printf(
        "%-13s the tune 3 dB above the band in at least %.0f %% of the frames of every line (worst: bar %d); "
        "%d of %zu lines under 80 %%\n",
        p.module, 100 * worst, s.BarOfRow(worst_line * 32), failing, lines.size());
    EXPECT_EQ(failing, 0) << p.module << ", worst at bar " << s.BarOfRow(worst_line * 32);
  }
}

// Where an accompanying note, of any voice with a pitch (percussion such as
// the timpani and the bells included), rubs a semitone (or a major seventh,
// or either an octave apart) against the tune or the bass for more than two
// rows while it is still heard: above 30 dB under the whole mix in that row,
// as the channel heard alone shows. A note left ringing over a change of
// harmony is the fault this finds.
TEST(MusicHarmony, NoAccompanimentRubsASemitoneAgainstTheTuneOrTheBass) {
  constexpr int kRate = 8000;
  for (const auto& p : kPieces) {
    const auto s = ParsedScore(p);
    const Roles& roles = kRoles.at(p.module);
    const auto heard = PitchesByRow(s, roles);
    RenderOptions quick;
    quick.rate = kRate;
    quick.interpolation_taps = 1;
    const auto mix = RenderPiece(p, quick);
    const auto rows = static_cast<int>(mix.row_starts.size()) - 1;
    // A row's start as traced lags its sound by a few milliseconds: its last
    // 5 ms are left out, which would hold the next row's first notes.
    const auto row_level = [&](const Render& r, int row) {
      const std::size_t a = r.row_starts[static_cast<std::size_t>(row)],
                        b = r.row_starts[static_cast<std::size_t>(row) + 1];
      return LevelDb(r, a, b - a - kRate / 200);
    };
    std::vector<double> mix_level(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) mix_level[static_cast<std::size_t>(row)] = row_level(mix, row);
    std::set<int> bars;
    std::set<std::string> voices;
    int longest = 0;
    for (const auto& voice : s.voices) {
      const auto& names = roles.tune;
      if (std::count(names.begin(), names.end(), voice.name) ||
          std::count(roles.bass.begin(), roles.bass.end(), voice.name))
        continue;
      for (int ch = 0; ch < voice.channels; ++ch) {
        const auto& part = voice.parts[static_cast<std::size_t>(ch)];
        const bool pitched = std::any_of(part.begin(), part.end(), [&](const auto& e) {
          return e.pitch >= 0 && !kUnpitched.count(s.FindInstrument(e.instrument).synth);
        });
        if (!pitched) continue;
        RenderOptions solo = quick;
        solo.solo = {voice.first_channel + ch};
        const auto r = RenderPiece(p, solo);
        for (std::size_t i = 0; i < part.size(); ++i) {
          const auto& e = part[i];
          if (e.pitch < 0 || e.row >= rows || kUnpitched.count(s.FindInstrument(e.instrument).synth)) continue;
          int next = rows;  // the channel's next note ends this one
          for (std::size_t j = i + 1; j < part.size(); ++j) {
            if (part[j].pitch >= 0) {
              next = std::min(next, part[j].row);
              break;
            }
          }
          int run = 0;
          for (int row = e.row; row < next; ++row) {
            const auto& against = heard[static_cast<std::size_t>(row)];
            const bool rubs = std::any_of(against.begin(), against.end(), [&](int q) {
              const int interval = std::abs(q - e.pitch) % 12;
              return interval == 1 || interval == 11;
            });
            if (!rubs || row_level(r, row) < mix_level[static_cast<std::size_t>(row)] - 30) {
              run = 0;
              continue;
            }
            longest = std::max(longest, ++run);
            if (run > 2) {
              bars.insert(s.BarOfRow(row));
              voices.insert(voice.name);
            }
          }
        }
      }
    }
    std::string list, names;
    for (int bar : bars) list += " " + std::to_string(bar);
    for (const auto& v : voices) names += " " + v;
    std::printf(
        "%-13s %zu bars where an accompaniment rubs a semitone for more than two rows (longest %d rows):%s (%s )\n",
        p.module, bars.size(), longest, list.c_str(), names.c_str());
    EXPECT_TRUE(bars.empty()) << p.module << ", bars" << list << ", voices" << names;
  }
}

// The menu's harp and echo as a listener hears them, each channel alone:
// a note of the harp's broken chords still rings when the next note of the
// chord is struck, so the arpeggio builds into its chord; an echo note still
// sounds just before the next echo note comes, rather than stopping as the
// tune moves on. Sounding: within 30 dB of its attack. The harp's strings
// are damped where the harmony changes and an echo gives way where the tune
// steps a semitone from it, so a few notes stop sooner.
TEST(MusicMenu, TheHarpRingsIntoItsChordsAndEachEchoHoldsToTheNext) {
  constexpr int kRate = 8000;
  constexpr std::size_t kWindow = kRate / 50;
  const Piece& menu = kPieces[0];
  const auto s = ParsedScore(menu);
  struct Case {
    const char* voice;
    bool until_next_of_voice;  // the next note on any channel of the voice, or on the note's own channel
    double least_share;
  };
  for (const Case& c : {Case{"harp", true, 0.75}, Case{"echo", false, 0.85}}) {
    const auto& voice = VoiceNamed(s, c.voice);
    std::vector<int> starts;  // of the voice's notes, on any channel
    for (const auto& part : voice.parts) {
      for (const auto& e : part) {
        if (e.pitch >= 0) starts.push_back(e.row);
      }
    }
    std::sort(starts.begin(), starts.end());
    int notes = 0, sounding = 0;
    for (int ch = 0; ch < voice.channels; ++ch) {
      RenderOptions solo;
      solo.rate = kRate;
      solo.solo = {voice.first_channel + ch};
      const auto r = RenderPiece(menu, solo);
      const auto& part = voice.parts[static_cast<std::size_t>(ch)];
      for (std::size_t i = 0; i < part.size(); ++i) {
        const auto& e = part[i];
        if (e.pitch < 0) continue;
        int own_next = -1;  // the channel's next note, which cuts this one
        for (std::size_t j = i + 1; j < part.size() && own_next < 0; ++j) {
          if (part[j].pitch >= 0) own_next = part[j].row;
        }
        int next = own_next;
        if (c.until_next_of_voice) {
          const auto it = std::upper_bound(starts.begin(), starts.end(), e.row);
          next = it == starts.end() ? -1 : *it;
        }
        if (next < 0 || next >= static_cast<int>(r.row_starts.size())) continue;
        const std::size_t from = r.row_starts[static_cast<std::size_t>(e.row)];
        double attack = -200;
        for (std::size_t t = from; t < from + 3 * kWindow; t += kWindow / 2)
          attack = std::max(attack, LevelDb(r, t, kWindow));
        // Just after the next tone of the chord is struck on another string, or
        // just before the next echo (the row's start as traced lags its sound
        // by a few milliseconds).
        const std::size_t at = r.row_starts[static_cast<std::size_t>(next)];
        const double level =
            c.until_next_of_voice ? LevelDb(r, at + kWindow / 2, kWindow) : LevelDb(r, at - 2 * kWindow, kWindow);
        ++notes;
        sounding += (!c.until_next_of_voice || own_next != next) && level > attack - 30;
      }
    }
    const double share = notes == 0 ? 0 : static_cast<double>(sounding) / notes;
    std::printf("Mainmenu.gdm  %-4s %d of %d notes (%.0f %%) still sound when the %s starts\n", c.voice, sounding,
                notes, 100 * share, c.until_next_of_voice ? "next note of the chord" : "next echo note");
    EXPECT_GE(share, c.least_share) << c.voice;
  }
}

// Deck slows down for its last fa-la-las evenly over two bars, not in a few
// steps within one, into its held last chord: up to that chord each row's
// tempo, as libopenmpt plays it, moves at most 2 BPM from the row before, and
// from the first slower row the tempo falls through two bars
// to 88 BPM. The chord itself is held longer (the carols' form test).
TEST(MusicTempo, DeckSlowsEvenlyOverItsLastTwoBars) {
  const Piece& deck = kPieces[1];
  const auto s = ParsedScore(deck);
  RenderOptions o;
  o.solo = {0};  // the timing is all that is wanted
  const auto r = RenderPiece(deck, o);
  const auto& tune = VoiceNamed(s, s.sung_voice).parts[0];
  const int last_chord = std::find_if(tune.rbegin(), tune.rend(), [](const auto& e) { return e.pitch >= 0; })->row;
  std::vector<double> bpm;  // of each row, from its length
  for (int row = 0; row < last_chord; ++row) {
    const auto at = static_cast<std::size_t>(row);
    bpm.push_back(s.speed * 2.5 * o.rate / static_cast<double>(r.row_starts[at + 1] - r.row_starts[at]));
  }
  int first_slower = -1;
  double largest_step = 0;
  for (std::size_t row = 1; row < bpm.size(); ++row) {
    largest_step = std::max(largest_step, std::abs(bpm[row] - bpm[row - 1]));
    if (first_slower < 0 && bpm[row] < s.bpm - 0.5) first_slower = static_cast<int>(row);
  }
  std::printf("deck.gdm      slows from %.1f to %.1f BPM over rows %d to %d (%d rows), the largest step %.2f BPM\n",
              bpm[0], bpm.back(), first_slower, last_chord - 1, last_chord - first_slower, largest_step);
  EXPECT_LE(largest_step, 2.0);
  EXPECT_GE(last_chord - first_slower, 2 * s.bar_rows);
  EXPECT_NEAR(bpm.back(), 88, 1.0);
}

}  // namespace

#ifdef XMAS_RECORDER
namespace fs = std::filesystem;

struct TraceFrame {
  double seconds;
  int order, row;
  std::string words;
};

std::vector<TraceFrame> ReadTrace(const fs::path& path) {
  std::vector<TraceFrame> frames;
  std::istringstream lines(ReadAll(path.string()));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    TraceFrame f;
    std::string mode, effect, hash;
    in >> f.seconds >> mode >> f.order >> f.row >> effect >> hash;
    const auto quote = line.find('"');
    f.words = line.substr(quote + 1, line.rfind('"') - quote - 1);
    frames.push_back(f);
  }
  return frames;
}

// The mono sum of a 16-bit stereo WAV file.
std::vector<float> ReadWavMono(const fs::path& path, int& rate) {
  const std::string bytes = ReadAll(path.string());
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
                                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24);
  };
  rate = static_cast<int>(u32(24));
  std::size_t at = 12;
  while (bytes.compare(at, 4, "data") != 0) at += 8 + u32(at + 4);
  std::vector<float> mono(u32(at + 4) / 4);
  const auto* s = reinterpret_cast<const std::int16_t*>(bytes.data() + at + 8);
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (s[2 * i] + s[2 * i + 1]) / 65536.0f;
  return mono;
}

// Where a carol begins in the show's sound: the first sound after the
// silence between the menu's fade-out and the carol's start.
std::size_t CarolStart(const std::vector<float>& mono, std::size_t before, int rate) {
  const std::size_t quiet = static_cast<std::size_t>(rate) * 7 / 10;  // longer than any rest in a carol's first bars
  std::size_t run = 0;
  for (std::size_t i = before; i > 0; --i) {
    run = mono[i] == 0 ? run + 1 : 0;
    if (run < quiet) continue;
    std::size_t start = i;
    while (mono[start] == 0) ++start;
    return start;
  }
  return 0;
}

// The whole show through the recorder: every word of a carol must light up
// within 20 ms of the moment its note is heard, that is when the singing
// voice, heard alone, comes within 10 dB of the note's peak, or for a note
// slurred from the one before, when its pitch is heard. A word lights up
// with the first lyric frame of its row, up to 26 ms after the row starts
// (40 ms under the snowfall's two-retrace frames), so a note should speak
// about 13 ms into its row.
TEST(MusicSync, WordsLightUpWhenTheirNotesAreHeard) {
  // Percent of each carol's words that must light up in time. The rest are
  // mostly words drawn late by the snowfall's two-retrace frames.
  constexpr int kShare = 95;
  const fs::path dir = fs::temp_directory_path() / ("xmas-music-sync-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string command = std::string(XMAS_RECORDER) +
                              " --keys " XMAS_MUSIC_DIR "/../../docs/whole-show.keys --out " + dir.string() +
                              " --data " XMAS_RUN_DIR " --wav >" + (dir / "log").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll((dir / "log").string());
  const auto trace = ReadTrace(dir / "trace.txt");
  int rate = 0;
  const auto heard = ReadWavMono(dir / "audio.wav", rate);
  fs::remove_all(dir);

  // The carols in the order the key script plays them, each a run of frames with words.
  std::vector<std::pair<std::size_t, std::size_t>> carols;  // first and last frame
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].words.empty()) continue;
    if (carols.empty() || trace[i].seconds - trace[carols.back().second].seconds > 5.0) carols.push_back({i, i});
    carols.back().second = i;
  }
  ASSERT_EQ(carols.size(), kCarols.size());
  for (std::size_t c = 0; c < carols.size(); ++c) {
    const Piece& p = kPieces[c + 1];
    const auto s = ParsedScore(p);
    const auto& singer =
        *std::find_if(s.voices.begin(), s.voices.end(), [&](const auto& v) { return v.name == s.sung_voice; });
    RenderOptions solo;
    solo.rate = rate;
    solo.solo = {singer.first_channel};
    const auto alone = RenderPiece(p, solo);
    // The module may open with silent rows (a pick-up): its first sound comes that much after its start.
    RenderOptions whole;
    whole.rate = rate;
    const auto mix = RenderPiece(p, whole);
    std::size_t lead_in = 0;
    while (lead_in < mix.left.size() && mix.left[lead_in] == 0 && mix.right[lead_in] == 0) ++lead_in;
    const double start =
        static_cast<double>(CarolStart(heard, static_cast<std::size_t>(trace[carols[c].first].seconds * rate), rate) -
                            lead_in) /
        rate;
    int within = 0, words = 0;
    std::vector<double> lateness;
    for (const auto& w : s.words) {
      const auto lit = std::find_if(
          trace.begin() + static_cast<std::ptrdiff_t>(carols[c].first),
          trace.begin() + static_cast<std::ptrdiff_t>(carols[c].second) + 1, [&](const TraceFrame& f) {
            return f.order == score::PositionOfRow(w.row) && f.row == score::RowInPattern(w.row) && f.words == w.text;
          });
      if (lit == trace.begin() + static_cast<std::ptrdiff_t>(carols[c].second) + 1)
        continue;  // the last row's word is never shown
      const auto note =
          std::find_if(singer.parts[0].begin(), singer.parts[0].end(), [&](const auto& e) { return e.row == w.row; });
      // The note's level in 2 ms windows from its row's start; the first 1.5 ms
      // still hold the ramp that ends the note before.
      const std::size_t row_start = alone.row_starts[static_cast<std::size_t>(w.row)];
      const std::size_t window = static_cast<std::size_t>(rate) / 500, hop = window / 4,
                        skip = static_cast<std::size_t>(rate) * 3 / 2000;
      const std::size_t span = std::min(static_cast<std::size_t>(rate) / 4,
                                        alone.row_starts[static_cast<std::size_t>(w.row + note->length)] - row_start);
      double peak = -200;
      for (std::size_t t = row_start + skip; t + window <= row_start + span; t += hop)
        peak = std::max(peak, LevelDb(alone, t, window));
      std::size_t onset = row_start + skip;
      while (LevelDb(alone, onset, window) < peak - 10) onset += hop;
      // A note slurred from the one before keeps its level: it is heard when
      // its pitch is, in the middle of the first 10 ms window that repeats
      // within 30 cents of it.
      if (note != singer.parts[0].begin() && std::prev(note)->pitch >= 0 && std::prev(note)->pitch != note->pitch) {
        const std::size_t pitch_window = static_cast<std::size_t>(rate) / 100;
        onset = row_start;
        while (onset < row_start + span) {
          const double cents = CentsFrom(alone, onset, pitch_window, PitchHz(note->pitch), 100);
          if (std::abs(cents) <= 30) break;  // false for NaN, where nothing repeats
          onset += hop;
        }
        onset += pitch_window / 2;
      }
      const double late = lit->seconds - (start + static_cast<double>(onset) / rate);
      ++words;
      within += std::abs(late) <= 0.020;
      lateness.push_back(late);
    }
    std::nth_element(lateness.begin(), lateness.begin() + static_cast<std::ptrdiff_t>(lateness.size() / 2),
                     lateness.end());
    std::printf("%-13s %d of %d words (%.0f %%) light up within 20 ms of their notes, the median %+.1f ms after\n",
                p.module, within, words, 100.0 * within / words, 1000 * lateness[lateness.size() / 2]);
    EXPECT_GE(100 * within, words * kShare) << p.module;
  }
}
#endif
