// SPDX-License-Identifier: MIT
#pragma once
// The files a picture becomes: its memory image and palette for the demo, a
// PNG preview for people and the drawing itself for the tests.
#include <string>

#include "tools/pictures/palette.h"

namespace art {

// A 7-byte header (0xFD, saved from 0xA000:0000, length 64000) and the pixels.
void WriteMemoryImage(const std::string& path, const IndexedPicture& picture);
// 768 bytes: red, green, blue of entries 0 to 255, 0..63 each.
void WritePalette(const std::string& path, const Palette& palette);
// The picture as the screen shows it, read back from the two files just
// written, so the preview shows exactly what the demo will.
void WritePreview(const std::string& png_path, const std::string& bsv_path, const std::string& pal_path);
// The drawing's colours as a binary PPM.
void WriteDrawing(const std::string& ppm_path, const Drawing& drawing);
// Each glyph's ink, a line each: code, size, font file, box x0 y0 x1 y1 and
// its pixels row by row as 0 and 1, separated by tabs.
void WriteGlyphs(const std::string& path, const Drawing& drawing);

}  // namespace art
