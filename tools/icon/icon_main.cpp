// Draws the program's icon: a lit Christmas tree under its star on a winter
// night, as on the title picture, in shapes bold enough to read at 32 px.
// Each size is drawn afresh, not scaled from another, so small icons stay
// sharp.
//
//   draw_icon OUT_DIR NAME SIZE...   writes OUT_DIR/SIZExSIZE/apps/NAME.png
#include <cairo.h>

#include <cmath>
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
constexpr Rgb Hex(unsigned v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
void SetColour(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void RoundedSquare(cairo_t* cr, double x, double y, double side, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The night sky with a snowy hill; everything else is clipped to it.
void Sky(cairo_t* cr) {
  RoundedSquare(cr, 8, 8, 240, 44);
  cairo_clip_preserve(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, 248);
  const Rgb top = Hex(0x0b1034), bottom = Hex(0x3a4a8c);
  cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(sky, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  cairo_move_to(cr, 0, 214);
  cairo_curve_to(cr, 70, 190, 180, 192, 256, 210);
  cairo_line_to(cr, 256, 256);
  cairo_line_to(cr, 0, 256);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xdfe8ff));
  cairo_fill(cr);
}

// Snowflakes, larger on small icons so that they still show.
void Snow(cairo_t* cr, int size) {
  const double radius = size <= 32 ? 5 : size <= 64 ? 4 : 3;
  const double flakes[][2] = {{34, 52}, {58, 118}, {44, 168}, {86, 30}, {196, 38},
                              {222, 96}, {204, 150}, {172, 70}, {228, 182}, {30, 92}};
  SetColour(cr, Hex(0xffffff), 0.9);
  for (const auto& f : flakes) {
    cairo_arc(cr, f[0], f[1], radius, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// Three tiers of branches on a trunk, darker at the edges.
void Tree(cairo_t* cr) {
  SetColour(cr, Hex(0x5a3418));
  cairo_rectangle(cr, 116, 196, 24, 30);
  cairo_fill(cr);

  struct Tier {
    double top, bottom, half_width;
  };
  const Tier tiers[] = {{60, 120, 46}, {92, 160, 66}, {128, 204, 86}};
  cairo_pattern_t* needles = cairo_pattern_create_linear(42, 0, 214, 0);
  const Rgb edge = Hex(0x0f5a2a), middle = Hex(0x2fa04c);
  cairo_pattern_add_color_stop_rgb(needles, 0, edge.r, edge.g, edge.b);
  cairo_pattern_add_color_stop_rgb(needles, 0.45, middle.r, middle.g, middle.b);
  cairo_pattern_add_color_stop_rgb(needles, 1, edge.r, edge.g, edge.b);
  for (const Tier& t : tiers) {
    cairo_move_to(cr, 128, t.top);
    cairo_line_to(cr, 128 + t.half_width, t.bottom);
    cairo_curve_to(cr, 128 + t.half_width / 2, t.bottom - 8, 128 - t.half_width / 2, t.bottom - 8,
                   128 - t.half_width, t.bottom);
    cairo_close_path(cr);
    cairo_set_source(cr, needles);
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x0a3d1c));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  cairo_pattern_destroy(needles);
}

// Baubles in the demo's red, gold and blue, each with a highlight.
void Baubles(cairo_t* cr) {
  struct Bauble {
    double x, y;
    Rgb colour;
  };
  const Bauble baubles[] = {{112, 108, Hex(0xd8242c)}, {150, 142, Hex(0xf0b429)},
                            {100, 182, Hex(0x2f5fd8)}, {166, 190, Hex(0xd8242c)},
                            {134, 166, Hex(0xd8242c)}, {116, 146, Hex(0xf0b429)}};
  for (const Bauble& b : baubles) {
    cairo_arc(cr, b.x, b.y, 10, 0, 2 * M_PI);
    SetColour(cr, b.colour);
    cairo_fill(cr);
    cairo_arc(cr, b.x - 3, b.y - 3, 3.5, 0, 2 * M_PI);
    SetColour(cr, Hex(0xffffff), 0.7);
    cairo_fill(cr);
  }
}

// The gold star on the top, in a soft glow.
void Star(cairo_t* cr) {
  constexpr double cx = 128, cy = 50;
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 58);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.4, 0.6);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.4, 0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, cx, cy, 58, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);

  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 ? 12 : 30;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    cairo_line_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  }
  cairo_close_path(cr);
  SetColour(cr, Hex(0xffd34a));
  cairo_fill_preserve(cr);
  SetColour(cr, Hex(0xa86a10));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

bool WriteIcon(const std::filesystem::path& out_dir, const std::string& name, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / kUnits, size / kUnits);
  Sky(cr);
  Snow(cr, size);
  Tree(cr);
  Baubles(cr);
  Star(cr);
  cairo_destroy(cr);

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
