#include "tools/pictures/lettering.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/text_font.h"

namespace art {
namespace {

struct FontFile {
  const char* path;
  const char* package;  // the Debian package that installs it
};

FontFile FileOf(Font font) {
  constexpr const char* kLiberation = "fonts-liberation";
  switch (font) {
    case Font::Script: return {"/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf", "fonts-urw-base35"};
    case Font::Serif: return {"/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf", kLiberation};
    case Font::SerifItalic:
      return {"/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf", kLiberation};
    case Font::Sans: return {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", kLiberation};
  }
  return {"", ""};
}

// Faces live as long as the tool: it draws a handful of pictures and ends.
cairo_font_face_t* Face(Font font) {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
    return lib;
  }();
  static std::map<Font, cairo_font_face_t*> faces;
  if (auto it = faces.find(font); it != faces.end()) return it->second;
  FT_Face ft_face = nullptr;
  const FontFile file = FileOf(font);
  if (FT_New_Face(library, file.path, 0, &ft_face) != 0)
    throw std::runtime_error(std::string("cannot open font ") + file.path + " (package " + file.package + ")");
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft_face, 0);
  faces[font] = face;
  return face;
}

// A surface in pixels with the face set: glyphs are made 1.2 times wider
// than high to make up for the screen's tall pixels, drawn in one bit, and
// small sizes snap to the grid by the font's own hints.
struct TypeSetter {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  TypeSetter(Font font, double size) {
    cairo_set_font_face(cr, Face(font));
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, size * kPixelsPerUnit, size);
    cairo_set_font_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    const bool small = size < 20;
    cairo_font_options_set_hint_style(options, small ? CAIRO_HINT_STYLE_FULL : CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, small ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
  }
  ~TypeSetter() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  TypeSetter(const TypeSetter&) = delete;
  TypeSetter& operator=(const TypeSetter&) = delete;
  double Advance(const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
  }
  // The letters' pixels, one flag each.
  std::vector<bool> Ink(const std::string& text, double x, int y) {
    cairo_move_to(cr, std::round(x), y);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_show_text(cr, text.c_str());
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<bool> ink(kPixels);
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) ink[py * kWidth + px] = data[py * stride + px] >= 128;
    return ink;
  }
};

bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }

bool Set(const std::vector<bool>& mask, int x, int y) { return Inside(x, y) && mask[y * kWidth + x]; }

// The pixels next to the letters, diagonals included.
std::vector<bool> Rim(const std::vector<bool>& ink) {
  std::vector<bool> rim(kPixels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (ink[y * kWidth + x]) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (Set(ink, x + dx, y + dy)) rim[y * kWidth + x] = true;
    }
  return rim;
}

struct Extent {
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  void Add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
};

// Paints the shape, outline and shadow of `ink` in the style's colours and
// returns the box they cover.
PixelBox Paint(Canvas& canvas, const TextStyle& style, const std::vector<bool>& ink) {
  Extent letters;
  for (int i = 0; i < kPixels; ++i)
    if (ink[i]) letters.Add(i % kWidth, i / kWidth);
  if (letters.x1 < 0) throw std::runtime_error("lettering with no ink");
  std::vector<bool> body = ink;
  const std::vector<bool> rim = Rim(ink);
  if (style.outline)
    for (int i = 0; i < kPixels; ++i) body[i] = body[i] || rim[i];
  Extent all;
  if (style.shadow)
    for (int i = 0; i < kPixels; ++i) {
      const int x = i % kWidth + style.shadow_dx, y = i / kWidth + style.shadow_dy;
      if (!body[i] || !Inside(x, y) || body[y * kWidth + x]) continue;
      canvas.LetterPixel(x, y, *style.shadow);
      all.Add(x, y);
    }
  const int height = letters.y1 - letters.y0 + 1;
  const int bands = static_cast<int>(style.bands.size());
  for (int i = 0; i < kPixels; ++i) {
    if (!body[i]) continue;
    const int x = i % kWidth, y = i / kWidth;
    all.Add(x, y);
    if (!ink[i]) {
      canvas.LetterPixel(x, y, *style.outline);
      continue;
    }
    const bool top_edge = !Set(ink, x, y - 1);
    const int band = std::min(bands - 1, (y - letters.y0) * bands / height);
    canvas.LetterPixel(x, y, style.edge && top_edge ? *style.edge : style.bands[static_cast<std::size_t>(band)]);
  }
  return {all.x0, all.y0, all.x1, all.y1};
}

}  // namespace

double TextWidth(Font font, double size, const std::string& text) {
  TypeSetter setter(font, size);
  return setter.Advance(text) / kPixelsPerUnit;
}

PixelBox Letter(Canvas& canvas, const TextStyle& style, const std::string& text, double x, int y, Align align,
                const std::string& kind, int number) {
  TypeSetter setter(style.font, style.size);
  double left = x * kPixelsPerUnit;
  if (align == Align::Centre) left -= setter.Advance(text) / 2;
  if (align == Align::Right) left -= setter.Advance(text);
  const PixelBox box = Paint(canvas, style, setter.Ink(text, left, y));
  canvas.AddText(kind, number, text, box);
  return box;
}

PixelBox ConsoleLetter(Canvas& canvas, const std::string& text, int x, int y, Colour ink, Colour shadow,
                       const std::string& kind, int number) {
  std::vector<bool> mask(kPixels);
  for (std::size_t c = 0; c < text.size(); ++c) {
    const pc::Glyph& glyph = pc::TextGlyph(static_cast<std::uint8_t>(text[c]));
    for (int row = 0; row < pc::kGlyphHeight; ++row)
      for (int col = 0; col < pc::kGlyphWidth; ++col) {
        const int px = x + static_cast<int>(c) * pc::kGlyphWidth + col, py = y + row;
        if ((glyph[static_cast<std::size_t>(row)] >> (7 - col) & 1) && Inside(px, py)) mask[py * kWidth + px] = true;
      }
  }
  TextStyle style{Font::Sans, pc::kGlyphHeight, {ink}};
  style.shadow = shadow;
  const PixelBox box = Paint(canvas, style, mask);
  canvas.AddText(kind, number, text, box);
  return box;
}

}  // namespace art
