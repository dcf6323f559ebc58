// SPDX-License-Identifier: MIT
#pragma once
// Measures of the built music as a listener hears it, from libopenmpt (or
// libxmp) renders of the modules in the run directory: loudness, peak, width, top end, the
// level of one voice row by row, and where each of its notes begins.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "carol_list.h"
#include "tools/score_compiler/compile.h"

namespace music_measure {

struct Piece {
  const char* score;
  const char* module;
  const char* lyrics;  // "" for the menu music
};
// The menu music, then the carols of the list.
inline constexpr auto kPieces = [] {
  std::array<Piece, kCarols.size() + 1> pieces{{{"mainmenu.score", "Mainmenu.gdm", ""}}};
  for (std::size_t i = 0; i < kCarols.size(); ++i)
    pieces[i + 1] = {kCarols[i].score, kCarols[i].module, kCarols[i].lyric_file};
  return pieces;
}();

std::string ReadAll(const std::string& path);
std::string ModuleBytes(const Piece& p);
score::Score ParsedScore(const Piece& p);
// The score laid out as the build lays it out (no samples).
score::Compiled Arranged(const Piece& p);

struct Render {
  int rate = 48000;
  std::vector<float> left, right;
  // Start of every row, in frames, in play order.
  std::vector<std::size_t> row_starts;
};

struct RenderOptions {
  int rate = 48000;
  std::set<int> solo;               // channels to hear; empty: all
  bool full_master_volume = false;  // play as a reader that ignores the master volume byte
  int interpolation_taps = 8;       // the engine's "high quality" device
  bool libxmp = false;              // the second player, with spline interpolation
};

// The piece as the viewer hears it: a carol up to the end of its last
// pattern with words, where the song scene leaves; the menu music once. In
// libopenmpt with the channels the engine centres centred, as it plays them.
Render RenderPiece(const Piece& p, const RenderOptions& options);

// Loudness: the BS.1770 K-weighting (high shelf and high-pass), mean square
// of both channels summed, no gating; in LU-like dB.
double KWeightedLoudness(const Render& r);
double PeakDbfs(const Render& r);
// Energy of (L-R)/2 against (L+R)/2, dB.
double SideToMid(const Render& r);
// Energy of the right channel against the left, dB: 0 for a voice in the middle.
double RightToLeft(const Render& r);
// Energy of the mono sum against that of the stereo channels, dB: -3 for
// voices hard left and right, less where a voice cancels itself in mono.
double MonoToStereo(const Render& r);
// Energy between 2 and 8 kHz against all the energy, dB.
double TopBandShare(const Render& r);
// RMS level of the mono sum over [from, from + frames), dB.
double LevelDb(const Render& r, std::size_t from, std::size_t frames);

// The pitch of the mono sum over [from, from + frames), in cents from `hz`,
// looked for within `range` cents of it: the period at which the window
// best matches itself shifted, between whole frames by a parabola. NaN where
// nothing repeats there (silence, noise).
double CentsFrom(const Render& r, std::size_t from, std::size_t frames, double hz, double range);

// The mono sum through a band-pass of two Butterworth high-passes at `low`
// and two low-passes at `high`.
std::vector<double> BandMono(const Render& r, double low, double high);

// Equal temperament at A4 = 440 Hz; `pitch` in semitones above C0.
double PitchHz(int pitch);

}  // namespace music_measure
