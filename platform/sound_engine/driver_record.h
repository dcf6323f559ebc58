// SPDX-License-Identifier: MIT
#pragma once
// One driver record of DRIVER.MSE: our identification, then the settings of
// one output device and its display name. All numbers little-endian.
//
//   0  8  identification "XMASDRV" 0x1A
//   8  1  key that picks the device ('1'..'6')
//   9  4  rate, frames per second
//  13  1  channels (1 or 2)
//  14  1  bits (8 or 16)
//  15  1  interpolation (0 none, 1 linear, 2 cubic, 3 sinc)
//  16  1  stereo separation, percent (0..200)
//  17  1  flags: bit 0 silent (the music runs on the clock, nothing is heard)
//  18 46  display name, NUL padded
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sound_engine/device_table.h"

namespace engine {

constexpr std::size_t kDriverRecordSize = 64;
constexpr std::size_t kDriverIdSize = 8;
constexpr std::size_t kDriverNameSize = 46;
constexpr std::array<std::uint8_t, kDriverIdSize> kDriverId = {'X', 'M', 'A', 'S', 'D', 'R', 'V', 0x1A};

struct DriverSettings {
  char key = 0;
  int rate = 0;
  int channels = 0;
  int bits = 0;
  Interpolation interpolation = Interpolation::None;
  int separation = 0;
  bool silent = false;
  std::string name;
};

std::array<std::uint8_t, kDriverRecordSize> EncodeDriverRecord(const OutputDevice& device);

// True when the bytes start with our identification.
bool HasDriverId(std::span<const std::uint8_t> bytes);
// The settings of a whole record that carries our identification.
DriverSettings DecodeDriverRecord(std::span<const std::uint8_t, kDriverRecordSize> record);
// Whether an output can play these settings.
bool PlayableSettings(const DriverSettings& settings);

// The whole driver file: each device's record at its offset, zeros between.
std::vector<std::uint8_t> DriverFile();

}  // namespace engine
