#include "tools/pictures/canvas.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

int SixBits(std::uint32_t component) { return static_cast<int>((component * 63 + 127) / 255); }

// The 4x4 ordered-dither thresholds, as sixteenths.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

Colour Hex(std::uint32_t rgb) { return {SixBits(rgb >> 16 & 0xFF), SixBits(rgb >> 8 & 0xFF), SixBits(rgb & 0xFF)}; }

Ramp::Ramp(std::initializer_list<std::uint32_t> keys, int steps) {
  std::vector<Colour> key;
  for (std::uint32_t k : keys) key.push_back(Hex(k));
  const double spans = static_cast<double>(key.size() - 1);
  for (int s = 0; s < steps; ++s) {
    const double at = spans * s / (steps - 1);
    const std::size_t k = std::min(static_cast<std::size_t>(at), key.size() - 2);
    const double t = at - static_cast<double>(k);
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    steps_.push_back({mix(key[k].r, key[k + 1].r), mix(key[k].g, key[k + 1].g), mix(key[k].b, key[k + 1].b)});
  }
}

Colour Ramp::operator[](int step) const { return steps_[static_cast<std::size_t>(std::clamp(step, 0, last()))]; }

Shade Shade::Along(Axis axis, const Ramp& ramp, double from, double to, double first, double last, double soft) {
  Shade shade;
  shade.axis = axis;
  for (int s = 0; s < ramp.size(); ++s) shade.steps.push_back(ramp[s]);
  shade.from = from;
  shade.to = to;
  shade.first = first;
  shade.last = last;
  shade.soft = soft;
  return shade;
}

Shade Shade::Vertical(const Ramp& ramp, double y0, double y1, double first, double last, double soft) {
  return Along(Axis::Vertical, ramp, y0, y1, first, last, soft);
}

Shade Shade::Horizontal(const Ramp& ramp, double x0, double x1, double first, double last, double soft) {
  return Along(Axis::Horizontal, ramp, x0, x1, first, last, soft);
}

Shade Shade::Radial(const Ramp& ramp, double cx, double cy, double radius, double first, double last,
                    double soft) {
  Shade shade = Along(Axis::Radial, ramp, 0, radius, first, last, soft);
  shade.cx = cx;
  shade.cy = cy;
  return shade;
}

Canvas::Canvas()
    : mask_(cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight)),
      cr_(cairo_create(mask_)),
      pixels_(kPixels),
      letters_(kPixels),
      dithered_(kPixels) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_scale(cr_, kPixelsPerUnit, 1.0);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(mask_);
}

std::optional<PixelBox> Canvas::Cover(bool stroke) {
  double x0, y0, x1, y1;
  if (stroke) cairo_stroke_extents(cr_, &x0, &y0, &x1, &y1);
  else cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
  // The corners in pixels: under a rotation all four count.
  double left = kWidth, top = kHeight, right = 0, bottom = 0;
  for (double cx : {x0, x1})
    for (double cy : {y0, y1}) {
      double dx = cx, dy = cy;
      cairo_user_to_device(cr_, &dx, &dy);
      left = std::min(left, dx), right = std::max(right, dx), top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
  const PixelBox box{std::max(0, static_cast<int>(std::floor(left)) - 1), std::max(0, static_cast<int>(std::floor(top)) - 1),
                     std::min(kWidth - 1, static_cast<int>(std::ceil(right))),
                     std::min(kHeight - 1, static_cast<int>(std::ceil(bottom)))};
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
  if (stroke) cairo_stroke(cr_);
  else cairo_fill(cr_);
  cairo_surface_flush(mask_);
  if (box.x0 > box.x1 || box.y0 > box.y1) return std::nullopt;
  return box;
}

void Canvas::Paint(const PixelBox& box, const Shade& shade) {
  const unsigned char* data = cairo_image_surface_get_data(mask_);
  const int stride = cairo_image_surface_get_stride(mask_);
  const int top = static_cast<int>(shade.steps.size()) - 1;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      if (data[y * stride + x] < 128) continue;
      const int i = Index(x, y);
      dithered_[i] = false;
      if (shade.axis == Shade::Axis::Flat) {
        pixels_[i] = shade.steps[0];
        continue;
      }
      // Where this pixel's centre lies along the shade, 0..1.
      const double ux = (x + 0.5) / kPixelsPerUnit, uy = y + 0.5;
      double along = shade.axis == Shade::Axis::Vertical     ? uy
                     : shade.axis == Shade::Axis::Horizontal ? ux
                                                             : std::hypot(ux - shade.cx, uy - shade.cy);
      const double t = std::clamp((along - shade.from) / (shade.to - shade.from), 0.0, 1.0);
      const double position = std::clamp(shade.first + (shade.last - shade.first) * t, 0.0, static_cast<double>(top));
      const int step = Step(x, y, position, shade.soft);
      pixels_[i] = shade.steps[static_cast<std::size_t>(std::min(step, top))];
    }
}

int Canvas::Step(int x, int y, double position, double soft) {
  const int lower = static_cast<int>(std::floor(position));
  const double frac = position - lower;
  if (soft <= 0) return frac < 0.5 ? lower : lower + 1;
  // Inside the dithered zone the upper step's share rises from 0 to 1.
  const double share = std::clamp((frac - (0.5 - soft / 2)) / soft, 0.0, 1.0);
  dithered_[Index(x, y)] = share > 1.0 / 32 && share < 31.0 / 32;
  return share > (kBayer[y % 4][x % 4] + 0.5) / 16 ? lower + 1 : lower;
}

void Canvas::Glow(const Ramp& ramp, double cx, double cy, double radius, double steps, double soft) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double d = std::hypot((x + 0.5) / kPixelsPerUnit - cx, y + 0.5 - cy);
      if (d >= radius) continue;
      const int i = Index(x, y);
      int from = 0;
      while (from < ramp.size() && !(ramp[from] == pixels_[i])) ++from;
      if (from == ramp.size()) continue;
      const bool was_dithered = dithered_[i];
      const int lift = Step(x, y, steps * (1 - d / radius), soft);
      dithered_[i] = dithered_[i] || was_dithered;
      pixels_[i] = ramp[from + lift];
    }
}

void Canvas::Fill(const Shade& shade) {
  if (const auto box = Cover(false)) Paint(*box, shade);
}

void Canvas::Stroke(double width, const Shade& shade) {
  cairo_set_line_width(cr_, width);
  if (const auto box = Cover(true)) Paint(*box, shade);
}

void Canvas::Pixel(int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  pixels_[Index(x, y)] = c;
  dithered_[Index(x, y)] = false;
}

void Canvas::LetterPixel(int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  letters_[Index(x, y)] = c;
}

void Canvas::AddText(const std::string& kind, int number, const std::string& text, PixelBox box) {
  layout_.push_back({kind, number, text, box});
}

bool Canvas::NearText(PixelBox box, int margin) const {
  const PixelBox grown{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
  return std::any_of(layout_.begin(), layout_.end(),
                     [&](const LayoutEntry& e) { return e.kind != "sparkle" && e.box.Overlaps(grown); });
}

void Canvas::AddSparkle(PixelBox box) { layout_.push_back({"sparkle", 0, "", box}); }

Drawing Canvas::Finish() const {
  Drawing drawing{pixels_, dithered_, layout_};
  for (int i = 0; i < kPixels; ++i)
    if (letters_[i]) drawing.pixels[i] = *letters_[i], drawing.dithered[i] = false;
  return drawing;
}

}  // namespace art
