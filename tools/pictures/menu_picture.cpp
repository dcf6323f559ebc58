#include <string>

#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

using namespace ramps;

const Ramp kVelvet{{0x0C0002, 0x300410, 0x5C0A1C, 0x8A1A2C, 0xB04050}, 10};

constexpr int kEntries = 4;
constexpr double kPanelX = 16, kPanelY = 66, kPanelW = kUnitsWide - 32, kPanelH = 98;
constexpr double kFirstRow = 80, kRowStep = 22, kBarH = 17;
constexpr double kEntrySize = 13;
constexpr double kBarX = kPanelX + 8, kBarW = kPanelW - 16;
// The highlight stays inside its entry's box: all else is the same on
// every menu picture.
constexpr double kPad = 2;

double EntryTop(int n) { return kFirstRow + (n - 1) * kRowStep - 6; }

// Red cloth in bands, with a lattice of gold flecks woven into it.
void Velvet(Canvas& canvas) {
  Rect(canvas, 0, 0, kUnitsWide, kWordsBandTop, Shade::Vertical(kVelvet, 0, kWordsBandTop, 3, 1, 0.4));
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 12; ++col) Sparkle(canvas, col * 24 + (row % 2) * 12 + 6, row * 21 + 4, 1, kVelvet);
}

// The lit entry: a bevelled gold bar with a star at each end of its words.
void Highlight(Canvas& canvas, double top, const std::string& entry) {
  const double mid = top + kBarH / 2;
  cairo_t* cr = canvas.cr();
  RoundedRect(cr, kBarX - 1, top - 1, kBarW + 2, kBarH + 2, 4.5);
  canvas.Fill(kGold[2]);
  RoundedRect(cr, kBarX, top, kBarW, kBarH, 4);
  canvas.Fill(Shade::Vertical(kGold, top, top + kBarH, 11, 6, 0.5));
  Rect(canvas, kBarX + 3, top + kBarH - 1, kBarW - 6, 1, kGold[5]);
  const double half = TextWidth(Font::Serif, kEntrySize, entry) / 2 + 9;
  Star(canvas, kCentreX - half, mid, 4.2, kRed);
  Star(canvas, kCentreX + half, mid, 4.2, kRed);
}

}  // namespace

Drawing DrawMenu(const Texts& texts, int highlighted) {
  Canvas canvas;
  TextStyle heading{Font::SerifItalic, 30, {kGold[11], kGold[10], kGold[8], kGold[5], kGold[7], kGold[9]}};
  heading.outline = kGold[0];
  heading.shadow = kVelvet[0];
  heading.shadow_dx = heading.shadow_dy = 2;
  Letter(canvas, heading, texts["menu_heading"], kCentreX, 56, Align::Centre);
  TextStyle lit{Font::Serif, kEntrySize, {kRed[1]}};
  lit.shadow = kGold[11];
  TextStyle unlit{Font::Serif, kEntrySize, {kGold[11], kGold[10]}};
  unlit.shadow = kPine[0];
  for (int n = 1; n <= kEntries; ++n) {
    const std::string& entry = texts["menu_" + std::to_string(n)];
    const double top = EntryTop(n);
    const PixelBox box = {static_cast<int>((kBarX - kPad) * kPixelsPerUnit), static_cast<int>(top - kPad),
                          static_cast<int>((kBarX + kBarW + kPad) * kPixelsPerUnit) - 1,
                          static_cast<int>(top + kBarH + kPad) - 1};
    canvas.AddText("menu", n, entry, box);
    Letter(canvas, n == highlighted ? lit : unlit, entry, kCentreX, static_cast<int>(top + 12.5), Align::Centre);
  }
  TextStyle hint{Font::Serif, 12, {kGold[9]}};
  hint.shadow = kVelvet[0];
  Letter(canvas, hint, texts["menu_hint"], kCentreX, 176, Align::Centre);

  Velvet(canvas);
  Garland(canvas, 6, 12);
  Panel(canvas, kPanelX, kPanelY, kPanelW, kPanelH, kPine, 3, 1);
  Highlight(canvas, EntryTop(highlighted), texts["menu_" + std::to_string(highlighted)]);
  Holly(canvas, kPanelX + 4, kPanelY + kPanelH - 2, 14, -2.4);
  Holly(canvas, kPanelX + kPanelW - 4, kPanelY + kPanelH - 2, 14, -0.75);
  // The words band stays black: a carol's first frames show it as it is.
  Rect(canvas, 0, kWordsBandTop, kUnitsWide, kHeight - kWordsBandTop, Colour{0, 0, 0});
  return canvas.Finish();
}

}  // namespace art
