// SPDX-License-Identifier: MIT
// The motifs: stars, snow, firs, the tree, a cottage, gifts, holly, lights.
#include "tools/pictures/scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;
using Point = std::array<double, 2>;

// A smooth curve through the points (Catmull-Rom as Bezier segments).
void SmoothThrough(cairo_t* cr, const std::vector<Point>& p) {
  // Goes on from the current point, so the caller must move to p[0] first. The ends have no outer
  // neighbour and use themselves instead; fewer than two points add nothing.
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const Point& p0 = p[i == 0 ? 0 : i - 1];
    const Point& p1 = p[i];
    const Point& p2 = p[i + 1];
    const Point& p3 = p[std::min(i + 2, p.size() - 1)];
    // The control points lie a sixth of the way along the chord between a point's neighbours.
    // Adjoining segments share that direction, so the curve has no kink at a point.
    cairo_curve_to(cr, p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6, p2[0] - (p3[0] - p1[0]) / 6,
                   p2[1] - (p3[1] - p1[1]) / 6, p2[0], p2[1]);
  }
}

// Floor rather than a plain cast, which rounds towards zero and would put -0.25 into column 0
// instead of -1. Only x is scaled: a unit of height is one pixel.
int PixelX(double x) { return static_cast<int>(std::floor(x * kPixelsPerUnit)); }
int PixelY(double y) { return static_cast<int>(std::floor(y)); }

// A point on the sagging string of lights from (x0, y0) to (x1, y1).
Point OnSwag(double x0, double y0, double x1, double y1, double sag, double u) {
  // The term 4u(1 - u) is 0 at both ends and 1 at u = 0.5, so `sag` is the drop in the middle; y
  // grows downwards.
  return {x0 + (x1 - x0) * u, y0 + (y1 - y0) * u + 4 * sag * u * (1 - u)};
}

}  // namespace

double Random::Next() {
  // Each state follows from the one before, so a picture repeats exactly from the same seed.
  // Adding or removing a draw shifts everything drawn after it.
  state_ = state_ * 1664525u + 1013904223u;
  // The low 8 bits of such a generator repeat in short cycles and are dropped. Dividing a 32-bit
  // state's other 24 bits by 2^24 gives 0 up to, but not including, 1.
  return (state_ >> 8) / 16777216.0;
}

void Circle(cairo_t* cr, double x, double y, double r) {
  // Without a new sub-path cairo would draw a line from the current point to the start of the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  // The scaling covers just the path; it is undone before the caller strokes, so the line keeps an
  // even width. Neither radius may be 0, as cairo cannot work with a scale of 0.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Quarter arcs clockwise from the top right; cairo adds the straight sides between them. The
  // radius must not exceed half the width or height, or the corners cross.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void Rect(Canvas& canvas, double x, double y, double w, double h, const Shade& shade) {
  cairo_rectangle(canvas.cr(), x, y, w, h);
  canvas.Fill(shade);
}

void Stars(Canvas& canvas, Random& random, int count, double bottom) {
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(random.Between(1, kWidth - 1));
    const int y = static_cast<int>(random.Between(1, bottom));
    // Dims towards the horizon, to half at `bottom`. A cross needs more than 0.85, so crosses
    // appear only in the top 30 per cent of the band, where the factor 1 - 0.5 * y / bottom is
    // still above that.
    const double bright = random.Next() * (1.0 - 0.5 * y / bottom);
    const bool warm = random.Next() < 0.25;
    const bool cross = bright > 0.85;
    const PixelBox box = cross ? PixelBox{x - 1, y - 1, x + 1, y + 1} : PixelBox{x, y, x, y};
    // Tested after the random draws, so a star dropped near lettering leaves the positions of the
    // later ones unchanged.
    if (canvas.NearText(box, 2)) continue;
    // As `bright` stays below 1, the gold index runs from 8 to 11 and the snow index from 6 to 11.
    const Colour c =
        warm ? ramps::kGold[static_cast<int>(8 + bright * 3.5)] : ramps::kSnow[static_cast<int>(6 + bright * 5.9)];
    canvas.Pixel(x, y, cross ? ramps::kSnow[11] : c);
    if (cross)
      for (const auto& d : {std::array<int, 2>{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) canvas.Pixel(x + d[0], y + d[1], c);
    canvas.AddSparkle(box);
  }
}

void Sparkle(Canvas& canvas, double x, double y, int arm, const Ramp& ramp) {
  const int px = PixelX(x), py = PixelY(y);
  // Pixels are taller than wide: the vertical arms are shorter.
  const int up = arm - arm / 3;
  // The whole box is tested before a pixel is set, so a sparkle near lettering is left out
  // entirely rather than cut.
  const PixelBox box{px - arm, py - up, px + arm, py + up};
  if (canvas.NearText(box, 2)) return;
  for (int d = 1; d <= arm; ++d) {
    // Fades outwards in integer steps: with a last step of 11 and an arm of 3, the pixels take
    // steps 10, 7 and 4 around a centre of 11.
    const Colour c = ramp[ramp.last() - 1 - 2 * (d - 1) * ramp.last() / (2 * arm + 1)];
    canvas.Pixel(px - d, py, c);
    canvas.Pixel(px + d, py, c);
    if (d <= up) canvas.Pixel(px, py - d, c), canvas.Pixel(px, py + d, c);
  }
  canvas.Pixel(px, py, ramp[ramp.last()]);
  canvas.AddSparkle(box);
}

void Moon(Canvas& canvas, double x, double y, double radius) {
  // Centred on a pixel corner, the disc's rows mirror left to right and top
  // to bottom: a round outline with no lumps.
  x = std::round(x * kPixelsPerUnit) / kPixelsPerUnit, y = std::round(y);
  // The glow goes down first, so the disc painted later covers its middle.
  canvas.Glow(ramps::kNight, x, y, radius * 4.5, 3);
  canvas.KeepClear("moon", {PixelX(x - radius), PixelY(y - radius), PixelX(x + radius), PixelY(y + radius)});
  cairo_t* cr = canvas.cr();
  Circle(cr, x, y, radius);
  // The light's centre is up and left of the disc's, which leaves the lower right in shade.
  canvas.Fill(Shade::Radial(ramps::kStone, x - radius * 0.35, y - radius * 0.35, radius * 1.5, 9, 6));
  // Craters as flat patches one step darker, away from the lit rim.
  for (const auto& crater : {std::array<double, 3>{0.3, -0.1, 0.24}, {-0.28, 0.32, 0.2}, {0.18, 0.5, 0.13}}) {
    // Offsets and sizes are shares of the radius. The crater nearest the rim reaches sqrt(0.18² +
    // 0.5²) + 0.13 = 0.66 of it, so none breaks the outline.
    Circle(cr, x + crater[0] * radius, y + crater[1] * radius, crater[2] * radius);
    canvas.Fill(ramps::kStone[6]);
  }
}

void Snowflakes(Canvas& canvas, Random& random, int count, double top, double bottom) {
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(random.Between(1, kWidth - 1));
    // One pixel is kept free at top and bottom for the arms of a near flake.
    const int y = static_cast<int>(random.Between(top + 1, bottom - 1));
    const bool near = random.Next() < 0.2;
    const PixelBox box = near ? PixelBox{x - 1, y - 1, x + 1, y + 1} : PixelBox{x, y, x, y};
    // As with the stars, the skip comes after the draws, so moving a text does not reshuffle the
    // other flakes.
    if (canvas.NearText(box, 1)) continue;
    canvas.Pixel(x, y, ramps::kSnow[11]);
    if (near)
      for (const auto& d : {std::array<int, 2>{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        canvas.Pixel(x + d[0], y + d[1], ramps::kSnow[9]);
    canvas.AddSparkle(box);
  }
}

void SnowRidge(Canvas& canvas, Random& random, double y, double swell, double bottom, double first, double last) {
  std::vector<Point> crest;
  const double phase = random.Between(0, 2 * kPi);
  // Starts outside the left edge so that the curve's end is not seen.
  for (double x = -20; x <= kUnitsWide + 20; x += 22) {
    const double wave = std::sin(x / kUnitsWide * 2.4 * kPi + phase) * swell;
    // The sine makes 1.2 waves across the picture; the jitter adds at most a quarter of the swell,
    // which keeps the points within 1.25 swells of y.
    crest.push_back({x, y + wave + random.Between(-swell, swell) * 0.25});
  }
  cairo_t* cr = canvas.cr();
  // Used twice: closed down to `bottom` for the body of snow, then open for the lit line, which
  // would otherwise run round the sides too.
  auto crest_path = [&] {
    cairo_new_path(cr);
    cairo_move_to(cr, crest[0][0], crest[0][1]);
    SmoothThrough(cr, crest);
  };
  crest_path();
  cairo_line_to(cr, kUnitsWide + 20, bottom);
  cairo_line_to(cr, -20, bottom);
  cairo_close_path(cr);
  // The snow darkens with depth below the crest, following its rise and fall.
  auto crest_at = [crest](double x) {
    // Starts at 1 and stops at the last point, so k - 1 and k are both valid for any x.
    std::size_t k = 1;
    while (k + 1 < crest.size() && crest[k][0] < x) ++k;
    // Straight-line height between two crest points: with points at -20 and 2, x = -9 gives t =
    // 0.5, their mean. The clamp holds the end heights beyond the crest.
    const double t = std::clamp((x - crest[k - 1][0]) / (crest[k][0] - crest[k - 1][0]), 0.0, 1.0);
    return crest[k - 1][1] + (crest[k][1] - crest[k - 1][1]) * t;
  };
  canvas.Fill(Shade::BelowEdge(ramps::kSnow, crest_at, bottom - y, first, last));
  crest_path();  // moonlight on the crest
  // `first` must leave one brighter step above it in the ramp.
  canvas.Stroke(1.0, ramps::kSnow[static_cast<int>(first) + 1]);
}

void Fir(Canvas& canvas, double x, double base, double height, double width, int light, bool snow) {
  cairo_t* cr = canvas.cr();
  const double trunk = height * 0.08;
  // Painted before the tiers and taller than the part that shows: the lowest skirt ends at base -
  // trunk and hides the upper 0.6 of a trunk height.
  Rect(canvas, x - width * 0.06, base - trunk * 1.6, width * 0.12, trunk * 1.6, ramps::kWood[1]);
  // A small fir has fewer tiers, each with one shelf of snow: at that size
  // caps and clumps would read as noise.
  const bool small = height < 26;
  const int kTiers = small ? 3 : 4;
  const double crown = height - trunk;
  // Snowy firs are drawn from the top down, so each tier's snow lies on the
  // skirt above; bare ones from the bottom up, each skirt shading the tier
  // below it.
  for (int step = 0; step < kTiers; ++step) {
    const int tier = snow ? step : kTiers - 1 - step;
    // Tiers overlap so that no sky shows between them. At height 100 with four tiers the crown is
    // 92: the top tier's foot is 52 above the base, while the next tier's apex is already at 83.
    const double apex = base - trunk - crown + crown * tier / kTiers * 0.72;
    const double foot = base - trunk - crown + crown * (0.36 + 0.64 * (tier + 1.0) / kTiers);
    // Half the tier's width, growing to half of `width` at the lowest tier.
    const double half = width * 0.5 * (0.42 + 0.58 * (tier + 1.0) / kTiers);
    // A bare fir's tiers flare out at their feet, so each skirt stands out
    // from the one below it.
    const double waist = snow ? 0.3 : 0.18, flare = snow ? 0.8 : 0.6;
    // Builds the outline, moved down by `dy`, without painting it; the same shape serves for the
    // shade and for the tier itself.
    auto tier_path = [&](double dy) {
      cairo_new_path(cr);
      cairo_move_to(cr, x, apex + dy);
      cairo_curve_to(cr, x + half * waist, apex + (foot - apex) * 0.5 + dy, x + half * flare, foot - 1.5 + dy, x + half,
                     foot + dy);
      // The skirt hangs in scallops, branch tips at their points; a bare
      // fir's branches droop deeper.
      const int scallops = snow ? 4 : 5;
      const double droop = snow ? 3.0 : 4.5;
      // Runs from the right foot to the left, each curve starting at the tip where the last one
      // ended; s = 0 ends exactly at x - half, where the left side begins.
      for (int s = scallops - 1; s >= 0; --s) {
        const double sx = x - half + 2 * half * s / scallops, span = 2 * half / scallops;
        // The outermost scallops droop least, so the tips keep some body.
        const double d = s == 0 || s == scallops - 1 ? droop * 0.4 : droop;
        cairo_curve_to(cr, sx + span * 0.7, foot - d + dy, sx + span * 0.25, foot - d * 0.66 + dy, sx, foot + dy);
      }
      cairo_curve_to(cr, x - half * flare, foot - 1.5 + dy, x - half * waist, apex + (foot - apex) * 0.5 + dy, x,
                     apex + dy);
      cairo_close_path(cr);
    };
    // The lowest tier casts no shade, having no tier under it. The shade must go down before the
    // tier's own fill, which leaves just the part below the skirt showing.
    if (!snow && tier < kTiers - 1) {
      tier_path(2);  // its shade on the tier below, never on the sky
      canvas.Fill(Shade::Step(ramps::kPine, std::max(0, light - 4)).Over(ramps::kPine));
    }
    tier_path(0);
    // Each tier lit from the left and from above: brightest at its outer
    // left tips, darkest high on the right where the tier above shades it.
    canvas.Fill(
        Shade::Radial(ramps::kPine, x - half * 1.05, foot - (foot - apex) * 0.15, half * 2.1, light, light - 4));
    if (!snow) continue;
    // A single ellipse of snow replaces the cap and clumps, and the rest of the step is skipped.
    if (small) {
      Ellipse(cr, x - half * 0.25, foot - 0.8, half * 0.7, 1.1);
      canvas.Fill(ramps::kSnow[tier == 0 ? 11 : 10]);
      continue;
    }
    // The snow cap reaches about a third of the way down the tier, further on the left than on the
    // right.
    const double cap = apex + (foot - apex) * 0.34;
    cairo_new_path(cr);
    cairo_move_to(cr, x, apex);
    cairo_curve_to(cr, x + half * 0.15, apex + (cap - apex) * 0.5, x + half * 0.3, cap, x + half * 0.25, cap + 1);
    cairo_curve_to(cr, x, cap - 1.5, x - half * 0.2, cap + 2, x - half * 0.45, cap + 1.5);
    cairo_curve_to(cr, x - half * 0.3, cap, x - half * 0.1, apex + (cap - apex) * 0.4, x, apex);
    canvas.Fill(ramps::kSnow[11]);
    for (int s = 0; s < 3; ++s) {
      // Centres at 0.8, 0.48 and 0.16 of the half width left of the trunk, the outermost the
      // brightest.
      Ellipse(cr, x - half * (0.8 - s * 0.32), foot - 1.2, half * 0.14, 1.3);
      canvas.Fill(ramps::kSnow[s == 0 ? 11 : 9]);
    }
  }
}

void Star(Canvas& canvas, double x, double y, double radius, const Ramp& ramp) {
  cairo_t* cr = canvas.cr();
  auto star_path = [&](double r) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
      // Starts straight up and turns 36 degrees a step; even points lie on the radius, odd ones at
      // 0.45 of it, which makes five tips.
      const double angle = -kPi / 2 + i * kPi / 5;
      const double ri = i % 2 == 0 ? r : r * 0.45;
      cairo_line_to(cr, x + std::cos(angle) * ri, y + std::sin(angle) * ri);
    }
    cairo_close_path(cr);
  };
  // Three stars from large and dark to small and bright, each leaving a border of the one before.
  // With a last step of 11 they take steps 3, 8 and 11.
  star_path(radius + 0.9);
  canvas.Fill(ramp[ramp.last() * 3 / 10]);
  star_path(radius);
  canvas.Fill(ramp[ramp.last() * 3 / 4]);
  star_path(radius * 0.5);
  canvas.Fill(ramp[ramp.last()]);
}

void Bauble(Canvas& canvas, double x, double y, double radius, const Ramp& ramp) {
  // The cap comes first: it spans 1.3 to 0.85 radii above the centre, so the ball covers its lower
  // edge and no gap shows.
  Rect(canvas, x - radius * 0.35, y - radius * 1.3, radius * 0.7, radius * 0.45, ramps::kGold[8]);
  Circle(canvas.cr(), x, y, radius);
  // Three steps, the light from the upper left, and one pixel of shine.
  canvas.Fill(Shade::Radial(ramp, x - radius * 0.4, y - radius * 0.45, radius * 1.6, ramp.last() - 1, ramp.last() - 4));
  canvas.Pixel(PixelX(x - radius * 0.4), PixelY(y - radius * 0.45), ramps::kSnow[11]);
}

void ChristmasTree(Canvas& canvas, Random& random, double x, double base, double height, double width) {
  Fir(canvas, x, base, height, width, 7, false);
  cairo_t* cr = canvas.cr();
  const double top = base - height;
  const std::array<Colour, 4> bulbs = {ramps::kRed[7], ramps::kGold[10], ramps::kBlue[6], ramps::kSnow[11]};
  // Strings of lights sweep across the crown, wider as they fall: a gold
  // line with one-pixel bulbs on it, both only where they lie on the tree.
  for (int row = 0; row < 5; ++row) {
    // Runs from 1/6 to 5/6, which keeps the strings off the tip and the lowest edge.
    const double t = (row + 1.0) / 6.0;
    const double y = top + height * 0.16 + t * height * 0.7;
    const double half = width * 0.5 * (0.2 + 0.62 * t);
    const double x0 = x - half, y0 = y - 3, x1 = x + half * 0.92, y1 = y - 5;
    const double sag = 3.5;
    // From 3 bulbs on the top string to 11 on the lowest.
    const int lights = 3 + row * 2;
    std::vector<std::array<int, 3>> lit;  // x, y and colour of the bulbs on the tree
    for (int i = 0; i < lights; ++i) {
      const Point p = OnSwag(x0, y0, x1, y1, sag, (i + 0.5) / lights);
      const int bx = PixelX(p[0]), by = PixelY(p[1]) + 1;
      // Tested before the string is stroked, because its gold would no longer count as pine around
      // a bulb. Adding the row to the colour index shifts the colours from one string to the next.
      if (canvas.PaintedIn({bx - 1, by - 1, bx + 1, by + 1}, ramps::kPine)) lit.push_back({bx, by, (i + row) % 4});
    }
    cairo_new_path(cr);
    for (int k = 0; k <= 24; ++k) {
      const Point p = OnSwag(x0, y0, x1, y1, sag, k / 24.0);
      cairo_line_to(cr, p[0], p[1]);
    }
    // Painted over pine alone, so the ends of the string do not hang in the sky; the bulbs follow,
    // or the line would cover them.
    canvas.Stroke(0.9, Shade(ramps::kGold[7]).Over(ramps::kPine));
    for (const auto& bulb : lit) canvas.Pixel(bulb[0], bulb[1], bulbs[static_cast<std::size_t>(bulb[2])]);
  }
  for (int i = 0; i < 6; ++i) {
    const double t = 0.3 + 0.65 * (i + random.Next() * 0.5) / 6;
    // Sides alternate and the reach grows with the depth. It comes to at most 0.32 * 0.83 = 0.27
    // of the width from the trunk, well within the skirts.
    const double bx = x + (i % 2 == 0 ? -1 : 1) * random.Between(0.15, 0.32) * width * (0.2 + 0.7 * t);
    Bauble(canvas, bx, top + height * (0.12 + 0.76 * t), 2.4, i % 2 == 0 ? ramps::kRed : ramps::kGold);
  }
  // Last, so that it covers the tip of the crown.
  Star(canvas, x, top + 1, 6.5, ramps::kGold);
}

void Cottage(Canvas& canvas, double x, double base, double width) {
  cairo_t* cr = canvas.cr();
  const double wall = width * 0.55;
  const double left = x - width / 2;
  // The windows' light on the snow in front.
  canvas.Glow(ramps::kSnow, x, base + 4, width * 0.7, 2);
  // Smoke drifts up and away from the chimney, fading into the sky.
  const double chimney_x = left + width * 0.68, chimney_top = base - wall - width * 0.45;
  // From the farthest puff to the nearest, so the nearer overlap. The integer division gives snow
  // steps 4, 5, 5 and 6: smoke near the chimney is the brightest.
  for (int puff = 3; puff >= 0; --puff) {
    Circle(cr, chimney_x + width * 0.05 + puff * 3.5, chimney_top - 2.5 - puff * 4.5, 1.3 + puff * 0.6);
    canvas.Fill(ramps::kSnow[6 - (puff + 1) / 2]);
  }
  // The chimney's foot ends below the slope of the roof, which is painted later and hides it.
  Rect(canvas, chimney_x, chimney_top, width * 0.12, width * 0.3, ramps::kRed[2]);
  Rect(canvas, chimney_x - 0.8, chimney_top - 1, width * 0.12 + 1.6, 2, ramps::kSnow[11]);
  // Log walls: alternate bands with a dark seam between them.
  for (int log = 0; log * 3 < wall; ++log) {
    const double ly = base - wall + log * 3;
    // The last log is cut off at the base when the wall is not a multiple of 3 high.
    Rect(canvas, left, ly, width, std::min(3.0, base - ly), ramps::kWood[log % 2 == 0 ? 4 : 3]);
    Rect(canvas, left, ly + 2, width, 1, ramps::kWood[1]);
  }
  const double wy = base - wall * 0.8, wh = wall * 0.4, ww = width * 0.2;
  // The windows take 10 to 30 and 70 to 90 per cent of the width; the door takes 37 to 55, so they
  // do not meet.
  for (double wx : {left + width * 0.1, left + width * 0.7}) {
    // A dark rectangle one unit larger goes under the pane and shows as its frame; the two bars
    // then split the light into four, and snow lies on the sill.
    Rect(canvas, wx - 1, wy - 1, ww + 2, wh + 2, ramps::kWood[0]);
    Rect(canvas, wx, wy, ww, wh, Shade::Vertical(ramps::kFlame, wy, wy + wh, 7, 5));
    Rect(canvas, wx + ww / 2 - 0.5, wy, 1, wh, ramps::kWood[1]);
    Rect(canvas, wx, wy + wh / 2 - 0.5, ww, 1, ramps::kWood[1]);
    Rect(canvas, wx - 1.5, wy + wh + 0.5, ww + 3, 1.5, ramps::kSnow[11]);
  }
  // The door between the windows, lamp-lit at its edge.
  const double dw = width * 0.18, dh = wall * 0.72, dx = x - dw / 2 - width * 0.04;
  Rect(canvas, dx - 1, base - dh - 1, dw + 2, dh + 1, ramps::kWood[0]);
  Rect(canvas, dx, base - dh, dw, dh, Shade::Horizontal(ramps::kWood, dx, dx + dw, 3, 2));
  Rect(canvas, dx + dw * 0.72, base - dh * 0.5, 1, 1, ramps::kGold[10]);
  // The roof is all snow, thick at the eaves.
  cairo_new_path(cr);
  // The eaves overhang the walls by a tenth of the width on each side, and the lower edge sags to
  // cover the top of the logs.
  cairo_move_to(cr, left - width * 0.1, base - wall + 1);
  cairo_line_to(cr, x, base - wall - width * 0.42);
  cairo_line_to(cr, left + width * 1.1, base - wall + 1);
  cairo_curve_to(cr, left + width * 0.8, base - wall + 3.5, left + width * 0.2, base - wall + 2.5, left - width * 0.1,
                 base - wall + 1);
  cairo_close_path(cr);
  canvas.Fill(Shade::Horizontal(ramps::kSnow, left, left + width, 11, 8));
}

void Gift(Canvas& canvas, double x, double base, double w, double h, const Ramp& wrap) {
  // The wrap's ramp needs at least six steps, since the shade reaches down to last() - 5.
  Rect(canvas, x, base - h, w, h, Shade::Horizontal(wrap, x, x + w, wrap.last() - 2, wrap.last() - 5));
  Rect(canvas, x, base - h, w, 1, wrap[wrap.last() - 1]);  // the lid's lit edge
  const Colour ribbon = ramps::kGold[9];
  Rect(canvas, x + w / 2 - 0.8, base - h, 1.6, h, ribbon);
  Rect(canvas, x, base - h / 2 - 0.5, w, 1, ribbon);
  cairo_t* cr = canvas.cr();
  for (int side : {-1, 1}) {
    // The loops of the bow rest on the lid: their lowest point is 0.1 below its top edge, so no
    // gap shows.
    Ellipse(cr, x + w / 2 + side * 2.0, base - h - 1.3, 2.0, 1.4);
    canvas.Stroke(1.0, ribbon);
  }
}

void Holly(Canvas& canvas, double x, double y, double size, double angle) {
  cairo_t* cr = canvas.cr();
  // Saved twice, here for the sprig and again for each leaf, so that a leaf's turn does not add to
  // the next one's.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  for (double leaf_angle : {-0.55, 0.55, kPi}) {
    cairo_save(cr);
    cairo_rotate(cr, leaf_angle);
    const double length = size, w = size * 0.3;
    auto leaf = [&] {
      cairo_new_path(cr);
      cairo_move_to(cr, 0, 0);
      // Spiky edges: points out, hollows in, along both sides.
      for (int side : {1, -1})
        for (int k = 1; k <= 4; ++k) {
          // One side runs from stem to tip and the other back, so the outline closes without
          // crossing: t goes 0.25, 0.5, 0.75, 1 and then 0.75, 0.5, 0.25, 0.
          const double t = side > 0 ? k / 4.0 : 1 - k / 4.0;
          const double tm = side > 0 ? (k - 0.5) / 4.0 : 1 - (k - 0.5) / 4.0;
          // A hollow at 0.7 of the leaf's curve comes before each point at 1.15 of it; the
          // difference makes the spikes.
          cairo_line_to(cr, length * tm, side * std::sin(kPi * tm) * w * 0.7);
          cairo_line_to(cr, length * t, side * std::sin(kPi * t) * w * 1.15);
        }
      cairo_close_path(cr);
    };
    leaf();
    // The outline is stroked before the fill, which covers its inner half and leaves a thin dark
    // edge.
    canvas.Stroke(1.6, ramps::kPine[0]);
    leaf();
    canvas.Fill(ramps::kPine[5]);
    // The lit half of the leaf, then its vein.
    cairo_new_path(cr);
    cairo_move_to(cr, length * 0.1, 0);
    for (int k = 1; k <= 8; ++k) cairo_line_to(cr, length * k / 9.0, -std::sin(kPi * k / 9.0) * w * 0.75);
    cairo_line_to(cr, length * 0.9, 0);
    cairo_close_path(cr);
    canvas.Fill(ramps::kPine[6]);
    cairo_move_to(cr, length * 0.15, 0);
    cairo_line_to(cr, length * 0.85, 0);
    canvas.Stroke(0.8, ramps::kPine[8]);
    cairo_restore(cr);
  }
  std::vector<Point> berries;
  for (const Point& b : {Point{-0.12, -0.12}, {0.14, -0.05}, {0.0, 0.14}}) {
    double bx = b[0] * size, by = b[1] * size;
    // Finds where the turned berries land, and must run before the restore. Device pixels are
    // divided back into units across, so the berries are drawn unturned and their light stays at
    // the upper left whatever `angle` is.
    cairo_user_to_device(cr, &bx, &by);
    berries.push_back({bx / kPixelsPerUnit, by});
  }
  cairo_restore(cr);
  for (const Point& b : berries) {
    const double r = size * 0.14;
    // A dark disc 0.8 larger sets the berry off from the leaves and from its neighbours.
    Circle(cr, b[0], b[1], r + 0.8);
    canvas.Fill(ramps::kRed[1]);
    Circle(cr, b[0], b[1], r);
    canvas.Fill(Shade::Radial(ramps::kRed, b[0] - r * 0.4, b[1] - r * 0.4, r * 1.6, 6, 3));
    canvas.Pixel(PixelX(b[0] - r * 0.4), PixelY(b[1] - r * 0.4), ramps::kRed[8]);
  }
}

void Candle(Canvas& canvas, double x, double base, double height, double width, const Ramp& lit) {
  cairo_t* cr = canvas.cr();
  const double top = base - height;
  const double flame_y = top - width * 0.35;
  // The glow lies behind everything else, so it is painted first.
  canvas.Glow(lit, x, flame_y - width * 0.6, width * 7, 4);
  Rect(canvas, x - width / 2, top, width, height, Shade::Horizontal(ramps::kWood, x - width / 2, x + width / 2, 9, 6));
  Ellipse(cr, x, top, width / 2, width * 0.16);
  canvas.Fill(ramps::kWood[9]);
  // Wax that ran down the lit side.
  for (const Point& drip : {Point{-0.32, 0.22}, {-0.05, 0.12}, {0.22, 0.3}}) {
    const double dx = x + drip[0] * width;
    // The corner radius 0.079 is just under half of the drip's width of 0.16, which rounds its end
    // without the corners crossing.
    RoundedRect(cr, dx - width * 0.08, top, width * 0.16, drip[1] * height, width * 0.079);
    canvas.Fill(ramps::kWood[9]);
  }
  // A brass dish under the candle.
  Ellipse(cr, x, base, width * 1.3, width * 0.3);
  canvas.Fill(Shade::Vertical(ramps::kGold, base - width * 0.3, base + width * 0.3, 10, 5));
  // The wick runs from the flame's centre to the wax; the flame, drawn later, hides all but its
  // foot.
  Rect(canvas, x - 0.4, flame_y, 0.8, top - flame_y, ramps::kWood[0]);
  const double fh = width * 1.5, fw = width * 0.32;
  for (int layer = 0; layer < 3; ++layer) {
    // Layers of 1, 0.7 and 0.4 of the full height share one foot, so the brighter inner flames sit
    // low inside the outer one. They take flame steps 3, 5 and 7.
    const double k = 1.0 - layer * 0.3;
    cairo_new_path(cr);
    cairo_move_to(cr, x, flame_y - fh * k);
    cairo_curve_to(cr, x + fw * 1.6 * k, flame_y - fh * 0.35 * k, x + fw * 1.2 * k, flame_y + fw * 0.9, x,
                   flame_y + fw * 0.9);
    cairo_curve_to(cr, x - fw * 1.2 * k, flame_y + fw * 0.9, x - fw * 1.6 * k, flame_y - fh * 0.35 * k, x,
                   flame_y - fh * k);
    canvas.Fill(ramps::kFlame[3 + 2 * layer]);
  }
}

void FairyLights(Canvas& canvas, double x0, double x1, double y, int swags, double sag) {
  cairo_t* cr = canvas.cr();
  const double span = (x1 - x0) / swags;
  cairo_new_path(cr);
  // One path for the whole wire: a swag ends at the point where the next begins, so the joins do
  // not show.
  for (int s = 0; s < swags; ++s)
    for (int k = 0; k <= 20; ++k) {
      const Point p = OnSwag(x0 + s * span, y, x0 + (s + 1) * span, y, sag, k / 20.0);
      cairo_line_to(cr, p[0], p[1]);
    }
  canvas.Stroke(1.0, ramps::kPine[1]);
  const std::array<const Ramp*, 5> colours = {&ramps::kRed, &ramps::kGold, &ramps::kBlue, &ramps::kPine,
                                              &ramps::kFlame};
  constexpr int kPerSwag = 3;
  for (int s = 0; s < swags; ++s)
    for (int b = 0; b < kPerSwag; ++b) {
      // Bulbs hang at 1/6, 1/2 and 5/6 of a swag, clear of the points where it is held up.
      const Point p = OnSwag(x0 + s * span, y, x0 + (s + 1) * span, y, sag, (b + 0.5) / kPerSwag);
      // The count runs on from swag to swag. With three bulbs and five colours the second swag
      // starts at colour 3 and the third at 6 % 5 = 1, so neighbours differ.
      const Ramp& ramp = *colours[static_cast<std::size_t>(s * kPerSwag + b) % colours.size()];
      Rect(canvas, p[0] - 0.9, p[1], 1.8, 1.5, ramps::kStone[5]);
      // The bulb's top is one unit below the wire and overlaps the foot of its socket.
      Ellipse(cr, p[0], p[1] + 4, 2.2, 3);
      canvas.Fill(Shade::Radial(ramp, p[0] - 0.8, p[1] + 3, 4.5, ramp.last(), ramp.last() - 5));
    }
}

void Garland(Canvas& canvas, double y, double sag) {
  constexpr int kSwags = 3;
  const double span = kUnitsWide / kSwags;
  auto rope_y = [&](double x) {
    // Four spans are added because fmod keeps the sign of a negative x, which would bend the rope
    // upwards left of the edge. For a span of 90, x = -4 gives 86 / 90 = 0.96.
    const double u = std::fmod(x + span * 4, span) / span;
    return y + sag * 4 * u * (1 - u);
  };
  cairo_t* cr = canvas.cr();
  cairo_new_path(cr);
  for (double x = -4; x <= kUnitsWide + 4; x += 1) cairo_line_to(cr, x, rope_y(x));
  canvas.Stroke(7, Shade::Vertical(ramps::kPine, y - 3, y + sag + 4, 3.5, 1));
  // Clumps of needles in a regular pattern: dark below, lit above.
  for (double x = -2; x <= kUnitsWide + 2; x += 4) {
    // Each clump takes the rope's height at its own x, so the needles follow the sag. The order
    // counts: the lighter clumps must lie over the darker.
    Ellipse(cr, x, rope_y(x) + 1.2, 2.6, 1.8);
    canvas.Fill(ramps::kPine[3]);
    Ellipse(cr, x + 2, rope_y(x + 2) - 1.3, 2.2, 1.5);
    canvas.Fill(ramps::kPine[5]);
    Ellipse(cr, x + 1.5, rope_y(x + 1.5) - 2.2, 1.0, 0.6);
    canvas.Fill(ramps::kPine[7]);
  }
  const std::array<const Ramp*, 3> colours = {&ramps::kRed, &ramps::kGold, &ramps::kBlue};
  for (int s = 0; s < kSwags; ++s) {
    const double mid = span * (s + 0.5);
    for (int b = -1; b <= 1; ++b) {
      const double bx = mid + b * span * 0.22;
      // Each hangs on a gold thread, one pixel wide, from under the rope.
      const double top = rope_y(bx) + 2;
      // The middle bauble hangs lower and is larger than the two beside it.
      const double drop = b == 0 ? 6 : 4;
      const double radius = b == 0 ? 4.2 : 3.4;
      // Snapped to the left edge of a pixel column, so the thread fills one column instead of
      // blurring over two. It runs one pixel past the drop to meet the bauble's cap.
      Rect(canvas, (PixelX(bx) + 0.01) / kPixelsPerUnit, top, 1 / kPixelsPerUnit, drop + 1, ramps::kGold[8]);
      // Centred on the thread's column and 1.3 radii below its end, which is the height of the
      // cap. Adding 3 keeps the colour index from going negative: s = 0, b = -1 gives 2, blue.
      Bauble(canvas, (PixelX(bx) + 0.5) / kPixelsPerUnit, top + drop + radius * 1.3, radius,
             *colours[static_cast<std::size_t>((s + b + 3) % 3)]);
    }
  }
  // One more bow than swags, so the first and last sit on the picture's edges and show half.
  for (int s = 0; s <= kSwags; ++s) {  // red bows where the swags meet
    const double bx = span * s;
    for (int side : {-1, 1}) {
      cairo_new_path(cr);
      cairo_move_to(cr, bx, y);
      cairo_line_to(cr, bx + side * 7, y - 4);
      cairo_line_to(cr, bx + side * 7, y + 3);
      cairo_close_path(cr);
      canvas.Fill(Shade::Radial(ramps::kRed, bx - 3, y - 3, 10, 6, 2.5));
      // A lighter fold inside the loop, then the tail hanging from the same point.
      cairo_move_to(cr, bx, y);
      cairo_line_to(cr, bx + side * 5.5, y - 2.5);
      cairo_line_to(cr, bx + side * 5.5, y);
      cairo_close_path(cr);
      canvas.Fill(ramps::kRed[6]);
      cairo_move_to(cr, bx, y);
      cairo_line_to(cr, bx + side * 4, y + 10);
      cairo_line_to(cr, bx + side * 2, y + 10);
      cairo_close_path(cr);
      canvas.Fill(ramps::kRed[4]);
    }
    // The knot comes last and covers the points where loops and tails meet.
    Circle(cr, bx, y, 1.8);
    canvas.Fill(ramps::kRed[7]);
  }
}

void Panel(Canvas& canvas, double x, double y, double w, double h, const Ramp& face, int step) {
  cairo_t* cr = canvas.cr();
  // Nested shapes, each painted over the one before, so what stays visible of a shape is its
  // border. The order from outside to inside must be kept.
  RoundedRect(cr, x, y, w, h, 5);
  canvas.Fill(ramps::kGold[3]);
  // The rim: lit along the top, in shade along the bottom.
  RoundedRect(cr, x + 0.8, y + 0.5, w - 1.6, h - 1, 4.5);
  canvas.Fill(Shade::Vertical(ramps::kGold, y, y + h, 10, 6));
  RoundedRect(cr, x + 2.5, y + 2, w - 5, h - 4, 3.5);
  canvas.Fill(ramps::kGold[3]);
  RoundedRect(cr, x + 3.3, y + 2.5, w - 6.6, h - 5, 3);
  // The face looks sunken: this darker shape stays visible as a line along the top, and the
  // lighter one, which starts a pixel lower, along the bottom and sides. `step` therefore needs a
  // ramp step on either side; with 2 the face uses steps 1, 3 and 2.
  canvas.Fill(face[step - 1]);
  RoundedRect(cr, x + 3.3, y + 3.5, w - 6.6, h - 6, 3);
  canvas.Fill(face[step + 1]);
  RoundedRect(cr, x + 4.1, y + 3.5, w - 8.2, h - 7, 2.5);
  canvas.Fill(face[step]);
}

}  // namespace art
