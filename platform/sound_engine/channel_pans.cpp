// SPDX-License-Identifier: MIT
// The channels a module pans to the middle, set to the exact middle.
#include "platform/sound_engine/channel_pans.h"

namespace engine {
namespace {

constexpr std::size_t kPanMap = 0x51, kMapEntries = 32;
constexpr std::uint8_t kMiddle = 8, kUnused = 255;

}  // namespace

std::vector<std::int32_t> MiddleChannels(std::span<const std::uint8_t> file) {
  std::vector<std::int32_t> channels;
  // The library's channels are the entries before the first unused one.
  for (std::size_t ch = 0; ch < kMapEntries && file[kPanMap + ch] != kUnused; ++ch) {
    if (file[kPanMap + ch] == kMiddle) channels.push_back(static_cast<std::int32_t>(ch));
  }
  return channels;
}

void CentreChannels(openmpt::module_ext& module, const std::vector<std::int32_t>& channels) {
  auto* interactive = static_cast<openmpt::ext::interactive2*>(module.get_interface(openmpt::ext::interactive2_id));
  for (const std::int32_t ch : channels) interactive->set_channel_panning(ch, 0.0);
}

}  // namespace engine
