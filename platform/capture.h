#pragma once
// The screen as a viewer sees it: palette indices turned into 8-bit RGB
// through the DAC, each 6-bit component expanded as (c * 255 + 31) / 63.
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

}  // namespace pc
