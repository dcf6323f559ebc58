// SPDX-License-Identifier: MIT
// The tree outline: 18 points turned about two axes, drawn line by line as
// if by a pen, each line doubled one pixel right and down, with a trail.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/pages.h"

using effects::Wrap16;

namespace {

constexpr int kPoints = 18;
constexpr int kOutlineColour = 63;
constexpr int kGrowth = 10;

void Plot(pc::Address page, int x, int y, std::uint8_t colour) {
  if (x < 0 || x > 319 || y < 0 || y > 199) return;
  page[y * kRowBytes + x] = colour;
}

// Horizontal and vertical lines run from the lower end up to the bound, the
// percentage of the upper end's absolute coordinate; only on-page pixels
// can be plotted, so the loop is cut to the page first.
void Run(pc::Address page, int from, int bound, int fixed, bool vertical, std::uint8_t colour) {
  if (fixed < 0 || fixed > (vertical ? 319 : 199)) return;
  const int last = std::min(bound, vertical ? 199 : 319);
  for (int v = std::max(from, 0); v <= last; ++v) {
    if (vertical) {
      Plot(page, fixed, v, colour);
    } else {
      Plot(page, v, fixed, colour);
    }
  }
}

// Slanted lines step the major axis by one; the minor coordinate is
// (t * minor) div major in wrapping 16-bit arithmetic, per pixel.
void Slanted(pc::Address page, int16 x1, int16 y1, int16 major, int16 minor, int16 percent, bool x_major,
             std::uint8_t colour) {
  const int s = major > 0 ? 1 : -1;
  const int l = Wrap16(percent * major) / 100;
  for (int t = 0; s > 0 ? t <= l : t >= l; t += s) {
    const int16 along = Wrap16(t);
    const int16 across = Wrap16(Wrap16(along * minor) / major);
    if (x_major) {
      Plot(page, Wrap16(x1 + along), Wrap16(y1 + across), colour);
    } else {
      Plot(page, Wrap16(x1 + across), Wrap16(y1 + along), colour);
    }
  }
}

void GrowLine(SharedState& s) {
  const int16 g = s.LineGrowIndex;
  if (g > 17) return;
  int16& progress = s.LineProgress(g);
  if (progress < 100) progress = Wrap16(progress + kGrowth);
  if (progress > 100) progress = 100;
  if (progress == 100) s.LineGrowIndex = Wrap16(g + 1);
}

}  // namespace

void PartialLine(pc::Address page, int16 x1, int16 y1, int16 x2, int16 y2, int16 colour, int16 percent) {
  const int16 dx = Wrap16(x2 - x1), dy = Wrap16(y2 - y1);
  const auto c = static_cast<std::uint8_t>(colour);
  if (dy == 0) {
    if (x1 > x2) std::swap(x1, x2);
    Run(page, x1, Wrap16(x2 * percent) / 100, y1, false, c);
  } else if (dx == 0) {
    if (y1 > y2) std::swap(y1, y2);
    Run(page, y1, Wrap16(y2 * percent) / 100, x1, true, c);
  } else if (std::abs(dx) > std::abs(dy)) {
    Slanted(page, x1, y1, dx, dy, percent, true, c);
  } else {
    Slanted(page, x1, y1, dy, dx, percent, false, c);
  }
}

void TreeOutlineFrame(EffectAngles& angles) {
  SharedState& s = Shared();
  angles.AngleA = Wrap16((angles.AngleA + 2) & 255);
  angles.AngleB = Wrap16((angles.AngleB + 2) & 255);
  const effects::Turn turn = effects::TurnAt(angles.AngleA, angles.AngleB);
  for (int i = 0; i < kPoints; ++i) {
    const effects::Turned p = effects::TurnPoint(turn, s.VertexTable(i, 0), s.VertexTable(i, 1), s.VertexTable(i, 2));
    const int16 sx = Wrap16(p.x1 + 159), sy = Wrap16(p.y2 + 99);
    const int16 percent = s.LineProgress(i);
    PartialLine(s.FrontPageAddress, angles.PreviousX, angles.PreviousY, sx, sy, kOutlineColour, percent);
    PartialLine(s.FrontPageAddress, Wrap16(angles.PreviousX + 1), Wrap16(angles.PreviousY + 1), Wrap16(sx + 1),
                Wrap16(sy + 1), kOutlineColour, percent);
    angles.PreviousX = sx;
    angles.PreviousY = sy;
  }
  GrowLine(s);
  BlurRows(s.FrontPageAddress, s.BackPageAddress, effects::kEffectAreaWords);
  CopyPage(s.BackPageAddress, s.FrontPageAddress);
}
