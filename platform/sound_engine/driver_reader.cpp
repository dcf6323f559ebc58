// SPDX-License-Identifier: MIT
// One driver record read and checked, and the format its device opens with.
#include "platform/sound_engine/driver_reader.h"

#include <algorithm>
#include <array>

#include "platform/dos_files.h"

namespace engine {
namespace {

// Fetches one fixed-size driver record from a DOS file and works out the format its device opens
// with. ReadDriverRecord reads, closes the file, then tests identification, length and values in
// that order, so the first failed test picks the code. DeviceFormat expects settings that passed:
// its clamp needs a rate of at least kMinRate as the upper bound.
constexpr std::int16_t kDosFileNotFound = 2;

constexpr int kMinRate = 8000;
constexpr int kMinBufferFrames = 256;
constexpr int kMaxBufferFrames = 16384;

// The rate setting is in kHz; 11, 22 and 44 stand for the 11025 Hz family.
int RateFromSetting(std::uint8_t setting) { return setting % 11 == 0 ? setting / 11 * 11025 : setting * 1000; }

}  // namespace

std::int16_t ReadDriverRecord(const char* file_name, std::int32_t offset, DriverSettings& settings) {
  const auto file = pc::OpenDosFile(file_name);
  if (!file) return kOpenFailureBase + kDosFileNotFound;
  std::array<std::uint8_t, kDriverRecordSize> record{};
  std::size_t got = 0;
  if (offset >= 0 && static_cast<std::uint32_t>(offset) < pc::DosFileSize(*file)) {
    pc::SeekDosFile(*file, static_cast<std::uint32_t>(offset));
    got = pc::ReadDosFile(*file, record);
  }
  pc::CloseDosFile(*file);
  // An offset outside the file leaves got at 0 and ends here too. Of a cut-off record, under 8
  // bytes give kNoIdentification, 8 to 63 give kShortRead.
  if (!HasDriverId(std::span(record.data(), got))) return kNoIdentification;
  if (got < record.size()) return kShortRead;
  settings = DecodeDriverRecord(record);
  return PlayableSettings(settings) ? 0 : kDeviceSilent;
}

pc::AudioFormat DeviceFormat(const DriverSettings& settings, std::uint8_t rate_setting, std::int16_t buffer_size) {
  // With a driver rate of 44100, setting 22 gives 22050, 48 gives 48000 cut to 44100, and 0 is
  // raised to 8000.
  return {std::clamp(RateFromSetting(rate_setting), kMinRate, settings.rate), settings.channels, settings.bits,
          std::clamp<int>(buffer_size, kMinBufferFrames, kMaxBufferFrames)};
}

int InterpolationTaps(Interpolation interpolation) {
  switch (interpolation) {
    case Interpolation::None: return 1;
    case Interpolation::Linear: return 2;
    case Interpolation::Cubic: return 4;
    case Interpolation::Sinc: return 8;
  }
  return 1;
}

}  // namespace engine
