// SPDX-License-Identifier: MIT
#pragma once
// Pictures: memory-image files (.bsv) and palette files (.pal).
//
// A memory image is a 7-byte header (0xFD, the segment and offset it was
// saved from, a 16-bit length) and `length` bytes of data. A palette file is
// 768 bytes: red, green, blue of DAC entries 0 to 255, each 0..63.
#include <cstdint>
#include <string_view>

#include "platform/memory.h"

// Copies the data of a memory-image file to consecutive offsets from
// `destination`, wrapping inside its space. A file shorter than its header's
// length leaves the bytes it does not reach as they were.
void LoadMemoryImage(std::string_view file_name, pc::Address destination);

// Puts a picture on the screen ready for a fade: clears video memory, blanks
// the palette, sends the palette file to the DAC, grabs it with `grab_mode`
// and loads the picture into video memory.
void ShowPicture(std::string_view picture_file, std::string_view palette_file, std::int16_t grab_mode);

// Writes 0 to the DAC write index, then 768 zero components.
void BlankPalette();
// Writes 0 to the DAC write index, then the palette file's first 768 bytes
// as they stand. A missing or short file ends with "File not found".
void SendPaletteFile(std::string_view palette_file);
