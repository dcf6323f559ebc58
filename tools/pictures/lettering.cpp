// SPDX-License-Identifier: MIT
// Lettering: type set by Cairo in one bit, then filled, outlined and shadowed.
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
    case Font::SerifItalic: return {"/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf", kLiberation};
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

bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }

// The 8-connected parts of a mask of w x h, each as its pixels' indices;
// parts under `least` pixels are specks that do not count.
std::vector<std::vector<int>> Parts(const std::vector<bool>& mask, int w, int h, std::size_t least = 1) {
  std::vector<std::vector<int>> parts;
  std::vector<bool> seen(mask.size());
  for (int start = 0; start < w * h; ++start) {
    if (!mask[static_cast<std::size_t>(start)] || seen[static_cast<std::size_t>(start)]) continue;
    std::vector<int> part = {start};
    seen[static_cast<std::size_t>(start)] = true;
    for (std::size_t next = 0; next < part.size(); ++next) {
      const int x = part[next] % w, y = part[next] / w;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const auto n = static_cast<std::size_t>(ny * w + nx);
          if (mask[n] && !seen[n]) seen[n] = true, part.push_back(ny * w + nx);
        }
    }
    if (part.size() >= least) parts.push_back(std::move(part));
  }
  return parts;
}

// A surface in pixels with the face set: glyphs are made 1.2 times wider
// than high to make up for the screen's tall pixels, and small sizes snap to
// the grid by the font's own hints.
struct TypeSetter {
  static constexpr int kFine = 8;  // the outline is also drawn this much larger, to see its true strokes
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_surface_t* fine_surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth* kFine, kHeight* kFine);
  cairo_t* cr = cairo_create(surface);
  cairo_t* fine = cairo_create(fine_surface);
  TypeSetter(Font font, double size) {
    const bool small = size < 20;
    for (cairo_t* c : {cr, fine}) {
      cairo_set_font_face(c, Face(font));
      const double scale = c == fine ? kFine : 1;
      cairo_matrix_t matrix;
      cairo_matrix_init_scale(&matrix, size * kPixelsPerUnit * scale, size * scale);
      cairo_set_font_matrix(c, &matrix);
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      cairo_font_options_set_hint_style(options, small && c == cr ? CAIRO_HINT_STYLE_FULL : CAIRO_HINT_STYLE_NONE);
      cairo_font_options_set_hint_metrics(options, small ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
      cairo_set_font_options(c, options);
      cairo_font_options_destroy(options);
    }
  }
  ~TypeSetter() {
    cairo_destroy(cr);
    cairo_destroy(fine);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(fine_surface);
  }
  TypeSetter(const TypeSetter&) = delete;
  TypeSetter& operator=(const TypeSetter&) = delete;
  double Advance(const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
  }

  // The coverage 0..255 of one glyph drawn at (x, y) on the surface of `c`.
  static const unsigned char* Cover(cairo_t* c, cairo_surface_t* s, cairo_glyph_t glyph) {
    cairo_save(c);
    cairo_set_operator(c, CAIRO_OPERATOR_CLEAR);
    cairo_paint(c);
    cairo_restore(c);
    cairo_set_source_rgba(c, 0, 0, 0, 1);
    cairo_show_glyphs(c, &glyph, 1);
    cairo_surface_flush(s);
    return cairo_image_surface_get_data(s);
  }

  // One glyph's pixels: those it covers at least half, and where that breaks
  // a stroke that the outline drawn large keeps whole, the most covered
  // pixels that join the pieces again.
  std::vector<bool> GlyphInk(cairo_glyph_t glyph) {
    std::vector<bool> ink(kPixels);
    cairo_text_extents_t e;
    cairo_glyph_extents(cr, &glyph, 1, &e);
    const int x0 = std::max(0, static_cast<int>(std::floor(glyph.x + e.x_bearing)) - 2);
    const int y0 = std::max(0, static_cast<int>(std::floor(glyph.y + e.y_bearing)) - 2);
    const int x1 = std::min(kWidth, static_cast<int>(std::ceil(glyph.x + e.x_bearing + e.width)) + 2);
    const int y1 = std::min(kHeight, static_cast<int>(std::ceil(glyph.y + e.y_bearing + e.height)) + 2);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return ink;
    const unsigned char* data = Cover(fine, fine_surface, {glyph.index, glyph.x * kFine, glyph.y * kFine});
    const int fine_stride = cairo_image_surface_get_stride(fine_surface);
    std::vector<bool> fine_ink(static_cast<std::size_t>(w * h) * kFine * kFine);
    for (int y = 0; y < h * kFine; ++y)
      for (int x = 0; x < w * kFine; ++x)
        fine_ink[static_cast<std::size_t>(y * w * kFine + x)] =
            data[(y0 * kFine + y) * fine_stride + x0 * kFine + x] >= 128;
    // A part of the large outline smaller than a quarter of a pixel is no stroke.
    const std::size_t strokes = Parts(fine_ink, w * kFine, h * kFine, kFine * kFine / 4).size();
    data = Cover(cr, surface, glyph);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> cover(static_cast<std::size_t>(w * h));
    std::vector<bool> local(cover.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int c = data[(y0 + y) * stride + x0 + x];
        cover[static_cast<std::size_t>(y * w + x)] = c, local[static_cast<std::size_t>(y * w + x)] = c >= 128;
      }
    for (std::vector<std::vector<int>> parts = Parts(local, w, h); parts.size() > strokes; parts = Parts(local, w, h)) {
      // Grow the smallest piece by its most covered neighbour until it meets another.
      const auto smallest = std::min_element(parts.begin(), parts.end(),
                                             [](const auto& a, const auto& b) { return a.size() < b.size(); });
      int best = -1;
      for (int i : *smallest)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = i % w + dx, y = i / w + dy;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const auto n = static_cast<std::size_t>(y * w + x);
            if (local[n] || cover[n] == 0) continue;
            if (best < 0 || cover[n] > cover[static_cast<std::size_t>(best)]) best = y * w + x;
          }
      if (best < 0) break;  // nothing of the outline left to join it by
      local[static_cast<std::size_t>(best)] = true;
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ink[static_cast<std::size_t>((y0 + y) * kWidth + x0 + x)] = local[static_cast<std::size_t>(y * w + x)];
    return ink;
  }

  // The letters' pixels of a line whose pen starts at (x, y), one mask per glyph.
  std::vector<std::vector<bool>> Ink(const std::string& text, double x, int y) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), std::round(x), y, text.c_str(), -1, &glyphs, &count,
                                     nullptr, nullptr, nullptr);
    std::vector<std::vector<bool>> inks;
    for (int g = 0; g < count; ++g) inks.push_back(GlyphInk(glyphs[g]));
    cairo_glyph_free(glyphs);
    return inks;
  }
};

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
    const int band = std::min(bands - 1, (y - letters.y0) * bands / height);
    Colour c = style.bands[static_cast<std::size_t>(band)];
    if (style.under && !Set(ink, x, y + 1)) c = *style.under;
    if (style.edge && !Set(ink, x, y - 1)) c = *style.edge;
    canvas.LetterPixel(x, y, c);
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
  const std::vector<std::vector<bool>> inks = setter.Ink(text, left, y);
  std::vector<bool> line(kPixels);
  for (std::size_t g = 0; g < inks.size(); ++g) {
    Extent extent;
    for (int i = 0; i < kPixels; ++i)
      if (inks[g][static_cast<std::size_t>(i)])
        line[static_cast<std::size_t>(i)] = true, extent.Add(i % kWidth, i / kWidth);
    if (extent.x1 < 0) continue;  // a blank
    GlyphInk glyph{text[g], style.size, FileOf(style.font).path, {extent.x0, extent.y0, extent.x1, extent.y1}, {}};
    for (int gy = extent.y0; gy <= extent.y1; ++gy)
      for (int gx = extent.x0; gx <= extent.x1; ++gx)
        glyph.ink.push_back(inks[g][static_cast<std::size_t>(gy * kWidth + gx)]);
    canvas.AddGlyph(std::move(glyph));
  }
  const PixelBox box = Paint(canvas, style, line);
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
