#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

// The night behind every credit, its snow at `ground` for the motif to stand on.
void CreditBackground(cairo_t* cr, Random& random, double ground) {
  GradientRect(cr, 0, 0, kUnitsWide, kHeight, {Hex(0x03050F), Hex(0x0C1434), Hex(0x1C2458), Hex(0x2C2A5C)});
  Stars(cr, random, 140, ground - 10, 0.85);
  SnowRidge(cr, random, ground - 9, 3, kHeight, Hex(0x7080C0), Hex(0x303C74));
  for (int i = 0; i < 14; ++i) {
    const double h = random.Between(10, 20);
    Fir(cr, random.Between(0, kUnitsWide), ground - 4 + random.Between(-2, 3), h, h * 0.52, Hex(0x060E20),
        Hex(0x1A2A4C), 0.6);
  }
  SnowRidge(cr, random, ground, 4, kHeight, Hex(0xB8C4F0), Hex(0x4A5690));
  Snowflakes(cr, random, 70, 0, kHeight, 0.7);
}

// The heading and the group's name, centred on x beside the motif.
void CreditLines(cairo_t* cr, const Texts& texts, const char* heading, double x) {
  TextStyle big = GoldLettering(Font::Script, 56);
  big.glow = Hex(0xFFC040, 0.3);
  big.glow_radius = 8;
  big.outline_width = 1.1;
  DrawText(cr, big, texts[heading], x, 98, Align::Centre);
  DrawText(cr, IceLettering(Font::SerifBold, 19), texts["credit_by"], x, 128, Align::Centre);
}

}  // namespace

RgbPicture DrawCredit(const Texts& texts, Credit credit) {
  Canvas canvas;
  cairo_t* cr = canvas.cr();
  Random random(41 + static_cast<unsigned>(credit));
  constexpr double kGround[] = {170, 184, 157, 184};
  CreditBackground(cr, random, kGround[static_cast<int>(credit)]);
  switch (credit) {
    case Credit::Idea:
      Candle(cr, 70, 168, 62, 16);
      Holly(cr, 56, 170, 18, -2.6);
      Holly(cr, 86, 171, 17, -0.4);
      CreditLines(cr, texts, "idea_heading", 172);
      break;
    case Credit::Music: {
      const Colour gold = Hex(0xF0C050);
      Staff(cr, 70, 132, Hex(0xF0D080, 0.35));
      Quavers(cr, 30, 72, 16, gold);
      Crotchet(cr, 62, 112, 14, Hex(0xD8E4FF));
      Quavers(cr, 210, 178, 14, Hex(0xD8E4FF));
      Crotchet(cr, 236, 66, 15, gold);
      Holly(cr, 40, 150, 20, -0.9);
      Holly(cr, 230, 112, 16, 2.2);
      CreditLines(cr, texts, "music_heading", kCentreX);
      DrawText(cr, PlainLettering(Font::Serif, 12, Hex(0xF6EED2)), texts["music_note"], kCentreX, 160,
               Align::Centre);
      break;
    }
    case Credit::Code:
      Computer(cr, random, 18, 62, 96);
      CreditLines(cr, texts, "code_heading", 185);
      break;
    case Credit::Art:
      PaintersPalette(cr, 190, 120, 92);
      CreditLines(cr, texts, "art_heading", 82);
      break;
  }
  Vignette(cr, 0.5);
  return canvas.Pixels();
}

}  // namespace art
