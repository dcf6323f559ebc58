#include "tools/pictures/canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace art {
namespace {

struct FontFile {
  const char* path;
  const char* package;  // the Debian package that installs it
};

FontFile FileOf(Font font) {
  constexpr const char* kUrw = "fonts-urw-base35";
  constexpr const char* kDejaVu = "fonts-dejavu-core";
  switch (font) {
    case Font::Script: return {"/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf", kUrw};
    case Font::Serif: return {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", kUrw};
    case Font::SerifBold: return {"/usr/share/fonts/opentype/urw-base35/C059-Bold.otf", kUrw};
    case Font::Bookman: return {"/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf", kUrw};
    case Font::SansBold: return {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", kDejaVu};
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

}  // namespace

Colour Hex(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Colour Mix(Colour from, Colour to, double t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
          from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

PixelBox ToPixels(double x0, double y0, double x1, double y1) {
  return {static_cast<int>(std::floor(x0 * kPixelsPerUnit)), static_cast<int>(std::floor(y0)),
          static_cast<int>(std::ceil(x1 * kPixelsPerUnit)) - 1, static_cast<int>(std::ceil(y1)) - 1};
}

Canvas::Canvas()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight)),
      cr_(cairo_create(surface_)) {
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_paint(cr_);
  cairo_scale(cr_, kPixelsPerUnit, 1.0);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<std::uint8_t> Canvas::Pixels() const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < kWidth; ++x) {
      rgb.push_back(static_cast<std::uint8_t>(row[x] >> 16));
      rgb.push_back(static_cast<std::uint8_t>(row[x] >> 8));
      rgb.push_back(static_cast<std::uint8_t>(row[x]));
    }
  }
  return rgb;
}

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

cairo_pattern_t* VerticalGradient(double y0, double y1, std::initializer_list<Colour> stops) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
  const double last = std::max<double>(1.0, static_cast<double>(stops.size()) - 1.0);
  double i = 0;
  for (const Colour& c : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, i / last, c.r, c.g, c.b, c.a);
    i += 1;
  }
  return pattern;
}

void FillWithGradient(cairo_t* cr, double y0, double y1, std::initializer_list<Colour> stops) {
  cairo_pattern_t* pattern = VerticalGradient(y0, y1, stops);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

void SelectFont(cairo_t* cr, Font font, double size) {
  cairo_set_font_face(cr, Face(font));
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // Small letters snap to the pixel grid to stay readable; large ones keep
  // their true shapes.
  cairo_font_options_set_hint_style(options, size < 16 ? CAIRO_HINT_STYLE_MEDIUM : CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, size < 16 ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

double TextWidth(cairo_t* cr, Font font, double size, std::string_view text) {
  SelectFont(cr, font, size);
  const std::string s(text);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  return extents.x_advance;
}

PixelBox DrawText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double y,
                  Align align) {
  const std::string s(text);
  SelectFont(cr, style.font, style.size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  if (align == Align::Centre) x -= extents.x_advance / 2;
  if (align == Align::Right) x -= extents.x_advance;
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  auto path = [&](double dx, double dy) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + dx, y + dy);
    cairo_text_path(cr, s.c_str());
  };
  if (style.glow_radius > 0) {
    // A glow is the outline stroked wider and fainter, ring by ring.
    constexpr int kRings = 6;
    for (int ring = kRings; ring >= 1; --ring) {
      path(0, 0);
      cairo_set_line_width(cr, 2 * style.glow_radius * ring / kRings + style.outline_width * 2);
      Colour c = style.glow;
      c.a = style.glow.a / kRings;
      SetColour(cr, c);
      cairo_stroke(cr);
    }
  }
  if (style.shadow.a > 0) {
    path(style.shadow_dx, style.shadow_dy);
    SetColour(cr, style.shadow);
    if (style.outline_width > 0) {
      cairo_set_line_width(cr, style.outline_width * 2);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
  if (style.outline_width > 0) {
    path(0, 0);
    cairo_set_line_width(cr, style.outline_width * 2);
    SetColour(cr, style.outline);
    cairo_stroke(cr);
  }
  path(0, 0);
  const double top = y + extents.y_bearing;
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, top, 0, top + extents.height);
  const double last = std::max<double>(1.0, static_cast<double>(style.fill.size()) - 1.0);
  for (std::size_t i = 0; i < style.fill.size(); ++i) {
    const Colour& c = style.fill[i];
    cairo_pattern_add_color_stop_rgba(fill, static_cast<double>(i) / last, c.r, c.g, c.b, c.a);
  }
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  cairo_restore(cr);
  const double pad = style.outline_width;
  return ToPixels(x + extents.x_bearing - pad, top - pad,
                  x + extents.x_bearing + extents.width + pad, top + extents.height + pad);
}

}  // namespace art
