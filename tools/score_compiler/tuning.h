// SPDX-License-Identifier: MIT
#pragma once
// Tuning a sample for the players. libopenmpt plays our modules by the rules
// of the tracker format they name: a note's pitch comes from a twelve-entry
// period table, and the period is rounded down to a whole number. The table
// is up to 4 cents sharp from E to A, and the rounding sharpens high notes by
// up to several cents more. libxmp computes pitch exactly. A sample's C4 rate
// and the rate its frames are made at can be chosen apart, so that the notes
// it plays come out in tune in both.
#include <vector>

namespace tuning {

// The period libopenmpt gives `pitch` (semitones above C0) of a sample with
// this C4 rate: C4 at 8363 Hz is 1712.
int PlayerPeriod(int pitch, int c4_rate);

// Cents by which libopenmpt plays `pitch` sharp of where a sample with this
// C4 rate puts it.
double PlayerCents(int pitch, int c4_rate);

// The two groups of notes whose table entries err alike: E to A, and the rest.
int NoteGroup(int pitch);

// Cents by which the tracker vibrato of `depth` (1..15) swings `pitch` of a
// sample with this C4 rate, on its flat side (the wider). A vibrato moves the
// period, so the same depth swings a note wider the higher it plays.
double VibratoCents(int pitch, int c4_rate, int depth);

// The highest C4 rate at which a vibrato of depth 1 swings `pitch` by no more
// than `cents`.
int HighestRateForVibrato(int pitch, double cents);

struct Tuning {
  int c4_rate = 8363;         // for the sample header
  double sounding_c4 = 8363;  // the rate at which the frames must sound C4
  double worst_cents = 0;     // the largest error left on any note, in either player
};

// The C4 rate near `nominal_c4` (from a major third below it up to a major
// third above, or `highest_c4`) at which `pitches` come out best in both
// players, and the sounding rate that splits the difference: libopenmpt's
// errors against libxmp's, which hears every note exactly where the frames
// put it.
Tuning Tune(const std::vector<int>& pitches, double nominal_c4, double highest_c4 = 65535);

}  // namespace tuning
