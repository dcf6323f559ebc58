// SPDX-License-Identifier: MIT
// The DAC's palette grabbed and faded a step a retrace, and the retrace wait.
#include "video/palette.h"

#include <algorithm>

#include "platform/ports.h"

namespace {
PaletteState g_saved;

std::int16_t FadedComponent(std::int16_t mode, std::int16_t v, std::int16_t n) {
  if (mode <= 2) return static_cast<std::int16_t>(std::max(v - n, 0));
  return std::max(v, n);
}

void FillDac(std::uint8_t value) {
  for (int i = 0; i < 768; ++i) pc::OutPort(pc::kDacData, value);
}
}  // namespace

PaletteState& SavedPalette() { return g_saved; }
void ResetSavedPalette() { g_saved = PaletteState{}; }

void WaitVerticalRetrace() {
  while (pc::InPort(pc::kInputStatus) & pc::kRetraceBit) {
  }
  while (!(pc::InPort(pc::kInputStatus) & pc::kRetraceBit)) {
  }
}

void GrabPalette(std::int16_t mode) {
  pc::OutPort(pc::kDacReadIndex, 0);
  for (int i = 0; i < 256; ++i) {
    g_saved.SavedRed(i) = pc::InPort(pc::kDacData);
    g_saved.SavedGreen(i) = pc::InPort(pc::kDacData);
    g_saved.SavedBlue(i) = pc::InPort(pc::kDacData);
  }
  // The fill does not set the write index: all 768 bytes are equal, so every
  // entry ends up the same wherever the index stood.
  if (mode == 0) FillDac(0);
  if (mode == 2) FillDac(63);
}

void FadePalette(std::int16_t mode) {
  if (mode < 1 || mode > 4) return;
  const bool fade_in = mode == 1 || mode == 3;
  for (int step = 0; step < 64; ++step) {
    const auto n = static_cast<std::int16_t>(fade_in ? 63 - step : step);
    pc::OutPort(pc::kDacWriteIndex, 0);
    WaitVerticalRetrace();
    for (int i = 0; i < 256; ++i) {
      pc::OutPort(pc::kDacData, static_cast<std::uint8_t>(FadedComponent(mode, g_saved.SavedRed(i), n)));
      pc::OutPort(pc::kDacData, static_cast<std::uint8_t>(FadedComponent(mode, g_saved.SavedGreen(i), n)));
      pc::OutPort(pc::kDacData, static_cast<std::uint8_t>(FadedComponent(mode, g_saved.SavedBlue(i), n)));
    }
  }
}
