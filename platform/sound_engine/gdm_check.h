// SPDX-License-Identifier: MIT
#pragma once
// The structure check of a GDM file before it goes to the player library,
// which accepts truncated bodies: every block a header field points at must
// lie inside the file, and every packed pattern must parse inside its length.
#include <cstdint>
#include <span>

namespace engine {

// LoadModule's result codes.
enum LoadCode : std::int16_t {
  kLoaded = 0,
  kCorrupt = 1,      // an offset, count or length outside the file, or refused by the player
  kNotGdm = 2,       // no GDM identification at the start
  kBadFormatId = 3,  // wrong second identification or format version
  kOutOfMemory = 4,
  kCompressedSample = 5  // a sample flagged as compressed, which no player unpacks
};

constexpr std::size_t kGdmHeaderSize = 157;
// The engine holds a module whole. GDM files, converted from DOS trackers'
// modules, run from a few hundred KiB to a few MiB; a file larger than this
// cannot be one and is refused as corrupt without being read.
constexpr std::uint32_t kLargestModule = 16u << 20;

LoadCode CheckGdm(std::span<const std::uint8_t> file);

}  // namespace engine
