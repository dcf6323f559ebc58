// SPDX-License-Identifier: MIT
#pragma once
// The ramps and motifs the pictures are composed of, laid out in square
// units and painted in ramp steps.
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

struct Point2 {
  double x, y;
};

// The ramps the pictures share, dark to light.
namespace ramps {
inline const Ramp kNight{{0x010208, 0x081030, 0x18266A, 0x3A4690, 0x6A64A8}, 12};
inline const Ramp kSnow{{0x141A40, 0x3C4A8C, 0x8090D0, 0xC8D4F4, 0xFFFFFF}, 12};
inline const Ramp kGold{{0x1C0800, 0x683400, 0xC07810, 0xF0B830, 0xFFE88C, 0xFFFFF0}, 12};
inline const Ramp kPine{{0x010A04, 0x073018, 0x16602C, 0x44A040, 0xB0E8A0}, 10};
inline const Ramp kRed{{0x180004, 0x700818, 0xC81828, 0xF06060, 0xFFD8D0}, 9};
inline const Ramp kBlue{{0x040A30, 0x1838A0, 0x4C80F0, 0xC8E4FF}, 8};
inline const Ramp kWood{{0x120602, 0x482008, 0x8C4C20, 0xD08C48, 0xF8D8A0}, 10};
inline const Ramp kFlame{{0x601400, 0xD04808, 0xFF9C18, 0xFFE060, 0xFFFFE8}, 8};
inline const Ramp kStone{{0x100E0C, 0x4C463C, 0x9C9480, 0xE0D8C0, 0xFFFCF0}, 10};
}  // namespace ramps

// Path builders, in units.
void Circle(cairo_t* cr, double x, double y, double r);
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Rect(Canvas& canvas, double x, double y, double w, double h, const Shade& shade);

// Stars of one pixel above `bottom`, the brightest with a cross; none near
// the lettering.
void Stars(Canvas& canvas, Random& random, int count, double bottom);
// A four-pointed sparkle in ramp steps, unless it would touch lettering.
void Sparkle(Canvas& canvas, double x, double y, int arm, const Ramp& ramp);
// The moon with its halo lighting the night ramp around it.
void Moon(Canvas& canvas, double x, double y, double radius);
// Falling snow between `top` and `bottom`: single flakes and a few crosses.
void Snowflakes(Canvas& canvas, Random& random, int count, double top, double bottom);

// A snowy ridge from edge to edge in steps `first` (at its crest) to `last`
// (at `bottom`) of the snow ramp, its crest lit one step brighter.
void SnowRidge(Canvas& canvas, Random& random, double y, double swell, double bottom, double first, double last);
// A fir: `x` its axis, `base` the foot of its trunk; its tiers lit from the
// left in four steps of the pine ramp starting at `light`, and snow on them
// when `snow`.
void Fir(Canvas& canvas, double x, double base, double height, double width, int light, bool snow);
// A decorated fir with strings of lights, baubles and a star on top.
void ChristmasTree(Canvas& canvas, Random& random, double x, double base, double height, double width);
void Star(Canvas& canvas, double x, double y, double radius, const Ramp& ramp);
// A log cottage with lit windows, a door and smoke from its chimney.
void Cottage(Canvas& canvas, double x, double base, double width);
// A wrapped present standing on `base`, with ribbon and bow.
void Gift(Canvas& canvas, double x, double base, double w, double h, const Ramp& wrap);
void Holly(Canvas& canvas, double x, double y, double size, double angle);
void Bauble(Canvas& canvas, double x, double y, double radius, const Ramp& ramp);
// A candle in a brass dish; its flame lights `lit` (the ramp behind it).
void Candle(Canvas& canvas, double x, double base, double height, double width, const Ramp& lit);
// A string of coloured bulbs sagging in `swags` loops from x0 to x1 (units)
// along row y, each bulb lit in its own ramp with a shine and a cap.
void FairyLights(Canvas& canvas, double x0, double x1, double y, int swags, double sag);
// A fir garland sagging between the edges, with baubles hanging from it.
void Garland(Canvas& canvas, double y, double sag);
// A panel with a bevelled gold rim and a flat face in step `step` of `face`,
// sunk by a shaded top and a lit bottom edge: the lines lettered on it lie
// on one colour.
void Panel(Canvas& canvas, double x, double y, double w, double h, const Ramp& face, int step);

}  // namespace art
