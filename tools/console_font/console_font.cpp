// SPDX-License-Identifier: MIT
// Converts an 8x16 PSF console font (plain or gzip-compressed, version 1 or
// 2, with its Unicode table) into the text mode's glyph table in code page
// 437 order: console_font FONT.psf[.gz] OUT.inc
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text_font.h"

namespace {

struct PsfFont {
  std::vector<std::array<std::uint8_t, 16>> glyphs;
  std::map<char32_t, std::size_t> glyph_of;  // Unicode character -> glyph
};

std::vector<std::uint8_t> ReadCompressedOrPlain(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk;
  int n;
  while ((n = gzread(f, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  gzclose(f);
  if (n < 0) throw std::runtime_error("cannot read " + path);
  return bytes;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<std::uint32_t>(b[at + 3])
                                                                                    << 24;
}

// Reads one UTF-8 character of a version 2 Unicode table.
char32_t NextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at) {
  const std::uint8_t lead = b[at++];
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
  for (; extra > 0 && at < b.size(); --extra) c = c << 6 | static_cast<char32_t>(b[at++] & 0x3F);
  return c;
}

void ReadGlyphs(PsfFont& font, const std::vector<std::uint8_t>& b, std::size_t start, std::size_t count,
                std::size_t glyph_bytes) {
  if (start + count * glyph_bytes > b.size()) throw std::runtime_error("font file is truncated");
  font.glyphs.resize(count);
  for (std::size_t g = 0; g < count; ++g)
    for (std::size_t row = 0; row < 16; ++row) font.glyphs[g][row] = b[start + g * glyph_bytes + row];
}

// Only the first character of each glyph's entries counts; sequences (after
// the sequence marker) name combined characters and are skipped.
PsfFont ParsePsf(const std::vector<std::uint8_t>& b) {
  PsfFont font;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    if (b[3] != 16) throw std::runtime_error("the font is not 16 pixels high");
    const std::size_t count = (b[2] & 1) ? 512 : 256;
    ReadGlyphs(font, b, 4, count, 16);
    if (!(b[2] & 6)) throw std::runtime_error("the font has no Unicode table");
    std::size_t at = 4 + count * 16;
    for (std::size_t g = 0; g < count && at + 1 < b.size(); ++g) {
      bool in_sequence = false;
      for (; at + 1 < b.size(); at += 2) {
        const auto c = static_cast<char32_t>(b[at] | b[at + 1] << 8);
        if (c == 0xFFFF) break;
        if (c == 0xFFFE) in_sequence = true;
        else if (!in_sequence) font.glyph_of.emplace(c, g);
      }
      at += 2;
    }
    return font;
  }
  if (b.size() >= 32 && Le32(b, 0) == 0x864AB572) {
    const std::uint32_t header = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16);
    const std::uint32_t glyph_bytes = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
    if (width != 8 || height != 16) throw std::runtime_error("the font is not 8x16");
    ReadGlyphs(font, b, header, count, glyph_bytes);
    if (!(flags & 1)) throw std::runtime_error("the font has no Unicode table");
    std::size_t at = header + static_cast<std::size_t>(count) * glyph_bytes;
    for (std::size_t g = 0; g < count && at < b.size(); ++g) {
      bool in_sequence = false;
      while (at < b.size() && b[at] != 0xFF) {
        if (b[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        const char32_t c = NextUtf8(b, at);
        if (!in_sequence) font.glyph_of.emplace(c, g);
      }
      ++at;
    }
    return font;
  }
  throw std::runtime_error("not a PSF console font");
}

// Characters the font lacks are drawn as its replacement glyph; the table
// names them in a comment, so a build that works prints nothing.
void WriteTable(const PsfFont& font, const std::string& path) {
  const auto replacement = font.glyph_of.find(0xFFFD);
  std::string rows, substituted;
  for (std::size_t ch = 0; ch < 256; ++ch) {
    const char32_t wanted = pc::kCodePage437[ch];
    pc::Glyph glyph{};
    const auto it = font.glyph_of.find(wanted);
    if (wanted == 0) {
      // Character 0 is blank on the VGA.
    } else if (it != font.glyph_of.end()) {
      glyph = font.glyphs[it->second];
    } else if (ch >= 0x20 && ch < 0x7F) {
      throw std::runtime_error("the font has no glyph for '" + std::string(1, static_cast<char>(ch)) + "'");
    } else {
      if (replacement != font.glyph_of.end()) glyph = font.glyphs[replacement->second];
      char name[16];
      std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(wanted));
      substituted += name;
    }
    rows += "    {{";
    for (std::size_t row = 0; row < 16; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", glyph[row]);
      rows += std::string(hex) + (row + 1 < 16 ? ", " : "");
    }
    rows += "}},\n";
  }
  std::ofstream out(path);
  out << "// Generated by tools/console_font from a PSF console font. Do not edit.\n";
  if (!substituted.empty()) out << "// Not in the font, drawn as its replacement glyph:" << substituted << "\n";
  out << "constexpr Glyph kConsoleFont[256] = {\n" << rows << "};\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: console_font FONT.psf[.gz] OUT.inc\n";
    return 2;
  }
  try {
    WriteTable(ParsePsf(ReadCompressedOrPlain(argv[1])), argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "console_font: " << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
