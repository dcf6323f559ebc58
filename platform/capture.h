// SPDX-License-Identifier: MIT
#pragma once
// The screen as a viewer sees it: palette indices turned into 8-bit RGB
// through the DAC, each 6-bit component expanded as (c * 255 + 31) / 63.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/vga.h"

namespace pc {

struct RgbFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows from the top
};

constexpr std::uint8_t ExpandComponent(std::uint8_t six_bit) {
  return static_cast<std::uint8_t>((six_bit * 255 + 31) / 63);
}

// The 320x200 graphics screen through the current DAC.
RgbFrame CaptureGraphics();

constexpr int kTextPixelWidth = 640;
constexpr int kTextPixelHeight = 400;

// The 80x25 text screen as 640x400 pixels, 8x16 cells in the console font:
// foreground and background colours go through the attribute mapping and the
// current DAC, so text-mode fades show. In 40-column width each character is
// drawn twice as wide. Blinking is not shown.
RgbFrame CaptureText();

// The screen of the current mode, as the window shows it.
RgbFrame CaptureScreen();

// Everything the screen's picture is made of, copied out of the machine so
// that it can be turned into pixels later, or on another thread.
struct ScreenState {
  VideoMode mode = VideoMode::Text;
  std::array<std::uint8_t, 768> dac{};
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> video{};  // read in graphics mode only
  TextScreen text;                                                 // read in text mode only
};
void ReadScreenState(ScreenState& state);
// True when the two give the same picture: same mode and DAC, and the same
// video memory or text cells.
bool SamePicture(const ScreenState& a, const ScreenState& b);
// The same test against the machine's screen as it is now, without copying it.
bool ScreenShows(const ScreenState& state);
// The picture, as CaptureScreen would have given it then, in the frame's
// buffer (reused, for a caller that converts every retrace).
void CaptureInto(const ScreenState& state, RgbFrame& frame);

}  // namespace pc
