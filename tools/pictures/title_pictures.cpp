#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

void NightSky(cairo_t* cr, double horizon) {
  GradientRect(cr, 0, 0, kUnitsWide, horizon,
               {Hex(0x02040F), Hex(0x0A1236), Hex(0x1E2A66), Hex(0x48407C)});
}

}  // namespace

RgbPicture DrawPresents(const Texts& texts) {
  Canvas canvas;
  cairo_t* cr = canvas.cr();
  Random random(11);
  NightSky(cr, kHeight);
  Stars(cr, random, 160, 150, 0.9);
  for (int i = 0; i < 5; ++i) Twinkle(cr, random.Between(10, kUnitsWide - 10), random.Between(8, 60), 3, Hex(0xE0E8FF, 0.9));
  // A line of snowy firs along the foot of the picture.
  SnowRidge(cr, random, 176, 4, kHeight, Hex(0x9AA8DC), Hex(0x3A4680));
  for (int i = 0; i < 11; ++i) {
    const double x = 6 + i * 25.5 + random.Between(-5, 5);
    const double h = random.Between(20, 34);
    Fir(cr, x, 186 + random.Between(-2, 4), h, h * 0.55, Hex(0x040E18), Hex(0x18304A), 0.75);
  }
  SnowRidge(cr, random, 190, 2, kHeight, Hex(0xE8EEFF), Hex(0x8090C8));
  Snowflakes(cr, random, 90, 0, kHeight, 0.8);

  TextStyle logo = GoldLettering(Font::SerifBold, 54);
  logo.glow = Hex(0xFFC040, 0.35);
  logo.glow_radius = 9;
  const PixelBox letters = DrawText(cr, logo, texts["group"], kCentreX, 100, Align::Centre);
  // Glints on the gold, where the light catches the rims of the letters.
  Twinkle(cr, letters.x0 / kPixelsPerUnit + 9, letters.y0 + 6, 5, Hex(0xFFFFFF, 0.95));
  Twinkle(cr, letters.x1 / kPixelsPerUnit - 12, letters.y0 + 14, 4, Hex(0xFFFFFF, 0.9));
  DrawText(cr, IceLettering(Font::Script, 30), texts["presents"], kCentreX + 28, 132, Align::Centre);
  Holly(cr, kCentreX - 58, 128, 15, -0.4);
  return canvas.Pixels();
}

RgbPicture DrawTitle(const Texts& texts) {
  Canvas canvas;
  cairo_t* cr = canvas.cr();
  Random random(23);
  NightSky(cr, 150);
  Stars(cr, random, 200, 140, 1.0);
  for (int i = 0; i < 6; ++i) Twinkle(cr, random.Between(70, kUnitsWide - 10), random.Between(78, 118), 3, Hex(0xE0E8FF, 0.9));
  Moon(cr, 36, 104, 10);
  // Far hills with a forest on them, then the near slope.
  SnowRidge(cr, random, 128, 6, kHeight, Hex(0x6878B8), Hex(0x34406E));
  for (int i = 0; i < 24; ++i) {
    const double x = random.Between(0, kUnitsWide);
    const double h = random.Between(9, 16);
    Fir(cr, x, 136 + random.Between(0, 8), h, h * 0.5, Hex(0x08122A), Hex(0x1E2C50), 0.45);
  }
  SnowRidge(cr, random, 150, 5, kHeight, Hex(0xC8D4FF), Hex(0x6A78B8));
  Cottage(cr, 205, 163, 42);
  Fir(cr, 238, 170, 44, 24, Hex(0x04141C), Hex(0x1C3C48), 0.8);
  Fir(cr, 252, 176, 30, 17, Hex(0x04141C), Hex(0x1C3C48), 0.8);
  Fir(cr, 22, 178, 52, 28, Hex(0x04141C), Hex(0x1C3C48), 0.8);
  Fir(cr, 44, 172, 34, 19, Hex(0x04141C), Hex(0x1C3C48), 0.8);
  SnowRidge(cr, random, 182, 3, kHeight, Hex(0xF4F8FF), Hex(0xA8B4E4));
  ChristmasTree(cr, random, 118, 190, 104, 62);
  // Presents under the tree.
  const Colour wraps[] = {Hex(0xB01828), Hex(0x1C5AB0), Hex(0xD0A028)};
  for (int i = 0; i < 3; ++i) Gift(cr, 95 + i * 16, 193, 12 - i * 2.0, 9 - i * 1.5, wraps[i]);
  Snowflakes(cr, random, 120, 0, kHeight, 0.85);

  TextStyle title = GoldLettering(Font::Script, 39);
  title.glow = Hex(0xFFC860, 0.3);
  title.glow_radius = 7;
  title.outline_width = 1.0;
  DrawText(cr, title, texts["title"], kCentreX, 48, Align::Centre);
  DrawText(cr, IceLettering(Font::Serif, 11), texts["title_line"], kCentreX, 68, Align::Centre);
  return canvas.Pixels();
}

}  // namespace art
