#pragma once
// The tables the effects read, filled for tests and benchmarks: what the
// intro leaves, and the effect set-up's rotation and wave tables.
#include <cmath>

#include "platform/vga.h"
#include "scenes/scenes.h"
#include "scenes/table_maths.h"
#include "tables/shared_state.h"

namespace effect_tables {

// What the intro leaves, from the intro's own steps: its tables, and its
// glow sprites drawn on the graphics screen.
inline void FillIntroTables() {
  ::FillIntroTables();
  pc::SetVideoMode(pc::VideoMode::Graphics);
  MakeGlowSprites();
}

inline void FillRotationTables() {
  SharedState& s = Shared();
  for (int i = 0; i <= 255; ++i) {
    s.CosTable(i) = static_cast<int32>(Nearest(std::cos(i * kTurn / 255) * 8192));
    s.SinTable(i) = static_cast<int32>(Nearest(std::sin(i * kTurn / 255) * 8192));
  }
}

inline void FillWaveCos(int amplitude) {
  SharedState& s = Shared();
  for (int i = 0; i <= 640; ++i) {
    s.WaveCos(i) = static_cast<int16>(Nearest(std::cos(i * kTurn / 320) * amplitude + amplitude));
  }
}

}  // namespace effect_tables
