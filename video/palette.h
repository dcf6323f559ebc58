// SPDX-License-Identifier: MIT
#pragma once
// Palette capture and the four 64-step fades, all done on the DAC through its
// ports, one step per vertical retrace.
#include <cstdint>

#include "tables/table.h"

struct PaletteState {
  // The last palette captured by GrabPalette: the one reference for fades.
  Table<std::int16_t, 0, 255> SavedRed;
  Table<std::int16_t, 0, 255> SavedGreen;
  Table<std::int16_t, 0, 255> SavedBlue;
};

PaletteState& SavedPalette();
void ResetSavedPalette();

// Returns at the start of the next vertical retrace, never inside one.
void WaitVerticalRetrace();

// Reads all 256 DAC entries into SavedPalette; then mode 0 turns the DAC
// black, mode 2 white, any other mode leaves it as it was.
void GrabPalette(std::int16_t mode);

// Mode 1 fades in from black, 2 out to black, 3 in from white, 4 out to white,
// over 64 retraces; any other mode returns at once.
void FadePalette(std::int16_t mode);
