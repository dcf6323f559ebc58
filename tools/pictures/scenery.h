#pragma once
// The motifs the pictures are composed of, drawn in square units.
#include <cairo.h>

#include <cstdint>

#include "tools/pictures/canvas.h"

namespace art {

// A small fixed-start generator: the same pictures on every build.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  double Next();  // uniform in [0, 1)
  double Between(double low, double high) { return low + (high - low) * Next(); }

 private:
  std::uint32_t state_;
};

void FillRect(cairo_t* cr, double x, double y, double w, double h, Colour c);
void GradientRect(cairo_t* cr, double x, double y, double w, double h,
                  std::initializer_list<Colour> top_to_bottom);
// Darkens the corners, as the glass of a monitor does.
void Vignette(cairo_t* cr, double strength);
// A soft round light.
void Glow(cairo_t* cr, double x, double y, double radius, Colour c);

// Stars of one or a few pixels above `bottom`, brighter towards the top.
void Stars(cairo_t* cr, Random& random, int count, double bottom, double brightness);
// A four-pointed twinkle of a few pixels.
void Twinkle(cairo_t* cr, double x, double y, double size, Colour c);
void Moon(cairo_t* cr, double x, double y, double radius);
// Falling snow between `top` and `bottom`.
void Snowflakes(cairo_t* cr, Random& random, int count, double top, double bottom, double opacity);

// A snowy ridge from the left edge to the right, shaded from `light` at its
// crest to `shade` at `bottom`.
void SnowRidge(cairo_t* cr, Random& random, double y, double swell, double bottom, Colour light,
               Colour shade);
// A fir: `x` its axis, `base` the foot of its trunk; snow on its tiers when
// `snow` is above 0.
void Fir(cairo_t* cr, double x, double base, double height, double width, Colour dark, Colour light,
         double snow);
// A decorated, lit fir with a star on top.
void ChristmasTree(cairo_t* cr, Random& random, double x, double base, double height, double width);
void Star(cairo_t* cr, double x, double y, double radius, Colour inner, Colour outer);
void Cottage(cairo_t* cr, double x, double base, double width);

// A wrapped present standing on `base`, with ribbon and bow.
void Gift(cairo_t* cr, double x, double base, double w, double h, Colour wrap);
void Holly(cairo_t* cr, double x, double y, double size, double angle);
void Bauble(cairo_t* cr, double x, double y, double radius, Colour c);
void Candle(cairo_t* cr, double x, double base, double height, double width);
// A pair of beamed quavers, their heads' bottom at y.
void Quavers(cairo_t* cr, double x, double y, double size, Colour c);
// Five lines of a music staff sweeping across the picture from the height
// `left_y` to `right_y`.
void Staff(cairo_t* cr, double left_y, double right_y, Colour c);
void Crotchet(cairo_t* cr, double x, double y, double size, Colour c);
// A fir garland sagging between the edges, with baubles hanging from it.
void Garland(cairo_t* cr, Random& random, double y, double sag);
// A computer of the period, its screen full of code.
void Computer(cairo_t* cr, Random& random, double x, double y, double width);
// A painter's palette with dabs of paint and a brush across it.
void PaintersPalette(cairo_t* cr, double x, double y, double width);
// A rounded panel with a gold rim.
void Panel(cairo_t* cr, double x, double y, double w, double h, Colour top, Colour bottom);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace art
