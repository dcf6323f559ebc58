// SPDX-License-Identifier: MIT
// A module's bytes read from its DOS file, its header record, and the check.
#include "platform/sound_engine/module_file.h"

#include <algorithm>

namespace engine {

LoadCode ReadModuleFile(pc::DosHandle handle, std::int32_t offset, ModuleHeaderRecord& header,
                        std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  header.fill(0);
  const std::uint32_t size = pc::DosFileSize(handle);
  if (offset >= 0 && static_cast<std::uint32_t>(offset) <= size) {
    // A module larger than any the engine takes is not read at all.
    if (size - static_cast<std::uint32_t>(offset) > kLargestModule) return kCorrupt;
    bytes.resize(size - static_cast<std::uint32_t>(offset));
    pc::SeekDosFile(handle, static_cast<std::uint32_t>(offset));
    bytes.resize(pc::ReadDosFile(handle, bytes));
  }
  std::copy_n(bytes.begin(), std::min(bytes.size(), kGdmHeaderSize), header.begin());
  return CheckGdm(bytes);
}

}  // namespace engine
