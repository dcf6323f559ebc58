// SPDX-License-Identifier: MIT
// The VGA's modes and services: printed lines, circles, flood fill, pixels.
#include "platform/vga.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "platform/machine.h"

namespace pc {
namespace {

// Moves the cursor to the start of the next row; from the bottom row the whole screen scrolls
// instead, and the freed row takes the current attribute.
void NewLine(TextScreen& t) {
  t.column = 0;
  if (++t.row < kTextRows) return;
  // Scroll up one line.
  t.row = kTextRows - 1;
  // Ascending order matters: each cell is read from one row further on, before the loop overwrites
  // it.
  for (int i = 0; i < kTextColumns * (kTextRows - 1); ++i) t.cells[i] = t.cells[i + kTextColumns];
  for (int i = 0; i < kTextColumns; ++i) t.cells[kTextColumns * (kTextRows - 1) + i] = TextCell{' ', t.attribute};
}

void PutText(std::string_view text) {
  Machine& m = TheMachine();
  TextScreen& t = m.text;
  if (m.mode == VideoMode::Text) {
    for (char c : text) {
      // Wrapping waits for the next character, so a text of exactly `width` characters takes one
      // row, not two.
      if (t.column >= t.width) NewLine(t);
      // Rows stay 80 cells apart even at width 40: row 2, column 5 is cell 165.
      t.cells[t.row * kTextColumns + t.column] = TextCell{static_cast<std::uint8_t>(c), t.attribute};
      ++t.column;
    }
  }
  NewLine(t);
}

void Plot(int x, int y, std::uint8_t colour) {
  // Without the x test, x = 320 on row 0 would land on the first pixel of row 1.
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  TheMachine().video[static_cast<Offset>(y * kScreenWidth + x)] = colour;
}

}  // namespace

void SetVideoMode(VideoMode mode) {
  Machine& m = TheMachine();
  m.mode = mode;
  m.video.Clear();
  m.text = TextScreen{};
  m.dac.rgb = mode == VideoMode::Text ? DefaultTextPalette() : DefaultGraphicsPalette();
}

VideoMode CurrentVideoMode() { return TheMachine().mode; }
Address VideoMemory() { return {&TheMachine().video, 0}; }
const Dac& CurrentDac() { return TheMachine().dac; }
const TextScreen& CurrentTextScreen() { return TheMachine().text; }

std::uint8_t TextColourToDacEntry(int colour) {
  constexpr std::uint8_t kMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  return kMap[colour & 15];
}

void DrawCircle(int centre_x, int centre_y, int radius, std::uint8_t colour) {
  // The graphics mode's pixels are 5/6 as wide as they are high on a 4:3
  // screen, so a round circle is radius wide and 5/6 radius high.
  constexpr double kAspect = 5.0 / 6.0;
  const double ry = radius * kAspect;
  // One quarter, mirrored into the other three, so the outline is exactly
  // symmetric: rounding cos 60 and cos 120 separately would not be.
  const int quarter_steps = 2 * (radius + 1);
  for (int i = 0; i <= quarter_steps; ++i) {
    const double a = M_PI / 2 * i / quarter_steps;
    const int dx = static_cast<int>(std::lround(radius * std::cos(a)));
    const int dy = static_cast<int>(std::lround(ry * std::sin(a)));
    for (const int sx : {-1, 1})
      for (const int sy : {-1, 1}) Plot(centre_x + sx * dx, centre_y + sy * dy, colour);
  }
}

// Fills one horizontal run at a time from a stack of seeds. Pixels already in `colour` stop the
// fill just as `border` does, which is what makes the loop end.
void FloodFill(int x, int y, std::uint8_t colour, std::uint8_t border) {
  auto pixel = [](int px, int py) { return ReadPixel(px, py); };
  auto inside = [&](int px, int py) {
    return px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight && pixel(px, py) != border &&
           pixel(px, py) != colour;
  };
  std::vector<std::pair<int, int>> todo{{x, y}};
  while (!todo.empty()) {
    auto [px, py] = todo.back();
    todo.pop_back();
    // A pixel can be queued more than once, or be filled after it was queued, so each seed is
    // tested again here.
    if (!inside(px, py)) continue;
    int left = px;
    while (inside(left - 1, py)) --left;
    int right = px;
    while (inside(right + 1, py)) ++right;
    // Both ends must be known before plotting, since a plotted pixel no longer counts as inside.
    for (int i = left; i <= right; ++i) {
      Plot(i, py, colour);
      if (inside(i, py - 1)) todo.emplace_back(i, py - 1);
      if (inside(i, py + 1)) todo.emplace_back(i, py + 1);
    }
  }
}

std::uint8_t ReadPixel(int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  return TheMachine().video[static_cast<Offset>(y * kScreenWidth + x)];
}

void PrintLine(std::string_view text) {
  PutText(text);
  *TheMachine().out << text << '\n' << std::flush;
}

void PrintErrorLine(std::string_view text) {
  PutText(text);
  *TheMachine().err << text << '\n' << std::flush;
}

void ClearTextScreen() {
  TextScreen& t = TheMachine().text;
  // Unlike a mode switch, this keeps the current attribute and width.
  t.cells.fill(TextCell{' ', t.attribute});
  t.row = 0;
  t.column = 0;
}

void SetTextWidth(int columns) { TheMachine().text.width = columns == 40 ? 40 : kTextColumns; }

void SetTextColour(int colour) {
  TextScreen& t = TheMachine().text;
  // Only the foreground changes: attribute 0x17 with colour 14 becomes 0x1E.
  t.attribute = static_cast<std::uint8_t>((t.attribute & 0xF0) | (colour & 15));
}

}  // namespace pc
