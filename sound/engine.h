// SPDX-License-Identifier: MIT
#pragma once
// The music and sound engine: the one header that names its operations. The
// engine plays GDM modules in the background on the output device chosen by
// the driver it loads from DRIVER.MSE.
#include <array>
#include <cstdint>

#include "platform/dos_files.h"

// The record LoadModule fills with the module file's header. Bytes 81 to 112
// are the channel table: one byte per channel, 255 for a channel not used.
using ModuleHeaderRecord = std::array<std::uint8_t, 158>;
constexpr int kChannelTableStart = 81;
constexpr int kChannelTableSize = 32;

// -1 when expanded memory is installed, else 0.
std::int16_t EmsPresent();

// Loads the driver at byte `offset` of the zero-terminated file name and
// opens its device. 0 when loaded; else an error code. The last three may
// come back with detected values.
std::int16_t LoadDriver(const char* file_name, std::int32_t offset, std::uint8_t rate_setting, std::int16_t buffer_size,
                        std::int16_t& base_port, std::uint8_t& interrupt_line, std::uint8_t& dma_channel);

// Reads a module from an open file. `flags` goes in as 1 (expanded memory may
// be used) or 0 and comes back as 0 (loaded) or an error code.
void LoadModule(pc::DosHandle handle, std::int32_t offset, std::int16_t& flags, ModuleHeaderRecord& header);

std::int32_t StartOutput(std::uint8_t channels, std::uint8_t setting);
void StartMusic();
// 0 silent .. 63 full.
void SetMusicVolume(std::uint8_t volume);
// The order-list entry being heard, from 0 (query with 255).
std::uint8_t CurrentOrder(std::uint8_t query);
// The pattern row being heard, 0..63.
std::uint8_t CurrentRow();
void StopMusic();
void StopOutput();
void FreeModule();
