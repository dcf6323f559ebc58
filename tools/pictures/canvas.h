#pragma once
// A 320x200 drawing surface in square units, colours, fonts and lettering.
#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace art {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
// On a 4:3 screen a pixel of this mode is 5/6 as wide as it is high. Everything
// is drawn in square units, 1.2 pixels wide each, so circles stay round.
inline constexpr double kPixelsPerUnit = 1.2;
inline constexpr double kUnitsWide = kWidth / kPixelsPerUnit;
inline constexpr double kCentreX = kUnitsWide / 2;
// Rows from here down are where a carol's words appear.
inline constexpr int kWordsBandTop = 180;

struct Colour {
  double r, g, b, a = 1.0;
};
// 0xRRGGBB with an opacity.
Colour Hex(std::uint32_t rgb, double alpha = 1.0);
Colour Mix(Colour from, Colour to, double t);

// A box in pixels, both corners inclusive.
struct PixelBox {
  int x0, y0, x1, y1;
};
PixelBox ToPixels(double x0, double y0, double x1, double y1);

class Canvas {
 public:
  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  // The 64,000 pixels in screen order, red, green and blue 0..255 each.
  std::vector<std::uint8_t> Pixels() const;

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void SetColour(cairo_t* cr, Colour c);
// A vertical gradient from y0 to y1 with its stops evenly spread; the caller
// owns the pattern.
cairo_pattern_t* VerticalGradient(double y0, double y1, std::initializer_list<Colour> stops);
void FillWithGradient(cairo_t* cr, double y0, double y1, std::initializer_list<Colour> stops);

enum class Font { Script, Serif, SerifBold, Bookman, SansBold };
void SelectFont(cairo_t* cr, Font font, double size);

enum class Align { Left, Centre, Right };

struct TextStyle {
  Font font;
  double size;
  std::vector<Colour> fill;  // top to bottom over the height of the letters
  Colour outline{0, 0, 0, 0};
  double outline_width = 0;
  Colour shadow{0, 0, 0, 0};
  double shadow_dx = 0, shadow_dy = 0;
  Colour glow{0, 0, 0, 0};
  double glow_radius = 0;
};

// Letters one line with its baseline at y, anchored at x as `align` says;
// returns the box of its ink in pixels (letters and outline, not the glow).
PixelBox DrawText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double y,
                  Align align);
double TextWidth(cairo_t* cr, Font font, double size, std::string_view text);

}  // namespace art
