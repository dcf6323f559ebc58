// SPDX-License-Identifier: MIT
// A font sheet's records parsed and checked, and text measured with them.
#include "tools/font_sheet/font_metrics.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fontmetrics {

// Turns the bytes of a font sheet into glyph sizes and measures text with them. LoadSheetFile
// checks the memory-image header and hands the data after it to ParseSheet, which keeps each
// record's W and H and steps over its pixels. MeasureText then looks up each character in the
// result, so the sizes must stay in code order without gaps.
FontMetrics ParseSheet(std::span<const std::uint8_t> sheet) {
  if (sheet.empty()) throw std::runtime_error("the font sheet is empty");
  FontMetrics font;
  font.last_code = sheet[0];
  if (font.last_code < kFirstCode) {
    throw std::runtime_error("the font sheet names no glyph (last code " + std::to_string(font.last_code) + ")");
  }
  std::size_t position = 1;
  for (int code = kFirstCode; code <= font.last_code; ++code) {
    if (position + 2 > sheet.size()) {
      throw std::runtime_error("the font sheet ends before the record of code " + std::to_string(code));
    }
    // A sheet that starts 33, 2, 3 has one record: its 6 pixel bytes move position from 1 to 9.
    // Bytes after the last record are ignored.
    const GlyphSize glyph{sheet[position], sheet[position + 1]};
    position += 2 + static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
    if (position > sheet.size()) {
      throw std::runtime_error("the pixels of code " + std::to_string(code) + " run past the end of the font sheet");
    }
    font.glyphs.push_back(glyph);
  }
  return font;
}

FontMetrics LoadSheetFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot open the font file");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  constexpr std::size_t kHeader = 7;
  if (bytes.size() < kHeader) {
    throw std::runtime_error(file.string() + ": shorter than a memory-image header");
  }
  // The length is little-endian: 0x42, 0x9C gives 0x9C42 = 40002, the largest sheet accepted.
  const std::size_t length = bytes[5] | (bytes[6] << 8);
  if (length > kMaxSheetBytes) {
    throw std::runtime_error(file.string() + ": a sheet of " + std::to_string(length) +
                             " bytes does not fit the font table of " + std::to_string(kMaxSheetBytes));
  }
  if (bytes.size() < kHeader + length) {
    throw std::runtime_error(file.string() + ": holds fewer data bytes than its header says");
  }
  try {
    return ParseSheet(std::span(bytes).subspan(kHeader, length));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

TextMeasure MeasureText(const FontMetrics& font, std::string_view text) {
  TextMeasure m;
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code == ' ') {
      m.width += kBlankAdvance;
    } else if (font.HasGlyph(code)) {
      m.width += font.glyphs[code - kFirstCode].width + kGlyphGap;
      // Only a glyph moves the extent. For an 8-pixel-wide glyph followed by a blank, width ends
      // at 14 while glyph_extent stays 9.
      m.glyph_extent = m.width;
    } else if (m.missing.find(ch) == std::string::npos) {
      m.missing += ch;
    }
  }
  return m;
}

}  // namespace fontmetrics
