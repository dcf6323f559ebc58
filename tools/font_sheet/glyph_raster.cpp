// SPDX-License-Identifier: MIT
// FreeType's 1-bit glyphs placed on one ascent line and packed as a sheet.
#include "tools/font_sheet/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "tools/font_sheet/font_metrics.h"

namespace fontsheet {
namespace {

// Draws the codes 33 to 126 with FreeType and packs them as a font sheet. RenderGlyphs copies each
// bitmap out of FreeType, so the later steps work on plain data. BuildSheet takes those bitmaps,
// finds their common ascent, has PlaceGlyph compute each record's box and writes the pixels column
// by column. MemoryImage finally puts the 7-byte header in front.
struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Turns a FreeType error code into an exception, so a failed call in RenderGlyphs leaves through
// the unique_ptr owners and releases what was opened.
void Check(FT_Error error, const std::string& what) {
  if (error != 0) throw std::runtime_error(what + " (FreeType error " + std::to_string(error) + ")");
}

// Copies the glyph out of the slot, which FreeType reuses: the next FT_Load_Char overwrites its
// bitmap.
GlyphBitmap Capture(FT_GlyphSlot slot, int code) {
  GlyphBitmap g;
  g.code = code;
  // FreeType advances are in 1/64 pixel. Adding 32 before the shift rounds to the nearest pixel:
  // 600 (9.375 pixels) gives 632 >> 6 = 9.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(slot->bitmap.width);
  g.rows = static_cast<int>(slot->bitmap.rows);
  g.ink.resize(static_cast<std::size_t>(g.width * g.rows));
  for (int y = 0; y < g.rows; ++y) {
    // Rows lie pitch bytes apart, which can be more than the width needs, so the row start must
    // come from pitch.
    const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
    for (int x = 0; x < g.width; ++x) {
      // Eight pixels share a byte, leftmost in the highest bit: x = 10 is read from byte 1,
      // shifted right by 5.
      g.ink[static_cast<std::size_t>(y * g.width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  }
  return g;
}

}  // namespace

std::filesystem::path DefaultFontFile() { return "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"; }

std::vector<GlyphBitmap> RenderGlyphs(const std::filesystem::path& font_file) {
  FT_Library raw_library = nullptr;
  Check(FT_Init_FreeType(&raw_library), "cannot start FreeType");
  const std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(raw_library);
  // The classic interpreter runs the font's own hints in full, which gives
  // the crispest 1-bit strokes.
  FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(library.get(), "truetype", "interpreter-version", &interpreter);

  FT_Face raw_face = nullptr;
  Check(FT_New_Face(library.get(), font_file.c_str(), 0, &raw_face), font_file.string() + ": cannot open the font");
  // Declared after the library so that it is destroyed first. FT_Done_FreeType also frees the
  // faces still open, and a face released after it would be freed twice.
  const std::unique_ptr<FT_FaceRec_, FaceDeleter> face(raw_face);
  // A width of 0 tells FreeType to use the height for both directions.
  Check(FT_Set_Pixel_Sizes(face.get(), 0, kPixelsPerEm), font_file.string() + ": cannot scale");

  std::vector<GlyphBitmap> glyphs;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    // Index 0 is the font's missing-glyph shape. FT_Load_Char would draw it without an error, so
    // the absence has to be caught here.
    if (FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code)) == 0) {
      throw std::runtime_error(font_file.string() + ": no glyph for code " + std::to_string(code));
    }
    Check(FT_Load_Char(face.get(), static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO),
          font_file.string() + ": cannot draw code " + std::to_string(code));
    glyphs.push_back(Capture(face->glyph, code));
  }
  return glyphs;
}

// Takes the highest ink top of all glyphs. Glyphs without rows are passed over because they have
// no ink to align, and the result is never below 0.
int CommonAscent(const std::vector<GlyphBitmap>& glyphs) {
  int ascent = 0;
  for (const GlyphBitmap& g : glyphs) {
    if (g.rows > 0) ascent = std::max(ascent, g.top);
  }
  return ascent;
}

// With advance 10, left 1 and ink 8 wide, the box is 9 wide with the ink at column 1, and
// DrawText's gap restores the advance of 10. With left -1 the box starts at -1 instead, so the ink
// lands at column 0 and nothing is cut off. For an ascent of 14, a glyph with top 2 and 3 rows
// starts at row 13 and gets height 16: the box ends at its last ink row.
Placement PlaceGlyph(const GlyphBitmap& glyph, int ascent) {
  const int box_left = std::min(0, glyph.left);
  const int box_right = std::max(glyph.advance - fontmetrics::kGlyphGap, glyph.left + glyph.width);
  Placement p;
  p.column = glyph.left - box_left;
  p.width = std::max(1, box_right - box_left);
  p.row = kBlankRowsAbove + (glyph.rows > 0 ? ascent - glyph.top : 0);
  p.height = std::max(1, p.row + glyph.rows);
  return p;
}

// The records carry no codes, so a glyph's position alone tells its code. The input must therefore
// be consecutive from kFirstCode, as RenderGlyphs returns it; 94 glyphs give a first byte of 126.
std::vector<std::uint8_t> BuildSheet(const std::vector<GlyphBitmap>& glyphs) {
  const int ascent = CommonAscent(glyphs);
  std::vector<std::uint8_t> sheet{static_cast<std::uint8_t>(kFirstCode + glyphs.size() - 1)};
  for (const GlyphBitmap& g : glyphs) {
    const Placement p = PlaceGlyph(g, ascent);
    // W has to fit in one byte, and H may not exceed the blank row plus the 18 rows of a line, 19
    // in all.
    if (p.width > 255 || p.height > kBlankRowsAbove + kLineHeight) {
      throw std::runtime_error("code " + std::to_string(g.code) + " needs a " + std::to_string(p.width) + "x" +
                               std::to_string(p.height) + " box, more than a text line holds");
    }
    sheet.push_back(static_cast<std::uint8_t>(p.width));
    sheet.push_back(static_cast<std::uint8_t>(p.height));
    for (int x = 0; x < p.width; ++x) {
      for (int y = 0; y < p.height; ++y) {
        const int gx = x - p.column;
        const int gy = y - p.row;
        // The range tests must come before Ink, which indexes the bitmap without checking. Box
        // pixels outside the bitmap become background.
        const bool ink = gx >= 0 && gx < g.width && gy >= 0 && gy < g.rows && g.Ink(gx, gy);
        sheet.push_back(ink ? kInk : kBackground);
      }
    }
  }
  if (sheet.size() > fontmetrics::kMaxSheetBytes) {
    throw std::runtime_error("the font sheet takes " + std::to_string(sheet.size()) + " bytes, more than the " +
                             std::to_string(fontmetrics::kMaxSheetBytes) + " of the font table");
  }
  return sheet;
}

// The length field has 16 bits. BuildSheet's limit of 40002 bytes keeps the size within it; a
// longer sheet would have its length cut off.
std::vector<std::uint8_t> MemoryImage(const std::vector<std::uint8_t>& sheet) {
  const auto length = static_cast<std::uint16_t>(sheet.size());
  // Segment and offset name where the image was saved from; the demo's
  // loader ignores them.
  std::vector<std::uint8_t> image(7 + sheet.size());
  image[0] = 0xFD;
  image[5] = static_cast<std::uint8_t>(length & 0xFF);
  image[6] = static_cast<std::uint8_t>(length >> 8);
  std::copy(sheet.begin(), sheet.end(), image.begin() + 7);
  return image;
}

}  // namespace fontsheet
