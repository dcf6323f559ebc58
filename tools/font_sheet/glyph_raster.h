// SPDX-License-Identifier: MIT
#pragma once
// Renders the demo's proportional font with FreeType and lays the glyphs out
// as the records of a font sheet: W, H, then W*H bytes column after column,
// 0 for ink, every record starting one blank row above a common ascent line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fontsheet {

constexpr int kFirstCode = 33;
constexpr int kLastCode = 126;
// 20 pixels to the em: the tallest glyphs ('$', the brackets) then span
// exactly the 18 rows of a text line, and the font's own word space is the
// 5 pixels that DrawText advances for a blank.
constexpr int kPixelsPerEm = 20;
constexpr int kLineHeight = 18;
// Every record starts with a blank row, so that the words drawn from the
// band's top row keep one row clear of the effect above them.
constexpr int kBlankRowsAbove = 1;
constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kBackground = 0xFF;

// One glyph as FreeType drew it, hinted for monochrome.
struct GlyphBitmap {
  int code = 0;
  int advance = 0;  // pixels, hinted
  int left = 0;     // ink origin relative to the pen
  int top = 0;      // rows from the ink's top row up to the baseline
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;  // rows * width, 1 where ink, row-major

  bool Ink(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)] != 0; }
};

std::filesystem::path DefaultFontFile();
// Every code from 33 to 126 of the font file at kPixelsPerEm. Throws
// std::runtime_error when FreeType cannot open the file or draw a glyph.
std::vector<GlyphBitmap> RenderGlyphs(const std::filesystem::path& font_file);

// Where a glyph's ink lands in its record box.
struct Placement {
  int column = 0;  // box column of the ink's first column
  int row = 0;     // box row of the ink's top row
  int width = 0;   // W
  int height = 0;  // H
};
// The ascent line is the top of the tallest glyph, kBlankRowsAbove under
// the box's top; `ascent` is its height above the baseline. The box spans the glyph's advance less the one-pixel
// gap DrawText adds, widened where ink overhangs it.
Placement PlaceGlyph(const GlyphBitmap& glyph, int ascent);
int CommonAscent(const std::vector<GlyphBitmap>& glyphs);

// The sheet: the last code, then one record per glyph in code order.
std::vector<std::uint8_t> BuildSheet(const std::vector<GlyphBitmap>& glyphs);
// The sheet wrapped in a memory-image header (0xFD, segment, offset, length).
std::vector<std::uint8_t> MemoryImage(const std::vector<std::uint8_t>& sheet);

}  // namespace fontsheet
