// SPDX-License-Identifier: MIT
#pragma once
// A 320x200 picture painted as a pixel artist paints: shapes with hard edges,
// every colour a step of a long ramp, gradients as runs of neighbouring steps
// with no dither, and lettering on a layer of its own.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace art {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kPixels = kWidth * kHeight;
// On a 4:3 screen a pixel of this mode is 5/6 as wide as it is high. Shapes
// are laid out in square units, 1.2 pixels wide each, so circles stay round.
inline constexpr double kPixelsPerUnit = 1.2;
inline constexpr double kUnitsWide = kWidth / kPixelsPerUnit;
inline constexpr double kCentreX = kUnitsWide / 2;
// Rows from here down are where a carol's words appear.
inline constexpr int kWordsBandTop = 180;

// A colour as the DAC holds it: red, green, blue 0..63.
struct Colour {
  int r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};
// 0xRRGGBB rounded to the DAC's 6 bits.
Colour Hex(std::uint32_t rgb);

// The steps from dark to light of one hue, spread evenly along the key
// colours given. Shades and light fall on it in finer steps: kFineSteps to
// each step, so a gradient over a few steps is still a long palette ramp.
class Ramp {
 public:
  static constexpr int kFineSteps = 6;
  Ramp(std::initializer_list<std::uint32_t> keys, int steps);
  Colour operator[](int step) const { return At(step); }
  // The colour at a position between steps, clamped to the ramp's ends.
  Colour At(double step) const;
  int size() const { return steps_; }
  int last() const { return steps_ - 1; }

 private:
  std::vector<Colour> keys_;
  int steps_;
};

// How a filled shape picks its colours: one colour, or a ramp along an axis,
// each pixel taking the fine step nearest its position.
struct Shade {
  enum class Axis { Flat, Vertical, Horizontal, Radial };
  Axis axis = Axis::Flat;
  Colour flat{};
  const Ramp* ramp = nullptr;
  double from = 0, to = 1;     // rows, units across, or radius in units, where t is 0 and 1
  double cx = 0, cy = 0;       // the centre of a radial shade, in units
  double first = 0, last = 0;  // the ramp positions at t = 0 and t = 1
  // For a vertical shade that follows a shape's top edge: that edge's row at
  // x (in units); `from` and `to` are then depths below it.
  std::function<double(double)> top{};
  // When set, the shade lands only on pixels painted in this ramp.
  const Ramp* only_over = nullptr;

  Shade(Colour c) : flat(c) {}  // NOLINT: a colour is the flat shade
  Shade Over(const Ramp& ground) const {
    Shade shade = *this;
    shade.only_over = &ground;
    return shade;
  }
  // One step of a ramp, painted as that ramp's: light and Over() know it.
  static Shade Step(const Ramp& ramp, double step) { return Vertical(ramp, 0, 1, step, step); }
  static Shade Vertical(const Ramp& ramp, double y0, double y1, double first, double last);
  static Shade Horizontal(const Ramp& ramp, double x0, double x1, double first, double last);
  // Down from the edge `top`, from step `first` to step `last` at `depth` rows below it.
  static Shade BelowEdge(const Ramp& ramp, std::function<double(double)> top, double depth, double first, double last);
  static Shade Radial(const Ramp& ramp, double cx, double cy, double radius, double first, double last);

 private:
  Shade() = default;
  static Shade Along(Axis axis, const Ramp& ramp, double from, double to, double first, double last);
};

// A box in pixels, both corners inclusive.
struct PixelBox {
  int x0, y0, x1, y1;
  bool Overlaps(const PixelBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Where the lines and sparkles that tests check were drawn.
struct LayoutEntry {
  std::string kind;  // text, device, key, menu, moon or sparkle
  int number;
  std::string text;
  PixelBox box;
};

// One lettered glyph's ink, for checking its strokes against its outline.
struct GlyphInk {
  char code;
  double size;  // as TextStyle::size
  std::string font_file;
  PixelBox box;
  std::vector<bool> ink;  // the box's pixels, row by row
};

// What the tool makes of a picture: its colours, where its lettering and
// sparkles are and the ink of every glyph.
struct Drawing {
  std::vector<Colour> pixels;
  std::vector<LayoutEntry> layout;
  std::vector<GlyphInk> glyphs;
};

class Canvas {
 public:
  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Paths are built here in square units, then filled or stroked below.
  cairo_t* cr() const { return cr_; }
  // Fills or strokes the current path without anti-aliasing, and clears it.
  void Fill(const Shade& shade);
  void Stroke(double width, const Shade& shade);
  void Pixel(int x, int y, Colour c);  // clipped to the screen
  // Light falling round (cx, cy): pixels painted in `ramp` within `radius`
  // units climb up to `steps` steps of it, fewer further out, in fine steps.
  void Glow(const Ramp& ramp, double cx, double cy, double radius, double steps);
  Colour At(int x, int y) const { return pixels_[Index(x, y)]; }
  // Whether every pixel of the box (clipped to the screen) was painted in a
  // shade of `ramp`.
  bool PaintedIn(PixelBox box, const Ramp& ramp) const;

  // Lettering lies above everything else, whatever is painted after it.
  void LetterPixel(int x, int y, Colour c);
  // Lettering boxes are placed first: stars and sparkles keep clear of them.
  void AddText(const std::string& kind, int number, const std::string& text, PixelBox box);
  bool NearText(PixelBox box, int margin) const;
  // A shape that stars and snow keep off, as they keep off the lettering;
  // the layout records it as `kind`.
  void KeepClear(const std::string& kind, PixelBox box) { layout_.push_back({kind, 0, "", box}); }
  void AddSparkle(PixelBox box);
  void AddGlyph(GlyphInk glyph) { glyphs_.push_back(std::move(glyph)); }

  Drawing Finish() const;

 private:
  static int Index(int x, int y) { return y * kWidth + x; }
  // Renders the current path into the coverage mask and returns its
  // bounding box in pixels, empty when nothing is covered.
  std::optional<PixelBox> Cover(bool stroke);
  void Paint(const PixelBox& box, const Shade& shade);
  void Set(int i, const Ramp* ramp, double position, Colour c);

  cairo_surface_t* mask_;
  cairo_t* cr_;
  std::vector<Colour> pixels_;
  // The ramp and position each pixel was painted at, where it was: what
  // light lifts it from.
  std::vector<const Ramp*> ramp_of_;
  std::vector<double> position_of_;
  std::vector<std::optional<Colour>> letters_;
  std::vector<LayoutEntry> layout_;
  std::vector<GlyphInk> glyphs_;
};

}  // namespace art
