// SPDX-License-Identifier: MIT
// The device choice screen: a key cap and the name of each output device.
#include <string>

#include "platform/sound_engine/device_table.h"
#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

constexpr int kCapWidth = 17, kCapHeight = 16;

constexpr int kCapX = 53;

// A key's legend in the text mode's font, centred on its cap.
void KeyLegend(Canvas& canvas, int y, char legend) {
  ConsoleLetter(canvas, std::string(1, legend), kCapX + (kCapWidth - 8) / 2, y - 1, ramps::kStone[1], ramps::kStone[6],
                "key", legend - '0');
}

// A key cap bevelled in flat shades, its face curving away from the light
// above.
void KeyCap(Canvas& canvas, int x, int y) {
  using ramps::kStone;
  cairo_t* cr = canvas.cr();
  auto box = [&](int x0, int y0, int w, int h, Colour c) {
    cairo_rectangle(cr, x0 / kPixelsPerUnit, y0, w / kPixelsPerUnit, h);
    canvas.Fill(c);
  };
  box(x, y, kCapWidth, kCapHeight, kStone[1]);
  box(x + 1, y + 1, kCapWidth - 2, kCapHeight - 2, kStone[4]);
  box(x + 1, y + 1, kCapWidth - 3, kCapHeight - 3, kStone[9]);
  cairo_rectangle(cr, (x + 2) / kPixelsPerUnit, y + 2, (kCapWidth - 4) / kPixelsPerUnit, kCapHeight - 4);
  canvas.Fill(Shade::Vertical(kStone, y + 2, y + kCapHeight - 2, 8, 6));
}

}  // namespace

Drawing DrawDeviceScreen(const Texts& texts) {
  Canvas canvas;
  TextStyle heading{Font::Serif, 22, {ramps::kGold[10], ramps::kGold[8]}};
  heading.edge = ramps::kGold[11];
  heading.under = ramps::kGold[6];
  heading.outline = ramps::kGold[0];
  heading.shadow = ramps::kNight[0];
  heading.shadow_dx = heading.shadow_dy = 2;
  Letter(canvas, heading, texts["device_heading"], kCentreX, 33, Align::Centre);
  constexpr int kTop = 46, kRow = 18;
  for (std::size_t i = 0; i < engine::kOutputDevices.size(); ++i) {
    const engine::OutputDevice& device = engine::kOutputDevices[i];
    const int y = kTop + 8 + kRow * static_cast<int>(i);
    KeyLegend(canvas, y, device.key);
    ConsoleLetter(canvas, device.name, kCapX + kCapWidth + 6, y, ramps::kStone[9], ramps::kNight[0], "device",
                  device.key - '0');
  }
  const std::string& prompt = texts["device_prompt"];
  ConsoleLetter(canvas, prompt, (kWidth - 8 * static_cast<int>(prompt.size())) / 2, 176, ramps::kGold[10],
                ramps::kGold[2], "text", 0);

  // A flat background, lit in the middle: its corners are colour 0, what
  // shows while the palette loads.
  Rect(canvas, 0, 0, kUnitsWide, kHeight, ramps::kNight[2]);
  // Light spread from behind the panel, short of the corners.
  canvas.Glow(ramps::kNight, kCentreX, 100, 160, 9);
  Random random(7);
  Stars(canvas, random, 60, kHeight);
  Holly(canvas, 36, 24, 13, -0.3);
  Holly(canvas, kUnitsWide - 36, 24, 13, 3.4);
  Panel(canvas, 22, kTop, kUnitsWide - 44, kRow * 6 + 14, ramps::kNight, 4);
  FairyLights(canvas, 4, kUnitsWide - 4, 1, 7, 5);
  for (std::size_t i = 0; i < engine::kOutputDevices.size(); ++i)
    KeyCap(canvas, kCapX, kTop + 8 + kRow * static_cast<int>(i));
  return canvas.Finish();
}

}  // namespace art
