// SPDX-License-Identifier: MIT
#pragma once
// What LoadModule does before it hands a module to a player, shared by every
// engine that implements sound/engine.h: the bytes from the file, the header
// record filled, and the structure check with LoadModule's codes.
#include <cstdint>
#include <vector>

#include "platform/dos_files.h"
#include "platform/sound_engine/gdm_check.h"
#include "sound/engine.h"

namespace engine {

// Reads the file from byte `offset` to its end into `bytes`, fills `header`
// from its start (zeros past a short file) and checks the structure. A file
// larger than kLargestModule is corrupt and not read.
LoadCode ReadModuleFile(pc::DosHandle handle, std::int32_t offset, ModuleHeaderRecord& header,
                        std::vector<std::uint8_t>& bytes);

}  // namespace engine
