// SPDX-License-Identifier: MIT
#pragma once
// What LoadDriver does before it opens a device, shared by every engine that
// implements sound/engine.h: reading one driver record of the driver file,
// with LoadDriver's codes, and the format the device opens with.
#include <cstdint>

#include "platform/audio_output.h"
#include "platform/sound_engine/driver_record.h"

namespace engine {

// Codes of LoadDriver.
constexpr std::int16_t kDeviceSilent = 6;  // "does not respond"
constexpr std::int16_t kNoIdentification = 10;
constexpr std::int16_t kShortRead = 11;
constexpr std::int16_t kOpenFailureBase = 40;  // plus the DOS error number

// Reads the record at byte `offset` of the file into `settings`: 0, or the
// code for a missing file, a record without our identification, a short
// record or settings that no output can play.
std::int16_t ReadDriverRecord(const char* file_name, std::int32_t offset, DriverSettings& settings);

// The device's format: the rate setting (in kHz) within the driver's rate,
// the buffer size within sensible bounds.
pc::AudioFormat DeviceFormat(const DriverSettings& settings, std::uint8_t rate_setting, std::int16_t buffer_size);

// The player library's interpolation filter length for a driver's setting.
int InterpolationTaps(Interpolation interpolation);

}  // namespace engine
