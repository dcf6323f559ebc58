// SPDX-License-Identifier: MIT
// The font sheet loaded, its records walked, and DrawText's cursor and wrap.
#include "video/text.h"

#include "tables/shared_state.h"
#include "video/pages.h"
#include "video/pictures.h"

namespace {

constexpr int kFirstGlyphCode = 33;
constexpr int kCarriageReturn = 13;
constexpr int kBlank = 32;
constexpr int kGlyphGap = 1;
constexpr int kLastColumn = 319;

std::int16_t Add16(int a, int b) { return static_cast<std::int16_t>(a + b); }

// Reads the width and height bytes that follow `position` and leaves the
// record's position on the height byte.
GlyphRecord ReadGlyphSize(std::int16_t position) {
  position = Add16(position, 1);
  const int width = FontByte(position);
  position = Add16(position, 1);
  return {position, width, FontByte(position)};
}

// Column after column from the top; only ink (0) is stored, through the
// page's address so that every store wraps inside the page's space.
void DrawGlyph(pc::Address page, std::int16_t row_start, std::int16_t x, const GlyphRecord& glyph,
               std::int16_t colour) {
  std::int16_t position = glyph.position;
  for (int i = 0; i < glyph.width; ++i) {
    for (int j = 0; j < glyph.height; ++j) {
      const std::uint8_t pixel = FontByte(position);
      position = Add16(position, 1);
      if (pixel == 0) PokeByte(page + (row_start + x + i + j * kRowBytes), colour);
    }
  }
}

}  // namespace

// The records are walked from the first, as there is no index. Position
// arithmetic is 16-bit, as the sheet reader takes it.
GlyphRecord FindGlyph(int code) {
  GlyphRecord glyph = ReadGlyphSize(0);
  for (int skip = code - kFirstGlyphCode; skip > 0; --skip) {
    glyph = ReadGlyphSize(Add16(glyph.position, glyph.width * glyph.height));
  }
  glyph.position = Add16(glyph.position, 1);  // onto the first pixel byte
  return glyph;
}

void LoadFontSheet() {
  UpdateTableAddresses();
  LoadMemoryImage("Times.bsv", Shared().FontSheetAddress);
}

std::uint8_t FontByte(std::int16_t position) { return Shared().FontSheetAddress[position]; }

void DrawText(pc::Address page, std::int16_t& x, std::int16_t& y, std::string_view text, std::int16_t colour) {
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code == kCarriageReturn) {
      y = Add16(y, kLineHeight);
      x = kLeftMargin;
      continue;
    }
    if (code == kBlank) {
      x = Add16(x, kSpaceAdvance);  // a blank never wraps
      continue;
    }
    if (code < kBlank) continue;
    const GlyphRecord glyph = FindGlyph(code);
    const std::int16_t row_start = Add16(ShiftLeft(y, 6), ShiftLeft(y, 8));
    DrawGlyph(page, row_start, x, glyph, colour);
    // The wrap test comes only after the glyph, which may have run on into
    // the start of the next rows.
    x = Add16(x, glyph.width + kGlyphGap);
    if (x > kLastColumn) {
      x = kLeftMargin;
      y = Add16(y, kLineHeight);
    }
  }
}
