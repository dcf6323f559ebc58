// SPDX-License-Identifier: MIT
// A driver record encoded and decoded, its checks, and the whole DRIVER.MSE.
#include "platform/sound_engine/driver_record.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

// Converts between output devices and 64-byte records laid out by one set of byte offsets, which
// the encoder and decoder share and must keep in step. Decoding takes bytes as they come, so a
// caller first tests the identification and afterwards asks PlayableSettings whether the values
// are in range. DriverFile builds the file image from the encoded device table.
constexpr std::size_t kKey = 8, kRate = 9, kChannels = 13, kBits = 14, kInterpolation = 15, kSeparation = 16,
                      kFlags = 17, kName = 18;
constexpr std::uint8_t kSilentFlag = 0x01;

}  // namespace

std::array<std::uint8_t, kDriverRecordSize> EncodeDriverRecord(const OutputDevice& device) {
  std::array<std::uint8_t, kDriverRecordSize> r{};
  std::copy(kDriverId.begin(), kDriverId.end(), r.begin());
  r[kKey] = static_cast<std::uint8_t>(device.key);
  // Lowest byte first: 44100 is 0xAC44 and is stored as 44 AC 00 00.
  for (int i = 0; i < 4; ++i) r[kRate + i] = static_cast<std::uint8_t>(device.rate >> (8 * i));
  r[kChannels] = static_cast<std::uint8_t>(device.channels);
  r[kBits] = static_cast<std::uint8_t>(device.bits);
  r[kInterpolation] = static_cast<std::uint8_t>(device.interpolation);
  r[kSeparation] = static_cast<std::uint8_t>(device.separation);
  r[kFlags] = device.silent ? kSilentFlag : 0;
  const std::size_t length = std::strlen(device.name);
  // A name of exactly 46 bytes is accepted and fills its field with no NUL after it; shorter ones
  // are padded by the zeros r starts with.
  if (length > kDriverNameSize) throw std::invalid_argument("device name too long");
  std::copy_n(device.name, length, r.begin() + kName);
  return r;
}

bool HasDriverId(std::span<const std::uint8_t> bytes) {
  // The size is tested first, so a short or empty span is never read past its end.
  return bytes.size() >= kDriverIdSize && std::equal(kDriverId.begin(), kDriverId.end(), bytes.begin());
}

DriverSettings DecodeDriverRecord(std::span<const std::uint8_t, kDriverRecordSize> r) {
  DriverSettings s;
  s.key = static_cast<char>(r[kKey]);
  // Masking the top bit keeps the rate from turning negative, whatever the four bytes hold.
  s.rate = r[kRate] | r[kRate + 1] << 8 | r[kRate + 2] << 16 | (r[kRate + 3] & 0x7F) << 24;
  s.channels = r[kChannels];
  s.bits = r[kBits];
  // The byte may match no enumerator; PlayableSettings turns such a value down.
  s.interpolation = static_cast<Interpolation>(r[kInterpolation]);
  s.separation = r[kSeparation];
  s.silent = (r[kFlags] & kSilentFlag) != 0;
  const auto name = r.subspan(kName, kDriverNameSize);
  s.name.assign(name.begin(), std::find(name.begin(), name.end(), 0));
  return s;
}

bool PlayableSettings(const DriverSettings& s) {
  return s.rate >= 8000 && s.rate <= 192000 && (s.channels == 1 || s.channels == 2) && (s.bits == 8 || s.bits == 16) &&
         s.interpolation <= Interpolation::Sinc && s.separation <= 200;
}

std::vector<std::uint8_t> DriverFile() {
  std::size_t size = 0;
  // The file ends where the furthest record ends, so the table need not be sorted by offset.
  for (const auto& d : kOutputDevices) size = std::max<std::size_t>(size, d.offset + kDriverRecordSize);
  std::vector<std::uint8_t> file(size, 0);
  for (const auto& d : kOutputDevices) {
    const auto record = EncodeDriverRecord(d);
    std::copy(record.begin(), record.end(), file.begin() + d.offset);
  }
  return file;
}

}  // namespace engine
