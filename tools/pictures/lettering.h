// SPDX-License-Identifier: MIT
#pragma once
// Pixel lettering: type rasterised in one bit with its thin strokes kept
// whole, filled in flat bands of a ramp, with a 1-pixel outline, a bevel of
// lit top and shaded bottom edges and a hard drop shadow, on the canvas's
// lettering layer.
#include <optional>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

namespace art {

// Liberation is hinted for the screen, so its small sizes fit the pixel
// grid; the script face is used only large.
enum class Font { Script, Serif, SerifItalic, Sans };

enum class Align { Left, Centre, Right };

struct TextStyle {
  Font font;
  double size;                // pixels from baseline to baseline
  std::vector<Colour> bands;  // the fill, top to bottom over the letters' height
  std::optional<Colour> outline{};
  std::optional<Colour> edge{};   // the top pixel of every stroke, lit
  std::optional<Colour> under{};  // the bottom pixel of every stroke, in shade: with `edge`, a bevel
  std::optional<Colour> shadow{};
  int shadow_dx = 1, shadow_dy = 1;
};

// Letters one line with its baseline on row y, anchored at x (in units) as
// `align` says, and records it in the layout; returns the box of its ink,
// outline and shadow.
PixelBox Letter(Canvas& canvas, const TextStyle& style, const std::string& text, double x, int y, Align align,
                const std::string& kind = "text", int number = 0);
// The 8x16 font of the text mode, at (x, y) in pixels, with a shadow one
// pixel down and right.
PixelBox ConsoleLetter(Canvas& canvas, const std::string& text, int x, int y, Colour ink, Colour shadow,
                       const std::string& kind, int number);
// How far a line advances, in units.
double TextWidth(Font font, double size, const std::string& text);

}  // namespace art
