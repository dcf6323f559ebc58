// SPDX-License-Identifier: MIT
// The font sheet loaded, its records walked, and DrawText's cursor and wrap.
#include "video/text.h"

#include <algorithm>

#include "tables/shared_state.h"
#include "video/pages.h"
#include "video/pictures.h"

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kBlank = 32;
constexpr int kGlyphGap = 1;
constexpr int kLastColumn = 319;

std::int16_t Add16(int a, int b) { return static_cast<std::int16_t>(a + b); }

// Reads the width and height bytes that follow `position` and leaves the
// record's position on the height byte.
GlyphRecord ReadGlyphSize(pc::Address sheet, std::int16_t position) {
  position = Add16(position, 1);
  const int width = sheet[position];
  position = Add16(position, 1);
  return {position, width, sheet[position]};
}

// Column after column from the top; only ink (0) is stored, through the
// addresses so that every read and store wraps inside its space. Each pixel
// is read just before it may be stored, as text drawn onto the sheet itself
// reads what it has drawn.
void DrawGlyph(pc::Address at, pc::Address sheet, const GlyphRecord& glyph, std::int16_t colour) {
  const auto ink = static_cast<std::uint8_t>(colour & 0xFF);
  pc::Address pixel = sheet + glyph.position;
  for (int i = 0; i < glyph.width; ++i) {
    const pc::Address column = at + i;
    for (int j = 0; j < glyph.height; ++j, pixel = pixel + 1) {
      if (pixel[0] == 0) column[j * kRowBytes] = ink;
    }
  }
}

}  // namespace

GlyphRecord FindGlyph(int code) { return GlyphIndex().Find(code); }

GlyphIndex::GlyphIndex() : sheet_(Shared().FontSheetAddress) {}

// The records are walked from the first, as the sheet has no index of its
// own. Position arithmetic is 16-bit, as the sheet reader takes it; a record
// is kept with its position on its first pixel byte, one after its height.
GlyphRecord GlyphIndex::WalkTo(int n) {
  for (; walked_ <= n; ++walked_) {
    std::int16_t from = 0;  // the byte before the record's width
    if (walked_ > 0) {
      const GlyphRecord& before = records_[walked_ - 1];
      from = Add16(before.position, before.width * before.height - 1);
    }
    GlyphRecord glyph = ReadGlyphSize(sheet_, from);
    glyph.position = Add16(glyph.position, 1);
    records_.at(walked_) = glyph;
  }
  return records_[n];
}

void LoadFontSheet() {
  UpdateTableAddresses();
  LoadMemoryImage("Times.bsv", Shared().FontSheetAddress);
}

std::uint8_t FontByte(std::int16_t position) { return Shared().FontSheetAddress[position]; }

void DrawText(pc::Address page, std::int16_t& x, std::int16_t& y, std::string_view text, std::int16_t colour) {
  GlyphIndex glyphs;
  DrawText(glyphs, page, x, y, text, colour);
}

void DrawText(GlyphIndex& glyphs, pc::Address page, std::int16_t& x, std::int16_t& y, std::string_view text,
              std::int16_t colour) {
  const pc::Address sheet = Shared().FontSheetAddress;
  // Text drawn onto the sheet's own space may change the records it reads
  // next, so there every glyph is looked up afresh.
  const bool onto_sheet = page.space == sheet.space;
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
    const GlyphRecord glyph = onto_sheet ? FindGlyph(code) : glyphs.Find(code);
    const std::int16_t row_start = Add16(ShiftLeft(y, 6), ShiftLeft(y, 8));
    DrawGlyph(page + Add16(row_start, x), sheet, glyph, colour);
    // The wrap test comes only after the glyph, which may have run on into
    // the start of the next rows.
    x = Add16(x, glyph.width + kGlyphGap);
    if (x > kLastColumn) {
      x = kLeftMargin;
      y = Add16(y, kLineHeight);
    }
  }
}
