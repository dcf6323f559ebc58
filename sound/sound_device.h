// SPDX-License-Identifier: MIT
#pragma once
// The choice of the sound device and the loading of its driver.
#include <cstdint>
#include <string>
#include <string_view>

struct SoundDeviceState {
  std::int32_t DriverOffset = 0;  // byte offset of the chosen driver in DRIVER.MSE
};
SoundDeviceState& SoundDevice();
void ResetSoundDevice();

// Shows the choice screen and takes one key; a key that picks no device ends
// the program in text mode with a refusal line.
void SelectSoundCard();
// Loads the chosen driver; any error code ends the program with its message.
void LoadSoundDriver();
// The adapter to the engine's LoadDriver; the last three are in-out.
std::int16_t EngineLoadDriver(std::string_view file_name, std::int32_t offset, std::int16_t rate_setting,
                              std::int16_t buffer_size, std::int16_t& base_port, std::int16_t& interrupt_line,
                              std::int16_t& dma_channel);
// The line LoadSoundDriver prints for a LoadDriver error code.
std::string DriverErrorMessage(std::int16_t code);
