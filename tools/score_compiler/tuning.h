#pragma once
// Tuning a sample for the player. libopenmpt plays our modules by the rules
// of the tracker format they name: a note's pitch comes from a twelve-entry
// period table, and the period is rounded down to a whole number. The table
// is up to 4 cents sharp from E to A, and the rounding sharpens high notes by
// up to several cents more. A sample's C4 rate and the rate its frames are
// made at can be chosen apart, so that the notes it plays come out in tune.
#include <vector>

namespace tuning {

// Cents by which libopenmpt plays `pitch` (semitones above C0) sharp of
// where a sample with this C4 rate puts it.
double PlayerCents(int pitch, int c4_rate);

// The two groups of notes whose table entries err alike: E to A, and the rest.
int NoteGroup(int pitch);

struct Tuning {
  int c4_rate = 8363;        // for the sample header
  double sounding_c4 = 8363;  // the rate at which the frames must sound C4
  double worst_cents = 0;     // the largest error left on any of the notes
};

// The C4 rate near `nominal_c4` (within a major third either way) at which
// the errors of `pitches` lie closest together, and the sounding rate that
// centres them on zero.
Tuning Tune(const std::vector<int>& pitches, double nominal_c4);

}  // namespace tuning
