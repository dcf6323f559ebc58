// SPDX-License-Identifier: MIT
#pragma once
// The middle of a GDM pan map heard in the middle. The player library places
// a pan byte p at (p * 16 + 8) / 256, so the middle value 8, which our scores
// and the other common reader take as the centre, sits 8/256 to the right:
// 1.1 dB louder there. The channels a file pans to 8 are set to the exact
// middle in the player's state instead; the file keeps its meaning, and every
// other pan value is left as the library reads it.
#include <cstdint>
#include <span>
#include <vector>

#include <libopenmpt/libopenmpt_ext.hpp>

namespace engine {

// The channels whose pan-map byte is the middle value, in a file that has
// passed CheckGdm.
std::vector<std::int32_t> MiddleChannels(std::span<const std::uint8_t> file);

// Pans those channels to the exact middle. A rewind restores the file's pans,
// so this follows every rewind as well as the load.
void CentreChannels(openmpt::module_ext& module, const std::vector<std::int32_t>& channels);

}  // namespace engine
