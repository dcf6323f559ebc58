// SPDX-License-Identifier: MIT
#pragma once
// Small modules for the sound tests, made with the GDM writer, and the known
// timing of the first one.
#include <cstdint>
#include <vector>

#include "tools/gdm/gdm_writer.h"

namespace sound_fixtures {

struct PatternTiming {
  int speed;  // ticks per row
  int bpm;
};

// Pattern n plays at order n, with its own speed and tempo set on row 0.
inline const std::vector<PatternTiming> kTiming = {{3, 150}, {6, 150}, {4, 125}};

inline gdm::Sample SquareSample(int level) {
  gdm::Sample s;
  s.name = "square";
  for (int i = 0; i < 32; ++i) s.data.push_back(static_cast<std::int8_t>(i < 16 ? level : -level));
  s.loop = true;
  s.loop_begin = 0;
  s.loop_end = 32;
  return s;
}

// Three orders over three patterns of different speed and tempo; a note on
// every eighth row so there is something to hear.
inline gdm::Module TimingModule() {
  gdm::Module m;
  m.title = "timing";
  m.channel_pans = {4, 11, 8, 8};
  m.samples = {SquareSample(100)};
  for (std::size_t n = 0; n < kTiming.size(); ++n) {
    gdm::Pattern p;
    p.At(0, 2).effects[0] = {gdm::kSetSpeed, static_cast<std::uint8_t>(kTiming[n].speed)};
    p.At(0, 3).effects[0] = {gdm::kSetBpm, static_cast<std::uint8_t>(kTiming[n].bpm)};
    for (int row = 0; row < gdm::kRows; row += 8) {
      p.At(row, 0).note = gdm::Note(4, (row / 8) % 12);
      p.At(row, 0).instrument = 1;
    }
    m.patterns.push_back(p);
    m.orders.push_back(static_cast<std::uint8_t>(n));
  }
  return m;
}

// One note of a constant level that holds: a steady output to watch gain on.
inline gdm::Module SteadyModule() {
  gdm::Module m;
  m.channel_pans = {8};
  gdm::Sample s;
  s.name = "steady";
  s.data.assign(64, 100);
  s.loop = true;
  s.loop_end = 64;
  m.samples = {s};
  m.patterns.resize(1);
  m.patterns[0].At(0, 0) = {gdm::Note(4, 0), 1, {}};
  m.orders = {0};
  return m;
}

}  // namespace sound_fixtures
