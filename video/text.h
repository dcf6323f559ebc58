// SPDX-License-Identifier: MIT
#pragma once
// The proportional font sheet and text drawing. The sheet (Times.bsv) holds
// the highest character code at position 0, then glyph records for codes 33
// upward: width W, height H, then W*H pixel bytes column after column, 0 ink.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/memory.h"

constexpr int kLineHeight = 18;
constexpr int kLeftMargin = 5;
constexpr int kSpaceAdvance = 5;
constexpr int kFirstGlyphCode = 33;  // the code of the sheet's first record

// Loads Times.bsv into the FontSheet table.
void LoadFontSheet();
// The sheet byte at `position` (0..255).
std::uint8_t FontByte(std::int16_t position);
// The sheet position of the first pixel byte of `code`'s record (0..255),
// with the glyph's width and height.
struct GlyphRecord {
  std::int16_t position;
  int width;
  int height;
};
GlyphRecord FindGlyph(int code);
// FindGlyph for text that looks up many glyphs: one walk of the sheet's
// records, each read once and only as far as the highest code asked for so
// far. It holds the records as the sheet was when they were read.
class GlyphIndex {
 public:
  GlyphIndex();
  // Codes below the first glyph's find the first, as the walk starts there.
  GlyphRecord Find(int code) {
    const int n = code > kFirstGlyphCode ? code - kFirstGlyphCode : 0;
    return n < walked_ ? records_[n] : WalkTo(n);
  }

 private:
  GlyphRecord WalkTo(int n);
  pc::Address sheet_;
  std::array<GlyphRecord, 256 - kFirstGlyphCode> records_;  // as FindGlyph gives them; walked_ of them read
  int walked_ = 0;
};
// Draws `text` at the cursor (x, y = top of the glyphs) into the page and
// leaves the cursor behind the last character.
void DrawText(pc::Address page, std::int16_t& x, std::int16_t& y, std::string_view text, std::int16_t colour);
// The same with the records looked up in `glyphs`, for many strings drawn
// with one sheet.
void DrawText(GlyphIndex& glyphs, pc::Address page, std::int16_t& x, std::int16_t& y, std::string_view text,
              std::int16_t colour);
