// SPDX-License-Identifier: MIT
#pragma once
// The six output devices behind the device-choice keys "1" to "6": one table
// that writes DRIVER.MSE (each device's record at its fixed offset) and names
// the devices on the choice screen.
#include <array>
#include <cstdint>

namespace engine {

enum class Interpolation : std::uint8_t { None, Linear, Cubic, Sinc };

struct OutputDevice {
  char key;              // the key that picks it on the choice screen
  std::uint32_t offset;  // where its record starts in DRIVER.MSE
  const char* name;      // as the choice screen shows it
  int rate;              // frames per second
  int channels;          // 1 mono, 2 stereo
  int bits;              // 8 or 16
  Interpolation interpolation;
  int separation;  // stereo separation, percent
  bool silent;     // plays nothing: the music runs on the clock
};

// In key order. The records lie in the file in the order 5, 6, 4, 1, 2, 3.
inline constexpr std::array<OutputDevice, 6> kOutputDevices = {{
    {'1', 34830, "Stereo, soft (headphones)", 44100, 2, 16, Interpolation::Sinc, 60, false},
    {'2', 45260, "Stereo, classic tracker", 44100, 2, 16, Interpolation::None, 100, false},
    {'3', 55707, "Mono", 44100, 1, 16, Interpolation::Cubic, 0, false},
    {'4', 23414, "8-bit card, 22 kHz", 22050, 1, 8, Interpolation::None, 0, false},
    {'5', 0, "Stereo, high quality", 44100, 2, 16, Interpolation::Sinc, 100, false},
    {'6', 12278, "No sound", 44100, 2, 16, Interpolation::None, 100, true},
}};

}  // namespace engine
