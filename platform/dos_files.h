// SPDX-License-Identifier: MIT
#pragma once
// DOS file access: plain names in the current directory only, matched without
// regard to case as DOS did. Files are only ever read; nothing is written.
// An open file is read where and when it is asked, never all at once, so a
// huge file costs what its reader takes of it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

using DosHandle = int;

// The directory that plays the part of DOS's current directory.
void SetDosDirectory(const std::filesystem::path& directory);
const std::filesystem::path& DosDirectory();

// Opens an existing file for reading; nullopt when there is none (a name with
// a path separator or a drive never matches).
std::optional<DosHandle> OpenDosFile(std::string_view name);
// The same, ending the program with "File not found" when it is missing.
DosHandle OpenDosFileOrFail(std::string_view name);
void CloseDosFile(DosHandle handle);

// Reads up to buffer.size() bytes at the file position; returns the count.
std::size_t ReadDosFile(DosHandle handle, std::span<std::uint8_t> buffer);
// Next byte, or nullopt at the end of the file.
std::optional<std::uint8_t> ReadDosByte(DosHandle handle);
std::optional<std::uint8_t> PeekDosByte(DosHandle handle);
bool AtDosEnd(DosHandle handle);
void SeekDosFile(DosHandle handle, std::uint32_t position);
std::uint32_t DosFileSize(DosHandle handle);

}  // namespace pc
