// SPDX-License-Identifier: MIT
#pragma once
// Text widths as DrawText produces them with a font sheet, for the build tools
// that must know before the demo runs whether a line of words fits on the
// screen. A sheet is the data of a memory-image font file: the highest code
// with a record at position 0, then records for codes 33 upward, each W, H and
// W*H pixel bytes.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fontmetrics {

constexpr int kFirstCode = 33;
constexpr int kBlankAdvance = 5;
constexpr int kGlyphGap = 1;
constexpr int kLastColumn = 319;
constexpr std::size_t kMaxSheetBytes = 40002;

struct GlyphSize {
  int width = 0;
  int height = 0;
};

struct FontMetrics {
  int last_code = kFirstCode - 1;  // the highest code with a record
  std::vector<GlyphSize> glyphs;   // glyphs[c - 33] for codes 33..last_code

  bool HasGlyph(unsigned char code) const {
    return code >= kFirstCode && code - kFirstCode < static_cast<int>(glyphs.size());
  }
};

// Walks the records of a sheet. Throws std::runtime_error saying what is
// wrong when the sheet has no records or a record runs past its end.
FontMetrics ParseSheet(std::span<const std::uint8_t> sheet);
// Reads a memory-image font file (7-byte header, then the sheet of the
// header's length). Throws std::runtime_error naming the file and the fault.
FontMetrics LoadSheetFile(const std::filesystem::path& file);

struct TextMeasure {
  // How far DrawText moves the cursor: W + 1 per glyph, 5 per blank.
  int width = 0;
  // The cursor's advance up to the end of the last glyph; blanks after it
  // never wrap, so this is what must stay on the line.
  int glyph_extent = 0;
  // Codes that are neither a blank nor a glyph of the sheet, each once, in
  // order of appearance: DrawText skips control codes (13 starts a new line)
  // and would walk off the sheet for codes past its last record.
  std::string missing;

  // True when text drawn from column start_x never wraps: DrawText moves to
  // a new line as soon as a glyph leaves the cursor beyond column 319.
  bool FitsFrom(int start_x = 0) const { return start_x + glyph_extent <= kLastColumn; }
};

TextMeasure MeasureText(const FontMetrics& font, std::string_view text);

}  // namespace fontmetrics
