// SPDX-License-Identifier: MIT
#pragma once
// I/O ports of the PC: the VGA DAC (0x3C7 read index, 0x3C8 write index, 0x3C9
// data) and the input status register 0x3DA (bit 3 = vertical retrace).
#include <cstdint>

namespace pc {

constexpr std::uint16_t kDacReadIndex = 0x3C7;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;
constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kRetraceBit = 8;

std::uint8_t InPort(std::uint16_t port);
void OutPort(std::uint16_t port, std::uint8_t value);

}  // namespace pc
