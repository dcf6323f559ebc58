// SPDX-License-Identifier: MIT
// The menu pictures: a panel of entries on red cloth, one entry lit in gold.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "carol_list.h"
#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

using namespace ramps;

const Ramp kVelvet{{0x0C0002, 0x300410, 0x5C0A1C, 0x8A1A2C, 0xB04050}, 10};

constexpr double kPanelX = 16, kPanelY = 66, kPanelW = kUnitsWide - 32;
constexpr double kFirstRow = 80, kEntrySize = 13;
constexpr double kBarX = kPanelX + 8, kBarW = kPanelW - 16;
// The highlight stays inside its entry's box: all else is the same on
// every menu picture.
constexpr double kPad = 2;

// The entries' rows: 22 units apart, closer when more entries than four
// share the panel's room above the hint, never so close that a bar is lower
// than its words or that two entries' boxes touch.
struct MenuRows {
  double step, bar_h, panel_h;
  double Top(int n) const { return kFirstRow + (n - 1) * step - 6; }
  double Baseline(int n) const { return Top(n) + bar_h - 4.5; }
};

MenuRows RowsFor(std::size_t entries) {
  constexpr double kSpan = 85;  // from the first entry's top to the last one's foot
  constexpr double kGap = 5;    // between one bar and the next
  const double step = entries < 2 ? 0 : std::min(22.0, (kSpan + kGap) / static_cast<double>(entries));
  const double bar_h = std::min(17.0, step - kGap);
  if (bar_h < kEntrySize)
    throw std::runtime_error("the menu has room for 2 to 5 entries, not " + std::to_string(entries));
  return {step, bar_h, static_cast<double>(entries - 1) * step + bar_h + 15};
}

// Red cloth, lit from above and behind the heading.
void Velvet(Canvas& canvas) {
  Rect(canvas, 0, 0, kUnitsWide, kWordsBandTop, Shade::Vertical(kVelvet, 0, kWordsBandTop, 4.5, 1));
  canvas.Glow(kVelvet, kCentreX, 40, 130, 3);
}

// A lattice of flecks woven into the cloth, where the cloth shows all round
// them: none touches the garland, its baubles or the panel.
void Flecks(Canvas& canvas) {
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 12; ++col) {
      const double x = col * 24 + (row % 2) * 12 + 6, y = row * 21 + 4;
      const int px = static_cast<int>(x * kPixelsPerUnit), py = static_cast<int>(y);
      if (canvas.PaintedIn({px - 3, py - 3, px + 3, py + 3}, kVelvet)) Sparkle(canvas, x, y, 1, kVelvet);
    }
}

// The lit entry: a bevelled gold bar with a star at each end of its words.
void Highlight(Canvas& canvas, double top, double bar_h, const std::string& entry) {
  const double mid = top + bar_h / 2;
  cairo_t* cr = canvas.cr();
  RoundedRect(cr, kBarX - 1, top - 1, kBarW + 2, bar_h + 2, 4.5);
  canvas.Fill(kGold[2]);
  RoundedRect(cr, kBarX, top, kBarW, bar_h, 4);
  canvas.Fill(Shade::Vertical(kGold, top, top + bar_h, 11, 6));
  Rect(canvas, kBarX + 3, top + bar_h - 1, kBarW - 6, 1, kGold[5]);
  const double half = TextWidth(Font::Serif, kEntrySize, entry) / 2 + 9;
  Star(canvas, kCentreX - half, mid, 4.2, kRed);
  Star(canvas, kCentreX + half, mid, 4.2, kRed);
}

}  // namespace

std::vector<std::string> MenuEntries(const Texts& texts) {
  std::vector<std::string> entries;
  for (const Carol& carol : kCarols) entries.emplace_back(carol.title);
  entries.push_back(texts["menu_exit"]);
  return entries;
}

Drawing DrawMenu(const Texts& texts, const std::vector<std::string>& entries, int highlighted) {
  const MenuRows rows = RowsFor(entries.size());
  if (highlighted < 1 || highlighted > static_cast<int>(entries.size()))
    throw std::runtime_error("no menu entry " + std::to_string(highlighted));
  Canvas canvas;
  TextStyle heading{Font::SerifItalic, 30, {kGold[10], kGold[8], kGold[9]}};
  heading.edge = kGold[11];
  heading.under = kGold[5];
  heading.outline = kGold[0];
  heading.shadow = kVelvet[0];
  heading.shadow_dx = heading.shadow_dy = 2;
  Letter(canvas, heading, texts["menu_heading"], kCentreX, 56, Align::Centre);
  TextStyle lit{Font::Serif, kEntrySize, {kRed[1]}};
  lit.shadow = kGold[11];
  TextStyle unlit{Font::Serif, kEntrySize, {kGold[11], kGold[10]}};
  unlit.shadow = kPine[0];
  for (int n = 1; n <= static_cast<int>(entries.size()); ++n) {
    const std::string& entry = entries[static_cast<std::size_t>(n - 1)];
    const double top = rows.Top(n);
    const PixelBox box = {static_cast<int>((kBarX - kPad) * kPixelsPerUnit), static_cast<int>(top - kPad),
                          static_cast<int>((kBarX + kBarW + kPad) * kPixelsPerUnit) - 1,
                          static_cast<int>(top + rows.bar_h + kPad) - 1};
    canvas.AddText("menu", n, entry, box);
    Letter(canvas, n == highlighted ? lit : unlit, entry, kCentreX, static_cast<int>(rows.Baseline(n)), Align::Centre);
  }
  TextStyle hint{Font::Serif, 12, {kGold[9]}};
  hint.shadow = kVelvet[0];
  Letter(canvas, hint, texts["menu_hint"], kCentreX, 176, Align::Centre);

  Velvet(canvas);
  Garland(canvas, 6, 12);
  Panel(canvas, kPanelX, kPanelY, kPanelW, rows.panel_h, kPine, 2);
  Highlight(canvas, rows.Top(highlighted), rows.bar_h, entries[static_cast<std::size_t>(highlighted - 1)]);
  Holly(canvas, kPanelX + 4, kPanelY + rows.panel_h - 2, 14, -2.4);
  Holly(canvas, kPanelX + kPanelW - 4, kPanelY + rows.panel_h - 2, 14, -0.75);
  Flecks(canvas);
  // The cloth runs on under the words band in two colours of its own, which
  // turn black when a carol starts: a hem of flecks on the cloth's last shade.
  const Colour band = kVelvet[1], fleck = kVelvet[3];
  Rect(canvas, 0, kWordsBandTop, kUnitsWide, kHeight - kWordsBandTop, band);
  for (int x = 6; x < kWidth; x += 14)
    for (const auto& d : {std::array<int, 2>{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
      canvas.Pixel(x + d[0], 190 + d[1], fleck);
  return canvas.Finish();
}

}  // namespace art
