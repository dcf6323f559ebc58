#include "tools/pictures/scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// A radial gradient from the centre out, stops evenly spread.
void FillRadial(cairo_t* cr, double cx, double cy, double r0, double fx, double fy, double r1,
                std::initializer_list<Colour> stops) {
  cairo_pattern_t* pattern = cairo_pattern_create_radial(fx, fy, r0, cx, cy, r1);
  const double last = std::max<double>(1.0, static_cast<double>(stops.size()) - 1.0);
  double i = 0;
  for (const Colour& c : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, i / last, c.r, c.g, c.b, c.a);
    i += 1;
  }
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

// Pixel-exact drawing for details of one or two pixels.
void DevicePixel(cairo_t* cr, int px, int py, Colour c) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, px, py, 1, 1);
  SetColour(cr, c);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A smooth curve through the points (Catmull-Rom as Bezier segments).
void SmoothThrough(cairo_t* cr, const std::vector<std::array<double, 2>>& p) {
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const auto& p0 = p[i == 0 ? 0 : i - 1];
    const auto& p1 = p[i];
    const auto& p2 = p[i + 1];
    const auto& p3 = p[std::min(i + 2, p.size() - 1)];
    cairo_curve_to(cr, p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6,
                   p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6, p2[0], p2[1]);
  }
}

const std::array<Colour, 5> kLightColours = {Hex(0xFF3030), Hex(0xFFD040), Hex(0x40A0FF),
                                             Hex(0xFF60E0), Hex(0x60FF80)};

}  // namespace

double Random::Next() {
  state_ = state_ * 1664525u + 1013904223u;
  return (state_ >> 8) / 16777216.0;
}

void FillRect(cairo_t* cr, double x, double y, double w, double h, Colour c) {
  cairo_rectangle(cr, x, y, w, h);
  SetColour(cr, c);
  cairo_fill(cr);
}

void GradientRect(cairo_t* cr, double x, double y, double w, double h,
                  std::initializer_list<Colour> top_to_bottom) {
  cairo_rectangle(cr, x, y, w, h);
  FillWithGradient(cr, y, y + h, top_to_bottom);
}

void Vignette(cairo_t* cr, double strength) {
  cairo_save(cr);
  cairo_translate(cr, kCentreX, kHeight / 2.0);
  cairo_scale(cr, kUnitsWide / kHeight, 1.0);
  cairo_rectangle(cr, -kHeight, -kHeight, 2 * kHeight, 2 * kHeight);
  FillRadial(cr, 0, 0, kHeight * 0.35, 0, 0, kHeight * 0.75,
             {Hex(0, 0), Hex(0, strength * 0.5), Hex(0, strength)});
  cairo_restore(cr);
}

void Glow(cairo_t* cr, double x, double y, double radius, Colour c) {
  Circle(cr, x, y, radius);
  Colour mid = c;
  mid.a = c.a * 0.35;
  Colour none = c;
  none.a = 0;
  FillRadial(cr, x, y, 0, x, y, radius, {c, mid, none});
}

void Stars(cairo_t* cr, Random& random, int count, double bottom, double brightness) {
  for (int i = 0; i < count; ++i) {
    const double x = random.Between(0, kWidth);
    const double y = random.Between(0, bottom);
    const double fade = 1.0 - 0.6 * y / bottom;
    const double level = random.Between(0.25, 1.0) * fade * brightness;
    const Colour tint = Mix(Hex(0xFFFFFF), random.Next() < 0.5 ? Hex(0xA8C0FF) : Hex(0xFFE8B0), random.Next() * 0.6);
    Colour c = tint;
    c.a = level;
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    DevicePixel(cr, px, py, c);
    if (level > 0.8 * brightness) {  // the brightest few get a faint cross
      c.a = level * 0.35;
      DevicePixel(cr, px - 1, py, c);
      DevicePixel(cr, px + 1, py, c);
      DevicePixel(cr, px, py - 1, c);
      DevicePixel(cr, px, py + 1, c);
    }
  }
}

void Twinkle(cairo_t* cr, double x, double y, double size, Colour c) {
  const int px = static_cast<int>(x * kPixelsPerUnit), py = static_cast<int>(y);
  const int arm = static_cast<int>(size);
  for (int d = 1; d <= arm; ++d) {
    Colour fade = c;
    fade.a = c.a * (1.0 - static_cast<double>(d) / (arm + 1));
    DevicePixel(cr, px - d, py, fade);
    DevicePixel(cr, px + d, py, fade);
    if (d <= arm - arm / 3) {  // pixels are taller than wide: shorter vertical arms
      DevicePixel(cr, px, py - d, fade);
      DevicePixel(cr, px, py + d, fade);
    }
  }
  Colour diagonal = c;
  diagonal.a = c.a * 0.3;
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) DevicePixel(cr, px + dx, py + dy, diagonal);
  DevicePixel(cr, px, py, Hex(0xFFFFFF, c.a));
}

void Moon(cairo_t* cr, double x, double y, double radius) {
  Glow(cr, x, y, radius * 4.0, Hex(0x8090D0, 0.35));
  Glow(cr, x, y, radius * 1.8, Hex(0xC8D0FF, 0.35));
  Circle(cr, x, y, radius);
  FillRadial(cr, x - radius * 0.3, y - radius * 0.3, 0, x, y, radius,
             {Hex(0xFFFDF0), Hex(0xF2EED8), Hex(0xC8C4B0)});
  for (const auto& crater : {std::array<double, 3>{0.3, -0.2, 0.22}, {-0.25, 0.3, 0.17}, {0.1, 0.45, 0.12},
                             {-0.35, -0.3, 0.1}}) {
    Circle(cr, x + crater[0] * radius, y + crater[1] * radius, crater[2] * radius);
    SetColour(cr, Hex(0xA8A490, 0.35));
    cairo_fill(cr);
  }
}

void Snowflakes(cairo_t* cr, Random& random, int count, double top, double bottom, double opacity) {
  for (int i = 0; i < count; ++i) {
    const double x = random.Between(0, kUnitsWide);
    const double y = random.Between(top, bottom);
    const double depth = random.Next();
    const double r = 0.45 + depth * depth * 1.3;
    const double a = opacity * (0.35 + 0.65 * depth);
    Circle(cr, x, y, r);
    FillRadial(cr, x, y, 0, x, y, r, {Hex(0xFFFFFF, a), Hex(0xF0F4FF, a * 0.8), Hex(0xE0E8FF, 0)});
  }
}

void SnowRidge(cairo_t* cr, Random& random, double y, double swell, double bottom, Colour light,
               Colour shade) {
  std::vector<std::array<double, 2>> crest;
  const double phase = random.Between(0, 2 * kPi);
  for (double x = -20; x <= kUnitsWide + 20; x += 22) {
    const double wave = std::sin(x / kUnitsWide * 2.4 * kPi + phase) * swell;
    crest.push_back({x, y + wave + random.Between(-swell, swell) * 0.25});
  }
  cairo_new_path(cr);
  cairo_move_to(cr, crest[0][0], crest[0][1]);
  SmoothThrough(cr, crest);
  cairo_line_to(cr, kUnitsWide + 20, bottom);
  cairo_line_to(cr, -20, bottom);
  cairo_close_path(cr);
  FillWithGradient(cr, y - swell, bottom, {light, shade});
  // Moonlight catches the crest.
  cairo_new_path(cr);
  cairo_move_to(cr, crest[0][0], crest[0][1]);
  SmoothThrough(cr, crest);
  cairo_set_line_width(cr, 0.9);
  SetColour(cr, Hex(0xFFFFFF, 0.55));
  cairo_stroke(cr);
}

void Fir(cairo_t* cr, double x, double base, double height, double width, Colour dark, Colour light,
         double snow) {
  const double trunk = height * 0.08;
  cairo_rectangle(cr, x - width * 0.05, base - trunk * 1.5, width * 0.1, trunk * 1.5);
  SetColour(cr, Mix(Hex(0x2A1808), dark, 0.3));
  cairo_fill(cr);
  constexpr int kTiers = 4;
  const double crown = height - trunk;
  // Snowy firs are drawn from the top down, so each tier's snow cap lies on
  // the skirt above; bare ones from the bottom up, each skirt shading the
  // tier below it.
  const bool top_down = snow > 0;
  for (int step = 0; step < kTiers; ++step) {
    const int tier = top_down ? step : kTiers - 1 - step;
    const double t0 = static_cast<double>(tier) / kTiers;
    const double apex = base - trunk - crown + crown * t0 * 0.72;
    const double foot = base - trunk - crown + crown * (0.36 + 0.64 * (tier + 1.0) / kTiers);
    const double half = width * 0.5 * (0.42 + 0.58 * (tier + 1.0) / kTiers);
    auto tier_path = [&](double dy) {
      cairo_new_path(cr);
      cairo_move_to(cr, x, apex + dy);
      cairo_curve_to(cr, x + half * 0.3, apex + (foot - apex) * 0.4 + dy, x + half * 0.8, foot - 2 + dy,
                     x + half, foot + dy);
      constexpr int kScallops = 5;
      for (int s = kScallops - 1; s >= 0; --s) {
        const double sx = x - half + 2 * half * s / kScallops;
        cairo_curve_to(cr, sx + half * 0.3, foot - 3.0 + dy, sx + half * 0.1, foot - 2.0 + dy, sx, foot + dy);
      }
      cairo_curve_to(cr, x - half * 0.8, foot - 2 + dy, x - half * 0.3, apex + (foot - apex) * 0.4 + dy, x,
                     apex + dy);
      cairo_close_path(cr);
    };
    if (!top_down && tier < kTiers - 1) {
      tier_path(2.5);
      Colour shadow = Mix(dark, Hex(0x000000), 0.5);
      shadow.a = 0.75;
      SetColour(cr, shadow);
      cairo_fill(cr);
    }
    tier_path(0);
    cairo_pattern_t* shading = cairo_pattern_create_linear(x - half, 0, x + half, 0);
    cairo_pattern_add_color_stop_rgb(shading, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(shading, 0.45, Mix(light, dark, 0.5).r, Mix(light, dark, 0.5).g,
                                     Mix(light, dark, 0.5).b);
    cairo_pattern_add_color_stop_rgb(shading, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, shading);
    cairo_fill(cr);
    cairo_pattern_destroy(shading);
    if (snow <= 0) continue;
    // Snow lies on the upper, left-lit side of each tier.
    cairo_new_path(cr);
    const double cap = apex + (foot - apex) * 0.32;
    cairo_move_to(cr, x, apex);
    cairo_curve_to(cr, x + half * 0.15, apex + (cap - apex) * 0.5, x + half * 0.3, cap, x + half * 0.25, cap + 1);
    cairo_curve_to(cr, x, cap - 1.5, x - half * 0.2, cap + 2, x - half * 0.45, cap + 1.5);
    cairo_curve_to(cr, x - half * 0.3, cap, x - half * 0.1, apex + (cap - apex) * 0.4, x, apex);
    SetColour(cr, Hex(0xF0F4FF, snow));
    cairo_fill(cr);
    for (int s = 0; s < 3; ++s) {
      const double sx = x - half * (0.85 - s * 0.3);
      Ellipse(cr, sx, foot - 1.6, half * 0.13, 1.2);
      SetColour(cr, Hex(0xE8F0FF, snow * 0.9));
      cairo_fill(cr);
    }
  }
}

void Star(cairo_t* cr, double x, double y, double radius, Colour inner, Colour outer) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    const double angle = -kPi / 2 + i * kPi / 5;
    const double r = i % 2 == 0 ? radius : radius * 0.45;
    const double px = x + std::cos(angle) * r, py = y + std::sin(angle) * r;
    if (i == 0) cairo_move_to(cr, px, py);
    else cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
  cairo_path_t* shape = cairo_copy_path(cr);
  FillRadial(cr, x, y, 0, x - radius * 0.2, y - radius * 0.3, radius, {inner, outer});
  cairo_append_path(cr, shape);
  cairo_set_line_width(cr, 0.5);
  SetColour(cr, Mix(outer, Hex(0x603000), 0.5));
  cairo_stroke(cr);
  cairo_path_destroy(shape);
}

void ChristmasTree(cairo_t* cr, Random& random, double x, double base, double height, double width) {
  Glow(cr, x, base - height * 0.45, height * 0.75, Hex(0xFFB040, 0.22));
  Fir(cr, x, base, height, width, Hex(0x04200E), Hex(0x2E7A3A), 0.0);
  const double top = base - height;
  // Strings of lights and tinsel sweep across the crown, wider as they fall.
  for (int row = 0; row < 6; ++row) {
    const double t = (row + 1.2) / 7.0;
    const double y = top + height * 0.12 + t * height * 0.74;
    const double half = width * 0.5 * (0.15 + 0.66 * t);
    cairo_new_path(cr);
    cairo_move_to(cr, x - half, y - 3);
    cairo_curve_to(cr, x - half * 0.3, y + 3.5, x + half * 0.3, y + 3.5, x + half, y - 5);
    cairo_set_line_width(cr, 0.8);
    SetColour(cr, Hex(0xF0C050, 0.75));
    cairo_stroke(cr);
    const int lights = 3 + row * 2;
    for (int i = 0; i < lights; ++i) {
      const double u = (i + 0.5) / lights;
      const double lx = x - half + 2 * half * u + random.Between(-1.5, 1.5);
      const double ly = y - 3 + 8 * u * (1 - u) * 1.7 - 2 * u + random.Between(-1.5, 1.5);
      const Colour c = kLightColours[static_cast<std::size_t>(random.Next() * kLightColours.size())];
      Glow(cr, lx, ly, 3.6, Colour{c.r, c.g, c.b, 0.55});
      Circle(cr, lx, ly, 0.75);
      SetColour(cr, Mix(c, Hex(0xFFFFFF), 0.6));
      cairo_fill(cr);
    }
  }
  for (int i = 0; i < 7; ++i) {
    const double t = random.Between(0.25, 0.95);
    const double bx = x + random.Between(-0.5, 0.5) * width * (0.2 + 0.7 * t);
    const double by = top + height * (0.1 + 0.78 * t);
    Bauble(cr, bx, by, 2.2, i % 2 == 0 ? Hex(0xC01828) : Hex(0xD0A030));
  }
  Glow(cr, x, top, 16, Hex(0xFFF0A0, 0.55));
  Star(cr, x, top + 1, 6.5, Hex(0xFFFFD0), Hex(0xF0A818));
}

void Cottage(cairo_t* cr, double x, double base, double width) {
  const double wall = width * 0.55;
  const double left = x - width / 2;
  // Light from the windows falls on the snow in front.
  Ellipse(cr, x, base + 3, width * 0.75, 7);
  FillRadial(cr, x, base + 3, 0, x, base + 3, width * 0.75, {Hex(0xFFC060, 0.35), Hex(0xFFC060, 0)});
  cairo_rectangle(cr, left + width * 0.68, base - wall - width * 0.45, width * 0.12, width * 0.3);
  SetColour(cr, Hex(0x4A2A22));
  cairo_fill(cr);
  cairo_rectangle(cr, left, base - wall, width, wall);
  cairo_pattern_t* boards = cairo_pattern_create_linear(left, 0, left + width, 0);
  cairo_pattern_add_color_stop_rgb(boards, 0, 0.45, 0.24, 0.14);
  cairo_pattern_add_color_stop_rgb(boards, 1, 0.22, 0.10, 0.07);
  cairo_set_source(cr, boards);
  cairo_fill(cr);
  cairo_pattern_destroy(boards);
  for (double by = base - wall + 3; by < base; by += 3) {
    cairo_move_to(cr, left, by);
    cairo_line_to(cr, left + width, by);
  }
  cairo_set_line_width(cr, 0.4);
  SetColour(cr, Hex(0x100604, 0.5));
  cairo_stroke(cr);
  for (double wx : {left + width * 0.14, left + width * 0.62}) {
    const double ww = width * 0.22, wh = wall * 0.42, wy = base - wall * 0.78;
    Glow(cr, wx + ww / 2, wy + wh / 2, ww * 1.3, Hex(0xFFB040, 0.45));
    cairo_rectangle(cr, wx, wy, ww, wh);
    FillWithGradient(cr, wy, wy + wh, {Hex(0xFFF0A0), Hex(0xFFB030)});
    cairo_move_to(cr, wx + ww / 2, wy);
    cairo_line_to(cr, wx + ww / 2, wy + wh);
    cairo_move_to(cr, wx, wy + wh / 2);
    cairo_line_to(cr, wx + ww, wy + wh / 2);
    cairo_rectangle(cr, wx, wy, ww, wh);
    cairo_set_line_width(cr, 0.8);
    SetColour(cr, Hex(0x2A140C));
    cairo_stroke(cr);
    cairo_rectangle(cr, wx - 0.5, wy + wh, ww + 1, 1.2);
    SetColour(cr, Hex(0xF0F4FF));
    cairo_fill(cr);
  }
  // The roof is all snow, thick at the eaves.
  cairo_new_path(cr);
  cairo_move_to(cr, left - width * 0.1, base - wall + 1);
  cairo_line_to(cr, x, base - wall - width * 0.42);
  cairo_line_to(cr, left + width * 1.1, base - wall + 1);
  cairo_curve_to(cr, left + width * 0.8, base - wall + 3.5, left + width * 0.2, base - wall + 2.5,
                 left - width * 0.1, base - wall + 1);
  cairo_close_path(cr);
  FillWithGradient(cr, base - wall - width * 0.42, base - wall + 3, {Hex(0xFFFFFF), Hex(0xB8C4E8)});
  cairo_rectangle(cr, left + width * 0.66, base - wall - width * 0.48, width * 0.16, 2.2);
  SetColour(cr, Hex(0xF4F8FF));
  cairo_fill(cr);
}

void Gift(cairo_t* cr, double x, double base, double w, double h, Colour wrap) {
  cairo_rectangle(cr, x, base - h, w, h);
  cairo_pattern_t* paper = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgb(paper, 0, Mix(wrap, Hex(0xFFFFFF), 0.3).r, Mix(wrap, Hex(0xFFFFFF), 0.3).g,
                                   Mix(wrap, Hex(0xFFFFFF), 0.3).b);
  cairo_pattern_add_color_stop_rgb(paper, 1, Mix(wrap, Hex(0x000000), 0.45).r, Mix(wrap, Hex(0x000000), 0.45).g,
                                   Mix(wrap, Hex(0x000000), 0.45).b);
  cairo_set_source(cr, paper);
  cairo_fill(cr);
  cairo_pattern_destroy(paper);
  const Colour ribbon = Hex(0xFFE890);
  cairo_rectangle(cr, x + w / 2 - 0.7, base - h, 1.4, h);
  cairo_rectangle(cr, x, base - h / 2 - 0.7, w, 1.4);
  SetColour(cr, ribbon);
  cairo_fill(cr);
  for (int side : {-1, 1}) {
    Ellipse(cr, x + w / 2 + side * 1.8, base - h - 1.2, 1.8, 1.3);
    cairo_set_line_width(cr, 0.8);
    SetColour(cr, ribbon);
    cairo_stroke(cr);
  }
}

void Holly(cairo_t* cr, double x, double y, double size, double angle) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  for (double leaf_angle : {-0.55, 0.55, kPi}) {
    cairo_save(cr);
    cairo_rotate(cr, leaf_angle);
    const double length = size, w = size * 0.3;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    // Spiky edges: points out, hollows in, along both sides.
    for (int side : {1, -1}) {
      for (int k = 1; k <= 4; ++k) {
        const double t = side > 0 ? k / 4.0 : 1 - k / 4.0;
        const double tm = side > 0 ? (k - 0.5) / 4.0 : 1 - (k - 0.5) / 4.0;
        const double wm = std::sin(kPi * tm) * w * 0.7;
        const double wt = std::sin(kPi * t) * w * 1.15;
        cairo_curve_to(cr, length * tm - side * length * 0.05, side * wm, length * tm, side * wm,
                       length * t, side * wt);
      }
    }
    cairo_close_path(cr);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, -w, 0, w);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.20, 0.55, 0.22);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.03, 0.22, 0.08);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    cairo_set_line_width(cr, 0.5);
    SetColour(cr, Hex(0x021006, 0.8));
    cairo_stroke(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, length * 0.9, 0);
    cairo_set_line_width(cr, 0.5);
    SetColour(cr, Hex(0x90D080, 0.6));
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  for (const auto& b : {std::array<double, 2>{-0.12, -0.12}, {0.14, -0.05}, {0.0, 0.14}}) {
    const double bx = b[0] * size, by = b[1] * size, r = size * 0.13;
    Circle(cr, bx, by, r);
    FillRadial(cr, bx, by, 0, bx - r * 0.4, by - r * 0.4, r, {Hex(0xFF7060), Hex(0xD01010), Hex(0x600008)});
    Circle(cr, bx - r * 0.35, by - r * 0.35, r * 0.25);
    SetColour(cr, Hex(0xFFFFFF, 0.8));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void Bauble(cairo_t* cr, double x, double y, double radius, Colour c) {
  cairo_rectangle(cr, x - radius * 0.3, y - radius * 1.25, radius * 0.6, radius * 0.4);
  SetColour(cr, Hex(0xE0C060));
  cairo_fill(cr);
  Circle(cr, x, y, radius);
  FillRadial(cr, x, y, 0, x - radius * 0.35, y - radius * 0.4, radius,
             {Mix(c, Hex(0xFFFFFF), 0.55), c, Mix(c, Hex(0x000000), 0.6)});
  Ellipse(cr, x - radius * 0.35, y - radius * 0.4, radius * 0.22, radius * 0.16);
  SetColour(cr, Hex(0xFFFFFF, 0.85));
  cairo_fill(cr);
}

void Candle(cairo_t* cr, double x, double base, double height, double width) {
  const double top = base - height;
  Glow(cr, x, top - width * 0.9, width * 6.5, Hex(0xFFB040, 0.5));
  cairo_rectangle(cr, x - width / 2, top, width, height);
  cairo_pattern_t* wax = cairo_pattern_create_linear(x - width / 2, 0, x + width / 2, 0);
  cairo_pattern_add_color_stop_rgb(wax, 0, 0.98, 0.92, 0.78);
  cairo_pattern_add_color_stop_rgb(wax, 0.35, 1.0, 0.97, 0.88);
  cairo_pattern_add_color_stop_rgb(wax, 1, 0.62, 0.45, 0.32);
  cairo_set_source(cr, wax);
  cairo_fill(cr);
  cairo_pattern_destroy(wax);
  Ellipse(cr, x, top, width / 2, width * 0.16);
  SetColour(cr, Hex(0xFFF6D8));
  cairo_fill(cr);
  // Wax that ran down the lit side.
  for (const auto& drip : {std::array<double, 2>{-0.3, 0.22}, {0.05, 0.12}, {0.28, 0.3}}) {
    const double dx = x + drip[0] * width, length = drip[1] * height;
    cairo_move_to(cr, dx - width * 0.08, top);
    cairo_line_to(cr, dx - width * 0.08, top + length);
    cairo_arc_negative(cr, dx, top + length, width * 0.08, kPi, 0);
    cairo_line_to(cr, dx + width * 0.08, top);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xFFF8E8, 0.85));
    cairo_fill(cr);
  }
  // A brass dish under the candle.
  Ellipse(cr, x, base, width * 1.3, width * 0.3);
  FillWithGradient(cr, base - width * 0.3, base + width * 0.3, {Hex(0xFFE8A0), Hex(0xC89030), Hex(0x704810)});
  cairo_move_to(cr, x, top);
  cairo_line_to(cr, x + 0.2, top - width * 0.35);
  cairo_set_line_width(cr, 0.6);
  SetColour(cr, Hex(0x201008));
  cairo_stroke(cr);
  const double fy = top - width * 0.35, fh = width * 1.5, fw = width * 0.32;
  cairo_new_path(cr);
  cairo_move_to(cr, x, fy - fh);
  cairo_curve_to(cr, x + fw * 1.6, fy - fh * 0.35, x + fw * 1.2, fy + fw * 0.9, x, fy + fw * 0.9);
  cairo_curve_to(cr, x - fw * 1.2, fy + fw * 0.9, x - fw * 1.6, fy - fh * 0.35, x, fy - fh);
  FillRadial(cr, x, fy - fh * 0.15, 0, x, fy - fh * 0.1, fh * 0.75,
             {Hex(0xFFFFF0), Hex(0xFFE070), Hex(0xFF9020), Hex(0xE04010, 0.6)});
}

void Staff(cairo_t* cr, double left_y, double right_y, Colour c) {
  for (int line = 0; line < 5; ++line) {
    const double y0 = left_y + line * 4.0, y1 = right_y + line * 4.0;
    cairo_move_to(cr, -5, y0);
    cairo_curve_to(cr, kUnitsWide * 0.35, y0 - 40, kUnitsWide * 0.65, y1 + 40, kUnitsWide + 5, y1);
  }
  cairo_set_line_width(cr, 0.6);
  SetColour(cr, c);
  cairo_stroke(cr);
}

void Crotchet(cairo_t* cr, double x, double y, double size, Colour c) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -0.35);
  Ellipse(cr, 0, 0, size * 0.32, size * 0.22);
  cairo_restore(cr);
  SetColour(cr, c);
  cairo_fill(cr);
  cairo_rectangle(cr, x + size * 0.24, y - size * 1.2, size * 0.09, size * 1.2);
  cairo_fill(cr);
}

void Quavers(cairo_t* cr, double x, double y, double size, Colour c) {
  Crotchet(cr, x, y, size, c);
  Crotchet(cr, x + size * 0.9, y - size * 0.25, size, c);
  cairo_new_path(cr);
  cairo_move_to(cr, x + size * 0.24, y - size * 1.2);
  cairo_line_to(cr, x + size * 1.23, y - size * 1.45);
  cairo_line_to(cr, x + size * 1.23, y - size * 1.2);
  cairo_line_to(cr, x + size * 0.24, y - size * 0.95);
  cairo_close_path(cr);
  SetColour(cr, c);
  cairo_fill(cr);
}

void Garland(cairo_t* cr, Random& random, double y, double sag) {
  constexpr int kSwags = 3;
  const double span = kUnitsWide / kSwags;
  std::vector<std::array<double, 2>> rope;
  for (double x = -4; x <= kUnitsWide + 4; x += 1.0) {
    const double u = std::fmod(x + span * 4, span) / span;
    rope.push_back({x, y + sag * 4 * u * (1 - u)});
  }
  for (int pass = 0; pass < 3; ++pass) {  // dark needles first, lit ones on top
    const Colour needle = pass == 0 ? Hex(0x062A10) : pass == 1 ? Hex(0x1A5A24) : Hex(0x4A9A48);
    for (std::size_t i = 0; i < rope.size(); ++i) {
      const int needles = pass == 2 ? 1 : 3;
      for (int n = 0; n < needles; ++n) {
        const double angle = random.Between(0, 2 * kPi);
        const double length = random.Between(3.0, 6.5) * (pass == 2 ? 0.6 : 1.0);
        const double rx = rope[i][0], ry = rope[i][1] + (pass == 2 ? -1.5 : 0);
        cairo_move_to(cr, rx, ry);
        cairo_line_to(cr, rx + std::cos(angle) * length, ry + std::sin(angle) * length * 0.8);
      }
    }
    cairo_set_line_width(cr, pass == 2 ? 0.45 : 0.7);
    SetColour(cr, needle);
    cairo_stroke(cr);
  }
  const std::array<Colour, 3> colours = {Hex(0xC81A2A), Hex(0xD8A830), Hex(0x2850C0)};
  for (int s = 0; s < kSwags; ++s) {
    const double mid = span * (s + 0.5);
    for (int b = -1; b <= 1; ++b) {
      const double bx = mid + b * span * 0.22;
      const double rope_y = y + sag * (1 - 4 * (b * 0.22) * (b * 0.22));
      const double drop = b == 0 ? 11 : 6;
      cairo_move_to(cr, bx, rope_y);
      cairo_line_to(cr, bx, rope_y + drop);
      cairo_set_line_width(cr, 0.35);
      SetColour(cr, Hex(0xE8D090, 0.8));
      cairo_stroke(cr);
      Bauble(cr, bx, rope_y + drop + (b == 0 ? 5 : 3.6), b == 0 ? 5 : 3.6,
             colours[static_cast<std::size_t>((s + b + 3) % 3)]);
    }
  }
  for (int s = 0; s <= kSwags; ++s) {  // red bows where the swags meet
    const double bx = span * s;
    for (int side : {-1, 1}) {
      cairo_new_path(cr);
      cairo_move_to(cr, bx, y);
      cairo_curve_to(cr, bx + side * 7, y - 6, bx + side * 8, y + 4, bx, y);
      SetColour(cr, Hex(0xB01020));
      cairo_fill(cr);
      cairo_move_to(cr, bx, y);
      cairo_line_to(cr, bx + side * 4, y + 10);
      cairo_line_to(cr, bx + side * 2, y + 10);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    Circle(cr, bx, y, 1.8);
    SetColour(cr, Hex(0xE03040));
    cairo_fill(cr);
  }
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void Panel(cairo_t* cr, double x, double y, double w, double h, Colour top, Colour bottom) {
  RoundedRect(cr, x + 2, y + 3, w, h, 5);
  SetColour(cr, Hex(0x000000, 0.45));
  cairo_fill(cr);
  RoundedRect(cr, x, y, w, h, 5);
  FillWithGradient(cr, y, y + h, {top, bottom});
  RoundedRect(cr, x, y, w, h, 5);
  cairo_set_line_width(cr, 2.0);
  cairo_pattern_t* gold = VerticalGradient(y, y + h, {Hex(0xFFE890), Hex(0xC08820), Hex(0xFFD060), Hex(0x906010)});
  cairo_set_source(cr, gold);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold);
  RoundedRect(cr, x + 3, y + 3, w - 6, h - 6, 3);
  cairo_set_line_width(cr, 0.5);
  SetColour(cr, Hex(0xE0B850, 0.6));
  cairo_stroke(cr);
}

void Computer(cairo_t* cr, Random& random, double x, double y, double width) {
  const double h = width * 0.78;
  // Keyboard in front, then the monitor on its base.
  cairo_new_path(cr);
  cairo_move_to(cr, x - width * 0.05, y + h + 16);
  cairo_line_to(cr, x + width * 1.05, y + h + 16);
  cairo_line_to(cr, x + width * 0.95, y + h + 7);
  cairo_line_to(cr, x + width * 0.05, y + h + 7);
  cairo_close_path(cr);
  FillWithGradient(cr, y + h + 7, y + h + 16, {Hex(0xD8D0B8), Hex(0x8A8270)});
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 14; ++k) {
      const double ky = y + h + 8.5 + row * 2.4;
      const double inset = (2 - row) * width * 0.015;
      const double kx = x + width * 0.06 + inset + k * (width * 0.88 - 2 * inset) / 14;
      cairo_rectangle(cr, kx, ky, width * 0.88 / 14 - 0.8, 1.6);
    }
  SetColour(cr, Hex(0x6A6250));
  cairo_fill(cr);
  cairo_rectangle(cr, x + width * 0.3, y + h - 1, width * 0.4, 6);
  FillWithGradient(cr, y + h - 1, y + h + 5, {Hex(0xB8B098), Hex(0x7A7260)});
  RoundedRect(cr, x, y, width, h, 4);
  FillWithGradient(cr, y, y + h, {Hex(0xE8E0C8), Hex(0xC8C0A8), Hex(0xA09880)});
  const double sx = x + width * 0.09, sy = y + h * 0.1, sw = width * 0.82, sh = h * 0.72;
  RoundedRect(cr, sx - 1.5, sy - 1.5, sw + 3, sh + 3, 3);
  SetColour(cr, Hex(0x4A463C));
  cairo_fill(cr);
  RoundedRect(cr, sx, sy, sw, sh, 3);
  cairo_pattern_t* glass = cairo_pattern_create_radial(sx + sw / 2, sy + sh / 2, 0, sx + sw / 2, sy + sh / 2, sw * 0.7);
  cairo_pattern_add_color_stop_rgb(glass, 0, 0.04, 0.16, 0.08);
  cairo_pattern_add_color_stop_rgb(glass, 1, 0.01, 0.05, 0.02);
  cairo_set_source(cr, glass);
  cairo_fill(cr);
  cairo_pattern_destroy(glass);
  // Lines of code, indented as code is.
  const int rows = static_cast<int>(sh / 4.2) - 1;
  int indent = 0;
  for (int row = 0; row < rows; ++row) {
    const double ly = sy + 3 + row * 4.2;
    double lx = sx + 3 + indent * 4;
    const int words = 1 + static_cast<int>(random.Next() * 4);
    for (int w = 0; w < words && lx < sx + sw - 6; ++w) {
      const double ww = std::min(random.Between(3, 11), sx + sw - 3 - lx);
      cairo_rectangle(cr, lx, ly, ww, 1.6);
      lx += ww + 2;
    }
    const double r = random.Next();
    indent = std::clamp(indent + (r < 0.3 ? 1 : r > 0.7 ? -1 : 0), 0, 3);
  }
  SetColour(cr, Hex(0x50FF80, 0.85));
  cairo_fill(cr);
  cairo_rectangle(cr, sx + 3, sy + 3 + rows * 4.2, 3, 1.8);
  SetColour(cr, Hex(0xC0FFD0));
  cairo_fill(cr);
  Glow(cr, sx + sw / 2, sy + sh / 2, sw * 0.6, Hex(0x40FF70, 0.12));
  // A reflection across the glass.
  cairo_new_path(cr);
  cairo_move_to(cr, sx + 2, sy + 2);
  cairo_line_to(cr, sx + sw * 0.4, sy + 2);
  cairo_line_to(cr, sx + 2, sy + sh * 0.45);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xFFFFFF, 0.07));
  cairo_fill(cr);
  Circle(cr, x + width * 0.88, y + h * 0.91, 1.2);
  SetColour(cr, Hex(0x40E040));
  cairo_fill(cr);
}

void PaintersPalette(cairo_t* cr, double x, double y, double width) {
  const double h = width * 0.7;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -0.18);
  cairo_new_path(cr);
  cairo_move_to(cr, -width * 0.5, 0);
  cairo_curve_to(cr, -width * 0.5, -h * 0.6, width * 0.2, -h * 0.65, width * 0.5, -h * 0.2);
  cairo_curve_to(cr, width * 0.62, h * 0.05, width * 0.45, h * 0.45, width * 0.1, h * 0.45);
  cairo_curve_to(cr, -width * 0.1, h * 0.45, -width * 0.05, h * 0.15, -width * 0.2, h * 0.2);
  cairo_curve_to(cr, -width * 0.38, h * 0.25, -width * 0.5, h * 0.35, -width * 0.5, 0);
  cairo_close_path(cr);
  Ellipse(cr, -width * 0.28, -h * 0.1, width * 0.07, width * 0.06);  // the thumb hole
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_path_t* wood = cairo_copy_path(cr);
  FillWithGradient(cr, -h * 0.6, h * 0.45, {Hex(0xE8B878), Hex(0xB87838), Hex(0x7A4618)});
  cairo_append_path(cr, wood);
  cairo_set_line_width(cr, 0.8);
  SetColour(cr, Hex(0x4A2408));
  cairo_stroke(cr);
  cairo_path_destroy(wood);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  const std::array<std::array<double, 2>, 6> dabs = {{{-0.2, -0.38}, {0.02, -0.42}, {0.24, -0.3},
                                                      {0.36, -0.05}, {0.28, 0.22}, {0.05, 0.25}}};
  const std::array<Colour, 6> paints = {Hex(0xF0F0F0), Hex(0xE02020), Hex(0xF0C020),
                                        Hex(0x20A040), Hex(0x2050D0), Hex(0x8020A0)};
  for (std::size_t i = 0; i < dabs.size(); ++i) {
    const double dx = dabs[i][0] * width, dy = dabs[i][1] * h / 0.7 * 0.7;
    Ellipse(cr, dx, dy, width * 0.075, width * 0.06);
    FillRadial(cr, dx, dy, 0, dx - 1, dy - 1, width * 0.075,
               {Mix(paints[i], Hex(0xFFFFFF), 0.5), paints[i], Mix(paints[i], Hex(0x000000), 0.4)});
  }
  cairo_restore(cr);
  // The brush lies across, its tip in the red.
  cairo_save(cr);
  cairo_translate(cr, x + width * 0.05, y - h * 0.3);
  cairo_rotate(cr, 0.75);
  cairo_rectangle(cr, -width * 0.05, -1.2, width * 0.75, 2.4);
  FillWithGradient(cr, -1.2, 1.2, {Hex(0xC04030), Hex(0x701810)});
  cairo_rectangle(cr, -width * 0.13, -1.4, width * 0.09, 2.8);
  FillWithGradient(cr, -1.4, 1.4, {Hex(0xF0F0F0), Hex(0x808080)});
  cairo_new_path(cr);
  cairo_move_to(cr, -width * 0.13, -1.4);
  cairo_curve_to(cr, -width * 0.18, -1.4, -width * 0.22, -0.3, -width * 0.24, 0);
  cairo_curve_to(cr, -width * 0.22, 0.3, -width * 0.18, 1.4, -width * 0.13, 1.4);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xC81818));
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace art
