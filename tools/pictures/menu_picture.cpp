#include <string>

#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

constexpr int kEntries = 4;
constexpr double kPanelX = 16, kPanelY = 66, kPanelW = kUnitsWide - 32, kPanelH = 98;
constexpr double kFirstRow = 80, kRowStep = 22, kBarH = 17;
constexpr double kEntrySize = 11;

void Velvet(cairo_t* cr) {
  GradientRect(cr, 0, 0, kUnitsWide, kHeight, {Hex(0x2A0308), Hex(0x5C0A18), Hex(0x4A0812), Hex(0x1C0205)});
  // Faint gold flakes woven into the cloth, on a regular lattice.
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 12; ++col) {
      const double x = col * 24 + (row % 2) * 12 + 6, y = row * 21 + 4;
      Twinkle(cr, x, y, 2, Hex(0xE0A040, 0.28));
    }
  Vignette(cr, 0.6);
}

}  // namespace

RgbPicture DrawMenu(const Texts& texts, int highlighted, Layout& layout) {
  Canvas canvas;
  cairo_t* cr = canvas.cr();
  Velvet(cr);
  Random random(31);  // the same garland on every menu picture
  Garland(cr, random, 6, 12);
  TextStyle heading = GoldLettering(Font::Script, 30);
  heading.glow = Hex(0xFFC040, 0.25);
  heading.glow_radius = 5;
  DrawText(cr, heading, texts["menu_heading"], kCentreX, 57, Align::Centre);

  Panel(cr, kPanelX, kPanelY, kPanelW, kPanelH, Hex(0x14301E), Hex(0x071810));
  for (int n = 1; n <= kEntries; ++n) {
    const std::string& entry = texts["menu_" + std::to_string(n)];
    const double top = kFirstRow + (n - 1) * kRowStep - 6;
    const double bar_x = kPanelX + 8, bar_w = kPanelW - 16;
    // The highlight stays inside its entry's box: all else is the same on
    // every menu picture.
    const double pad = 2;
    layout.push_back({"menu", n, entry, ToPixels(bar_x - pad, top - pad, bar_x + bar_w + pad, top + kBarH + pad)});
    if (n == highlighted) {
      cairo_save(cr);
      cairo_rectangle(cr, bar_x - pad, top - pad, bar_w + 2 * pad, kBarH + 2 * pad);
      cairo_clip(cr);
      RoundedRect(cr, bar_x - 1.5, top - 1.5, bar_w + 3, kBarH + 3, 5);
      SetColour(cr, Hex(0xFFC040, 0.3));
      cairo_fill(cr);
      RoundedRect(cr, bar_x, top, bar_w, kBarH, 4);
      FillWithGradient(cr, top, top + kBarH, {Hex(0xFFF0B0), Hex(0xF0B840), Hex(0xB07010)});
      RoundedRect(cr, bar_x, top, bar_w, kBarH, 4);
      cairo_set_line_width(cr, 0.7);
      SetColour(cr, Hex(0x603000));
      cairo_stroke(cr);
      TextStyle lit{Font::SerifBold, kEntrySize, {Hex(0x600010), Hex(0x300008)}};
      lit.shadow = Hex(0xFFF8D0, 0.7);
      lit.shadow_dx = 0.4;
      lit.shadow_dy = 0.8;
      DrawText(cr, lit, entry, kCentreX, top + 12.5, Align::Centre);
      const double half = TextWidth(cr, Font::SerifBold, kEntrySize, entry) / 2 + 9;
      Star(cr, kCentreX - half, top + kBarH / 2, 4.2, Hex(0xFFFFFF), Hex(0xC02020));
      Star(cr, kCentreX + half, top + kBarH / 2, 4.2, Hex(0xFFFFFF), Hex(0xC02020));
      cairo_restore(cr);
    } else {
      DrawText(cr, PlainLettering(Font::SerifBold, kEntrySize, Hex(0xF0E6C8)), entry, kCentreX, top + 12.5, Align::Centre);
    }
  }
  Holly(cr, kPanelX + 4, kPanelY + kPanelH - 2, 14, -2.4);
  Holly(cr, kPanelX + kPanelW - 4, kPanelY + kPanelH - 2, 14, -0.75);
  DrawText(cr, PlainLettering(Font::SansBold, 9.5, Hex(0xF0D890)), texts["menu_hint"], kCentreX, 176,
           Align::Centre);
  // The words band stays black: a carol's first frames show it as it is.
  cairo_rectangle(cr, 0, kWordsBandTop, kUnitsWide, kHeight - kWordsBandTop);
  SetColour(cr, Hex(0x000000));
  cairo_fill(cr);
  return canvas.Pixels();
}

}  // namespace art
