// SPDX-License-Identifier: MIT
#pragma once
// What the intro leaves for the effects, filled for tests and benchmarks.
#include "platform/vga.h"
#include "scenes/scenes.h"
#include "tables/shared_state.h"

namespace effect_tables {

// What the intro leaves, from the intro's own steps: its tables, and its
// glow sprites drawn on the graphics screen.
inline void FillIntroTables() {
  ::FillIntroTables();
  pc::SetVideoMode(pc::VideoMode::Graphics);
  MakeGlowSprites();
}

}  // namespace effect_tables
