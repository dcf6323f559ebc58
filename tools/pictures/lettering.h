#pragma once
// The lettering styles the pictures share, so they read as one set.
#include "tools/pictures/canvas.h"

namespace art {

// Polished gold with a dark rim and a drop shadow: headings and names.
inline TextStyle GoldLettering(Font font, double size) {
  TextStyle style{font, size, {Hex(0xFFF8D0), Hex(0xFFD860), Hex(0xB87818), Hex(0xFFE488), Hex(0xC08020)}};
  style.outline = Hex(0x281000);
  style.outline_width = size > 24 ? 1.1 : 0.7;
  style.shadow = Hex(0x000000, 0.6);
  style.shadow_dx = size > 24 ? 1.6 : 1.0;
  style.shadow_dy = size > 24 ? 2.2 : 1.2;
  return style;
}

// Ice: white to pale blue, for text on the night sky.
inline TextStyle IceLettering(Font font, double size) {
  TextStyle style{font, size, {Hex(0xFFFFFF), Hex(0xD8E8FF), Hex(0x90B0E8)}};
  style.outline = Hex(0x0A1438);
  style.outline_width = 0.6;
  style.shadow = Hex(0x000000, 0.5);
  style.shadow_dx = 1.0;
  style.shadow_dy = 1.2;
  return style;
}

// Small readable text: one flat colour and a shadow a pixel down.
inline TextStyle PlainLettering(Font font, double size, Colour colour) {
  TextStyle style{font, size, {colour, colour}};
  style.shadow = Hex(0x000000, 0.75);
  style.shadow_dx = 0.85;
  style.shadow_dy = 1.0;
  return style;
}

}  // namespace art
