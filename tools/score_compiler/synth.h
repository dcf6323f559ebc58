// SPDX-License-Identifier: MIT
#pragma once
// The instruments, synthesised: each recipe makes one 8-bit sample, tuned so
// that the module's notes play it at their true pitch, with a cross-faded loop
// for the sounds that sustain.
#include <string>
#include <vector>

#include "tools/gdm/gdm_writer.h"
#include "tools/score_compiler/score.h"

namespace synth {

// Frames in [-1, 1] at `rate` frames a second, sounding `base_pitch`
// (semitones above C0) when played at that rate.
struct Sound {
  std::vector<float> frames;
  int rate = 32000;
  int base_pitch = 48;
  bool loop = false;
  std::size_t loop_begin = 0;
  std::size_t loop_end = 0;
};

// The recipe names the scores may use.
std::vector<std::string> RecipeNames();

// Renders an instrument's recipe, its frames made at `rate_scale` times the
// recipe's own rate, so that the same sound comes out a little higher or lower
// at a given C4 rate. Throws score::ScoreError for an unknown recipe or setting.
Sound Render(const score::Instrument& instrument, double rate_scale = 1.0);

// The rate at which a sound's frames play its note C4.
double SoundingC4Rate(const Sound& sound);

// Blends the frames before loop_end into those before loop_begin over
// `fade` frames, so the jump back is seamless, and drops what follows.
void CrossfadeLoop(Sound& sound, std::size_t fade);

// Signed 8-bit sample with its C4 rate, its peak at `gain_percent` of full scale.
gdm::Sample ToSample(const Sound& sound, const std::string& name, int volume, int gain_percent = 100);

}  // namespace synth
