// SPDX-License-Identifier: MIT
// Draws the program's icon: a lit Christmas tree under its star on a winter
// night, as on the title picture, and like the demo's pictures as pixel art:
// hard edges, flat shades and an ordered dither in the sky. It is drawn on a
// grid of at most 64 pixels (32 for the 32 px icon) and larger sizes enlarge
// that grid without smoothing, so every size shows the same crisp pixels.
//
//   draw_icon OUT_DIR NAME SIZE...   writes OUT_DIR/SIZExSIZE/apps/NAME.png
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The drawing is made on a 256-unit square.
constexpr double kUnits = 256;

struct Rgb {
  double r, g, b;
};
constexpr Rgb Hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
void SetColour(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void RoundedSquare(cairo_t* cr, double x, double y, double side, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The night sky, a ramp of four blues mixed by a 4x4 ordered dither, with a
// snowy hill; everything else is clipped to the rounded square.
void Sky(cairo_t* cr, int grid) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  static constexpr Rgb kRamp[] = {Hex(0x0b1034), Hex(0x18205a), Hex(0x26337a), Hex(0x3a4a8c)};
  cairo_surface_t* sky = cairo_image_surface_create(CAIRO_FORMAT_RGB24, grid, grid);
  cairo_surface_flush(sky);
  unsigned char* pixels = cairo_image_surface_get_data(sky);
  const int stride = cairo_image_surface_get_stride(sky);
  for (int y = 0; y < grid; ++y) {
    const double position = 3.0 * y / (grid - 1);  // along the ramp
    for (int x = 0; x < grid; ++x) {
      const int shade = std::min(3, static_cast<int>(position + (kBayer[y % 4][x % 4] + 0.5) / 16));
      const Rgb c = kRamp[shade];
      auto* pixel = reinterpret_cast<std::uint32_t*>(pixels + y * stride) + x;
      *pixel = static_cast<std::uint32_t>(c.r * 255) << 16 | static_cast<std::uint32_t>(c.g * 255) << 8 |
               static_cast<std::uint32_t>(c.b * 255);
    }
  }
  cairo_surface_mark_dirty(sky);

  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sky);
  cairo_matrix_t units_to_grid;
  cairo_matrix_init_scale(&units_to_grid, grid / kUnits, grid / kUnits);
  cairo_pattern_set_matrix(pattern, &units_to_grid);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  RoundedSquare(cr, 8, 8, 240, 44);
  cairo_clip_preserve(cr);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(sky);

  cairo_move_to(cr, 0, 214);
  cairo_curve_to(cr, 70, 190, 180, 192, 256, 210);
  cairo_line_to(cr, 256, 256);
  cairo_line_to(cr, 0, 256);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xdfe8ff));
  cairo_fill(cr);
}

// Snowflakes of one grid pixel each.
void Snow(cairo_t* cr, int grid) {
  const double pixel = kUnits / grid;
  const double flakes[][2] = {{34, 52},  {58, 118},  {44, 168}, {86, 30},   {196, 38},
                              {222, 96}, {204, 150}, {172, 70}, {228, 182}, {30, 92}};
  SetColour(cr, Hex(0xffffff));
  for (const auto& f : flakes) {
    cairo_rectangle(cr, std::floor(f[0] / pixel) * pixel, std::floor(f[1] / pixel) * pixel, pixel, pixel);
    cairo_fill(cr);
  }
}

// Three tiers of branches on a trunk, lit from the left: a flat lighter and
// a flat darker green.
void Tree(cairo_t* cr) {
  SetColour(cr, Hex(0x5a3418));
  cairo_rectangle(cr, 116, 196, 24, 30);
  cairo_fill(cr);

  struct Tier {
    double top, bottom, half_width;
  };
  const Tier tiers[] = {{60, 120, 46}, {92, 160, 66}, {128, 204, 86}};
  for (const Tier& t : tiers) {
    auto outline = [&] {
      cairo_move_to(cr, 128, t.top);
      cairo_line_to(cr, 128 + t.half_width, t.bottom);
      cairo_line_to(cr, 128 - t.half_width, t.bottom);
      cairo_close_path(cr);
    };
    outline();
    SetColour(cr, Hex(0x2fa04c));
    cairo_fill(cr);
    cairo_save(cr);
    outline();
    cairo_clip(cr);
    cairo_rectangle(cr, 136, t.top, t.half_width, t.bottom - t.top);
    SetColour(cr, Hex(0x1d7a36));
    cairo_fill(cr);
    cairo_restore(cr);
    outline();
    SetColour(cr, Hex(0x0a3d1c));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
  }
}

// Baubles in the demo's red, gold and blue, each with a highlight.
void Baubles(cairo_t* cr) {
  struct Bauble {
    double x, y;
    Rgb colour;
  };
  const Bauble baubles[] = {{112, 108, Hex(0xd8242c)}, {150, 142, Hex(0xf0b429)}, {100, 182, Hex(0x2f5fd8)},
                            {166, 190, Hex(0xd8242c)}, {134, 166, Hex(0xd8242c)}, {116, 146, Hex(0xf0b429)}};
  for (const Bauble& b : baubles) {
    cairo_arc(cr, b.x, b.y, 10, 0, 2 * M_PI);
    SetColour(cr, b.colour);
    cairo_fill(cr);
    cairo_arc(cr, b.x - 3, b.y - 3, 3.5, 0, 2 * M_PI);
    SetColour(cr, Hex(0xffffff), 0.7);
    cairo_fill(cr);
  }
}

// The gold star on the top.
void Star(cairo_t* cr, int grid) {
  constexpr double cx = 128, cy = 50;
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 ? 12 : 30;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    cairo_line_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  }
  cairo_close_path(cr);
  SetColour(cr, Hex(0xffd34a));
  // Outlined only where a grid pixel is small enough to leave its points.
  if (grid < 64) {
    cairo_fill(cr);
    return;
  }
  cairo_fill_preserve(cr);
  SetColour(cr, Hex(0xa86a10));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
}

// The drawing on its grid, hard-edged.
cairo_surface_t* DrawOnGrid(int grid) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, grid, grid);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_scale(cr, grid / kUnits, grid / kUnits);
  Sky(cr, grid);
  Snow(cr, grid);
  Tree(cr);
  Baubles(cr);
  Star(cr, grid);
  cairo_destroy(cr);
  return surface;
}

bool WriteIcon(const std::filesystem::path& out_dir, const std::string& name, int size) {
  const int grid = std::min(size, 64);
  cairo_surface_t* drawing = DrawOnGrid(grid);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, static_cast<double>(size) / grid, static_cast<double>(size) / grid);
  cairo_set_source_surface(cr, drawing, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(drawing);

  const std::string size_name = std::to_string(size) + "x" + std::to_string(size);
  const std::filesystem::path dir = out_dir / size_name / "apps";
  std::filesystem::create_directories(dir);
  const cairo_status_t status = cairo_surface_write_to_png(surface, (dir / (name + ".png")).c_str());
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  std::cerr << "draw_icon: cannot write the " << size_name << " icon: " << cairo_status_to_string(status) << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: draw_icon OUT_DIR NAME SIZE...\n";
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || !WriteIcon(argv[1], argv[2], size)) return 1;
  }
  return 0;
}
