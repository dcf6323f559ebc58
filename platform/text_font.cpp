// SPDX-License-Identifier: MIT
// The text mode's glyphs, converted by the build, and code page 437 lookup.
#include "platform/text_font.h"

namespace pc {
namespace {

// kConsoleFont: 256 glyphs in code page 437 order, written by the build's
// console font converter.
#include "console_font_glyphs.inc"

}  // namespace

const Glyph& TextGlyph(std::uint8_t character) { return kConsoleFont[character]; }

std::uint8_t CodePage437FromUnicode(char32_t code_point) {
  if (code_point == 0 || code_point > 0xFFFF) return 0;
  for (std::size_t i = 1; i < kCodePage437.size(); ++i)
    if (kCodePage437[i] == code_point) return static_cast<std::uint8_t>(i);
  return 0;
}

}  // namespace pc
