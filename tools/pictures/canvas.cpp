// SPDX-License-Identifier: MIT
// Ramps, shades and the canvas: shapes from Cairo painted in ramp steps.
#include "tools/pictures/canvas.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Scales 0..255 to 0..63, where adding 127 before the division rounds to the nearest value instead
// of down: 128 gives 8191 / 255 = 32, and 255 gives exactly 63.
int SixBits(std::uint32_t component) { return static_cast<int>((component * 63 + 127) / 255); }

// The position nearest a ramp position in whole multiples of `quantum`.
double Nearest(double position, double quantum) { return std::round(position / quantum) * quantum; }
double FineStep(double position) { return Nearest(position, 1.0 / Ramp::kFineSteps); }

// A shade's steps at least this many pixels apart: in a small shape finer
// steps would scatter single pixels, a mesh rather than a gradient.
constexpr double kLeastBandPixels = 2;

// The coarsest whole number of fine steps that a shade takes at a time.
double Quantum(const Shade& shade) {
  // Vertical shades run in rows, which are pixels already; the other axes run in units, each 1.2
  // pixels wide.
  const double pixels = std::abs(shade.to - shade.from) * (shade.axis == Shade::Axis::Vertical ? 1 : kPixelsPerUnit);
  const double range = std::abs(shade.last - shade.first);
  const double fine = 1.0 / Ramp::kFineSteps;
  // A constant shade has no bands to widen, and a zero length would divide by zero below.
  if (range == 0 || pixels == 0) return fine;
  // For example, 3 steps over 20 rows ask for 3 * 2 / 20 * 6 = 1.8 fine steps, rounded up to 2:
  // the shade moves a third of a step at a time, in bands of about 2.2 rows.
  return std::max(fine, std::ceil(range * kLeastBandPixels / pixels * Ramp::kFineSteps) * fine);
}

}  // namespace

Colour Hex(std::uint32_t rgb) { return {SixBits(rgb >> 16 & 0xFF), SixBits(rgb >> 8 & 0xFF), SixBits(rgb & 0xFF)}; }

Ramp::Ramp(std::initializer_list<std::uint32_t> keys, int steps) : steps_(steps) {
  for (std::uint32_t k : keys) keys_.push_back(Hex(k));
}

// Needs at least two keys and two steps: a single step would divide by zero, and a single key
// would make the index limit wrap round.
Colour Ramp::At(double step) const {
  const double spans = static_cast<double>(keys_.size() - 1);
  const double at = spans * std::clamp(step, 0.0, static_cast<double>(last())) / last();
  // At the last step `at` equals the number of spans, so k is held one span back and t becomes 1,
  // which yields the last key itself.
  const std::size_t k = std::min(static_cast<std::size_t>(at), keys_.size() - 2);
  const double t = at - static_cast<double>(k);
  auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return {mix(keys_[k].r, keys_[k + 1].r), mix(keys_[k].g, keys_[k + 1].g), mix(keys_[k].b, keys_[k + 1].b)};
}

Shade Shade::Along(Axis axis, const Ramp& ramp, double from, double to, double first, double last) {
  Shade shade;
  shade.axis = axis;
  // Only the address is kept, so the ramp must outlive the shade.
  shade.ramp = &ramp;
  shade.from = from;
  shade.to = to;
  shade.first = first;
  shade.last = last;
  return shade;
}

Shade Shade::Vertical(const Ramp& ramp, double y0, double y1, double first, double last) {
  return Along(Axis::Vertical, ramp, y0, y1, first, last);
}

Shade Shade::Horizontal(const Ramp& ramp, double x0, double x1, double first, double last) {
  return Along(Axis::Horizontal, ramp, x0, x1, first, last);
}

Shade Shade::BelowEdge(const Ramp& ramp, std::function<double(double)> top, double depth, double first, double last) {
  Shade shade = Along(Axis::Vertical, ramp, 0, depth, first, last);
  shade.top = std::move(top);
  return shade;
}

Shade Shade::Radial(const Ramp& ramp, double cx, double cy, double radius, double first, double last) {
  Shade shade = Along(Axis::Radial, ramp, 0, radius, first, last);
  shade.cx = cx;
  shade.cy = cy;
  return shade;
}

Canvas::Canvas()
    : mask_(cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight)),
      cr_(cairo_create(mask_)),
      pixels_(kPixels),
      ramp_of_(kPixels),
      position_of_(kPixels),
      letters_(kPixels) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  // Callers draw in square units and rows; the context stretches x to pixels, line widths
  // included.
  cairo_scale(cr_, kPixelsPerUnit, 1.0);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(mask_);
}

std::optional<PixelBox> Canvas::Cover(bool stroke) {
  double x0, y0, x1, y1;
  // The extents have to be read first, because the fill or stroke further down consumes the path.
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
  // The box may be a little too large, since Paint() tests the mask at each pixel, but it must
  // stay on the screen because it indexes the pixel arrays.
  const PixelBox box{std::max(0, static_cast<int>(std::floor(left)) - 1),
                     std::max(0, static_cast<int>(std::floor(top)) - 1),
                     std::min(kWidth - 1, static_cast<int>(std::ceil(right))),
                     std::min(kHeight - 1, static_cast<int>(std::ceil(bottom)))};
  // Wipes the previous shape from the mask. Saving and restoring confines the CLEAR operator to
  // this paint and leaves the current path intact.
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
  if (stroke) cairo_stroke(cr_);
  else cairo_fill(cr_);
  // Paint() reads the mask's memory directly, so pending drawing must reach it first.
  cairo_surface_flush(mask_);
  if (box.x0 > box.x1 || box.y0 > box.y1) return std::nullopt;
  return box;
}

// The three arrays change together. Ramps are told apart by address, so two ramps with equal
// colours still count as different; a null ramp marks a flat colour.
void Canvas::Set(int i, const Ramp* ramp, double position, Colour c) {
  pixels_[static_cast<std::size_t>(i)] = c;
  ramp_of_[static_cast<std::size_t>(i)] = ramp;
  position_of_[static_cast<std::size_t>(i)] = position;
}

void Canvas::Paint(const PixelBox& box, const Shade& shade) {
  const unsigned char* data = cairo_image_surface_get_data(mask_);
  const int stride = cairo_image_surface_get_stride(mask_);
  const double quantum = Quantum(shade);
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      if (data[y * stride + x] < 128) continue;
      const int i = Index(x, y);
      if (shade.only_over && ramp_of_[static_cast<std::size_t>(i)] != shade.only_over) continue;
      if (shade.axis == Shade::Axis::Flat) {
        Set(i, nullptr, 0, shade.flat);
        continue;
      }
      // Where this pixel's centre lies along the shade, 0..1.
      const double ux = (x + 0.5) / kPixelsPerUnit, uy = y + 0.5;
      // Flat shades have been dealt with above, so the last branch is the radial one.
      double along = shade.axis == Shade::Axis::Vertical     ? uy - (shade.top ? shade.top(ux) : 0)
                     : shade.axis == Shade::Axis::Horizontal ? ux
                                                             : std::hypot(ux - shade.cx, uy - shade.cy);
      const double t =
          shade.to == shade.from ? 0 : std::clamp((along - shade.from) / (shade.to - shade.from), 0.0, 1.0);
      // Rounding may step slightly past the shade's ends: a start of 8.6 in sixths becomes 8.667.
      // At() clamps the colour if that leaves the ramp.
      const double position = Nearest(shade.first + (shade.last - shade.first) * t, quantum);
      Set(i, shade.ramp, position, shade.ramp->At(position));
    }
}

void Canvas::Glow(const Ramp& ramp, double cx, double cy, double radius, double steps) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double d = std::hypot((x + 0.5) / kPixelsPerUnit - cx, y + 0.5 - cy);
      if (d >= radius) continue;
      const int i = Index(x, y);
      double from = position_of_[static_cast<std::size_t>(i)];
      if (ramp_of_[static_cast<std::size_t>(i)] != &ramp) {
        // A flat fill in one of the ramp's steps is lit as that step.
        int step = 0;
        while (step < ramp.size() && !(ramp[step] == pixels_[static_cast<std::size_t>(i)])) ++step;
        // A colour that matches no whole step of the ramp stays unlit.
        if (step == ramp.size()) continue;
        from = step;
      }
      // The lift falls off linearly: with radius 75 and 3 steps, a pixel 25 units away climbs 2.
      // The result is stored as the pixel's new position, so overlapping glows add up until the
      // ramp's last step.
      const double position = FineStep(std::min(from + steps * (1 - d / radius), static_cast<double>(ramp.last())));
      Set(i, &ramp, position, ramp.At(position));
    }
}

// Goes by the recorded ramp and not by colour, so a flat fill in one of the ramp's colours fails.
// A box wholly off the screen passes.
bool Canvas::PaintedIn(PixelBox box, const Ramp& ramp) const {
  for (int y = std::max(0, box.y0); y <= std::min(kHeight - 1, box.y1); ++y)
    for (int x = std::max(0, box.x0); x <= std::min(kWidth - 1, box.x1); ++x)
      if (ramp_of_[static_cast<std::size_t>(Index(x, y))] != &ramp) return false;
  return true;
}

void Canvas::Fill(const Shade& shade) {
  if (const auto box = Cover(false)) Paint(*box, shade);
}

void Canvas::Stroke(double width, const Shade& shade) {
  cairo_set_line_width(cr_, width);
  if (const auto box = Cover(true)) Paint(*box, shade);
}

// Recorded without a ramp, so a later shade limited by Over() skips this pixel.
void Canvas::Pixel(int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  Set(Index(x, y), nullptr, 0, c);
}

// Kept apart from the painted pixels until Finish(), so At() does not see it.
void Canvas::LetterPixel(int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  letters_[Index(x, y)] = c;
}

void Canvas::AddText(const std::string& kind, int number, const std::string& text, PixelBox box) {
  layout_.push_back({kind, number, text, box});
}

bool Canvas::NearText(PixelBox box, int margin) const {
  const PixelBox grown{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
  // Sparkles don't count, so they may lie close together, but KeepClear() shapes do. Corners are
  // inclusive: with margin 2 and text starting at column 10, a box ending at column 8 is near and
  // one ending at 7 is not.
  return std::any_of(layout_.begin(), layout_.end(),
                     [&](const LayoutEntry& e) { return e.kind != "sparkle" && e.box.Overlaps(grown); });
}

void Canvas::AddSparkle(PixelBox box) { layout_.push_back({"sparkle", 0, "", box}); }

// Lays the lettering over a copy of the pixels, leaving the canvas itself unchanged.
Drawing Canvas::Finish() const {
  Drawing drawing{pixels_, layout_, glyphs_};
  for (int i = 0; i < kPixels; ++i)
    if (letters_[i]) drawing.pixels[i] = *letters_[i];
  return drawing;
}

}  // namespace art
