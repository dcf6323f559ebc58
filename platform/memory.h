// SPDX-License-Identifier: MIT
#pragma once
// Memory of the PC we provide: 64 KiB spaces addressed by 16-bit offsets.
// An offset is a uint16_t and a space holds exactly 65536 bytes, so no offset
// computation can ever leave its space; arithmetic wraps as on the original
// machine, where a segment's offsets wrapped at 64 KiB.
#include <array>
#include <cstdint>

namespace pc {

using Offset = std::uint16_t;
constexpr std::size_t kSpaceSize = 65536;

// Cache-line aligned, so the page kernels' vector loads line up with it.
struct alignas(64) Space {
  std::array<std::uint8_t, kSpaceSize> bytes{};

  std::uint8_t& operator[](Offset o) { return bytes[o]; }
  std::uint8_t operator[](Offset o) const { return bytes[o]; }
  std::uint8_t* data() { return bytes.data(); }
  const std::uint8_t* data() const { return bytes.data(); }
  void Clear() { bytes.fill(0); }
};

// A (segment, offset) pair: the space plays the segment's part.
struct Address {
  Space* space = nullptr;
  Offset offset = 0;

  std::uint8_t& operator[](int delta) const { return (*space)[static_cast<Offset>(offset + delta)]; }
  Address operator+(int delta) const { return {space, static_cast<Offset>(offset + delta)}; }
  // True when `length` bytes from here stay below offset 65536, so a caller
  // may walk them with a plain pointer.
  bool Contiguous(std::size_t length) const { return offset + length <= kSpaceSize; }
  std::uint8_t* Pointer() const { return space->data() + offset; }
};

}  // namespace pc
