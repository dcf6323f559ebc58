// SPDX-License-Identifier: MIT
// The title pictures: the group's name on a starry night, then the lit tree.
#include <algorithm>
#include <utility>
#include <vector>

#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

using namespace ramps;

// The group's name as a bevelled gold logo: pale at the top, a dark band
// across the middle where the horizon is mirrored, bright again below, each
// stroke lit along its top and shaded along its foot.
TextStyle GoldLogo(Font font, double size) {
  TextStyle style{font, size, {kGold[10], kGold[9], kGold[6], kGold[8]}};
  style.edge = kGold[11];
  style.under = kGold[4];
  style.outline = kGold[0];
  style.shadow = kNight[0];
  style.shadow_dx = style.shadow_dy = 2;
  return style;
}

// A script's strokes are two or three pixels thick: two bands and a lit top
// edge read as gold, five read as confetti.
TextStyle GoldScript(double size) {
  TextStyle style{Font::Script, size, {kGold[10], kGold[8]}};
  style.edge = kGold[11];
  style.outline = kGold[0];
  style.shadow = kNight[0];
  style.shadow_dx = style.shadow_dy = 2;
  return style;
}

TextStyle Ice(Font font, double size) {
  TextStyle style{font, size, {kSnow[11], kSnow[10], kSnow[9]}};
  style.shadow = kNight[0];
  if (size > 20) style.outline = kNight[1], style.shadow_dx = style.shadow_dy = 2;
  return style;
}

// The sky as one long run of the night ramp's steps, darkest at the top.
void NightSky(Canvas& canvas, double horizon, double last) {
  Rect(canvas, 0, 0, kUnitsWide, horizon, Shade::Vertical(kNight, 0, horizon, 0, last));
}

struct FirSpot {
  double x, height;
};

// A tree line as a forest grows: clumps and gaps, tall and short trees, the
// smaller ones further back.
std::vector<FirSpot> TreeLine(Random& random) {
  std::vector<FirSpot> firs;
  for (double x = random.Between(-4, 6); x < kUnitsWide + 8;) {
    const int clump = 1 + static_cast<int>(random.Next() * 3.5);
    for (int i = 0; i < clump; ++i) {
      firs.push_back({x, random.Between(14, 40)});
      x += random.Between(5, 13);
    }
    x += random.Between(10, 42);
  }
  std::sort(firs.begin(), firs.end(), [](const FirSpot& a, const FirSpot& b) { return a.height < b.height; });
  return firs;
}

}  // namespace

Drawing DrawPresents(const Texts& texts) {
  Canvas canvas;
  const PixelBox logo = Letter(canvas, GoldLogo(Font::Serif, 58), texts["group"], kCentreX, 96, Align::Centre);
  Letter(canvas, Ice(Font::Script, 30), texts["presents"], kCentreX, 136, Align::Centre);
  Random random(11);
  NightSky(canvas, kHeight, 6);
  canvas.Glow(kNight, kCentreX, 92, 120, 3);  // the sky lit behind the name
  Moon(canvas, 232, 34, 9);
  Stars(canvas, random, 150, 150);
  for (const Point2 p : {Point2{24, 20}, {200, 14}, {70, 70}, {250, 64}}) Sparkle(canvas, p.x, p.y, 3, kSnow);
  // A gold rule under the name, with a sprig of holly at each end.
  const double rule_x0 = logo.x0 / kPixelsPerUnit + 6, rule_x1 = logo.x1 / kPixelsPerUnit - 6;
  // It catches the light in its middle.
  const double rule_mid = (rule_x0 + rule_x1) / 2;
  for (const auto& [x0, x1] : {std::pair{rule_x0, rule_mid}, std::pair{rule_mid, rule_x1}}) {
    const bool left = x0 == rule_x0;
    Rect(canvas, x0, logo.y1 + 3, x1 - x0, 1, Shade::Horizontal(kGold, x0, x1, left ? 7 : 11, left ? 11 : 7));
    Rect(canvas, x0, logo.y1 + 4, x1 - x0, 1, Shade::Horizontal(kGold, x0, x1, left ? 3 : 7, left ? 7 : 3));
  }
  Holly(canvas, rule_x0 - 2, logo.y1 + 4, 11, 2.6);
  Holly(canvas, rule_x1 + 2, logo.y1 + 4, 11, 0.5);

  SnowRidge(canvas, random, 172, 4, kHeight, 6, 2);
  for (const FirSpot& fir : TreeLine(random))
    Fir(canvas, fir.x, 184 + (40 - fir.height) * 0.15, fir.height, fir.height * 0.55, fir.height > 28 ? 6 : 5, true);
  SnowRidge(canvas, random, 190, 2, kHeight, 11, 7.5);
  Snowflakes(canvas, random, 60, 0, kHeight);
  return canvas.Finish();
}

Drawing DrawTitle(const Texts& texts) {
  Canvas canvas;
  Letter(canvas, GoldScript(35), texts["title"], kCentreX, 46, Align::Centre);
  Letter(canvas, Ice(Font::Serif, 12), texts["title_line"], kCentreX, 66, Align::Centre);
  Random random(23);
  NightSky(canvas, 150, 6);
  Moon(canvas, 36, 104, 10);
  Stars(canvas, random, 170, 140);
  for (const Point2 p : {Point2{96, 92}, {210, 84}, {246, 112}, {160, 78}}) Sparkle(canvas, p.x, p.y, 3, kSnow);
  // Far hills with a forest on them, then the near slope.
  SnowRidge(canvas, random, 128, 6, kHeight, 5, 3);
  for (int i = 0; i < 22; ++i) {
    const double h = random.Between(9, 16);
    Fir(canvas, random.Between(0, kUnitsWide), 136 + random.Between(0, 8), h, h * 0.5, 3, false);
  }
  SnowRidge(canvas, random, 150, 5, kHeight, 9, 6);
  Cottage(canvas, 205, 163, 42);
  Fir(canvas, 238, 170, 44, 24, 6, true);
  Fir(canvas, 252, 176, 30, 17, 6, true);
  Fir(canvas, 22, 178, 52, 28, 6, true);
  Fir(canvas, 44, 172, 34, 19, 6, true);
  SnowRidge(canvas, random, 182, 3, kHeight, 11, 8);
  ChristmasTree(canvas, random, 118, 190, 104, 62);
  // The presents lie in a heap at the tree's foot, the small ones in front.
  Gift(canvas, 97, 191, 15, 11, kRed);
  Gift(canvas, 127, 192, 13, 14, kBlue);
  Gift(canvas, 107, 195, 11, 8, kGold);
  Gift(canvas, 137, 196, 9, 6, kRed);
  Snowflakes(canvas, random, 90, 0, kHeight);
  return canvas.Finish();
}

}  // namespace art
