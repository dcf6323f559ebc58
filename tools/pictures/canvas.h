#pragma once
// A 320x200 picture painted as a pixel artist paints: shapes with hard edges,
// every colour a step of a ramp, ordered dither between two neighbouring steps
// where a soft transition is wanted, and lettering on a layer of its own.
#include <cairo.h>

#include <cstdint>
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
// colours given.
class Ramp {
 public:
  Ramp(std::initializer_list<std::uint32_t> keys, int steps);
  Colour operator[](int step) const;  // clamped to the ramp's ends
  int size() const { return static_cast<int>(steps_.size()); }
  int last() const { return size() - 1; }

 private:
  std::vector<Colour> steps_;
};

// How a filled shape picks its colours: one colour, or ramp steps along an
// axis in flat bands, `soft` (0..1) of each boundary between two bands
// crossed with a 4x4 ordered dither of the two steps.
struct Shade {
  enum class Axis { Flat, Vertical, Horizontal, Radial };
  Axis axis = Axis::Flat;
  std::vector<Colour> steps;
  double from = 0, to = 1;  // rows, units across, or radius in units, where t is 0 and 1
  double cx = 0, cy = 0;    // the centre of a radial shade, in units
  double first = 0, last = 0;  // the ramp positions at t = 0 and t = 1
  double soft = 0;

  Shade(Colour c) : steps{c} {}  // NOLINT: a colour is the flat shade
  static Shade Vertical(const Ramp& ramp, double y0, double y1, double first, double last, double soft = 0);
  static Shade Horizontal(const Ramp& ramp, double x0, double x1, double first, double last, double soft = 0);
  static Shade Radial(const Ramp& ramp, double cx, double cy, double radius, double first, double last,
                      double soft = 0);

 private:
  Shade() = default;
  static Shade Along(Axis axis, const Ramp& ramp, double from, double to, double first, double last, double soft);
};

// A box in pixels, both corners inclusive.
struct PixelBox {
  int x0, y0, x1, y1;
  bool Overlaps(const PixelBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Where the lines and sparkles that tests check were drawn.
struct LayoutEntry {
  std::string kind;  // text, device, menu or sparkle
  int number;
  std::string text;
  PixelBox box;
};

// What the tool makes of a picture: its colours, the pixels it dithered on
// purpose and where its lettering and sparkles are.
struct Drawing {
  std::vector<Colour> pixels;
  std::vector<bool> dithered;
  std::vector<LayoutEntry> layout;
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
  // units climb up to `steps` steps of it, fewer further out, the bands
  // crossed with ordered dither as in a soft shade.
  void Glow(const Ramp& ramp, double cx, double cy, double radius, double steps, double soft);
  Colour At(int x, int y) const { return pixels_[Index(x, y)]; }

  // Lettering lies above everything else, whatever is painted after it.
  void LetterPixel(int x, int y, Colour c);
  // Lettering boxes are placed first: stars and sparkles keep clear of them.
  void AddText(const std::string& kind, int number, const std::string& text, PixelBox box);
  bool NearText(PixelBox box, int margin) const;
  void AddSparkle(PixelBox box);

  Drawing Finish() const;

 private:
  static int Index(int x, int y) { return y * kWidth + x; }
  // Renders the current path into the coverage mask and returns its
  // bounding box in pixels, empty when nothing is covered.
  std::optional<PixelBox> Cover(bool stroke);
  void Paint(const PixelBox& box, const Shade& shade);
  // The step to take at (x, y) for a position between two steps, and
  // whether the pixel is then part of an ordered dither.
  int Step(int x, int y, double position, double soft);

  cairo_surface_t* mask_;
  cairo_t* cr_;
  std::vector<Colour> pixels_;
  std::vector<std::optional<Colour>> letters_;
  std::vector<bool> dithered_;
  std::vector<LayoutEntry> layout_;
};

}  // namespace art
