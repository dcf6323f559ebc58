#include <string>

#include "platform/sound_engine/device_table.h"
#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

// A key of the keyboard with its legend.
void KeyCap(cairo_t* cr, double x, double y, double size, char legend) {
  RoundedRect(cr, x + 0.6, y + 1.2, size, size, 2);
  SetColour(cr, Hex(0x000000, 0.6));
  cairo_fill(cr);
  RoundedRect(cr, x, y, size, size, 2);
  FillWithGradient(cr, y, y + size, {Hex(0xFFFFF4), Hex(0xD8D4C4), Hex(0x8C8878)});
  RoundedRect(cr, x + 1.4, y + 1.0, size - 2.8, size - 3.0, 1.2);
  FillWithGradient(cr, y + 1, y + size - 2, {Hex(0xF4F0E4), Hex(0xC8C4B4)});
  TextStyle style{Font::SansBold, size * 0.78, {Hex(0x301808), Hex(0x301808)}};
  DrawText(cr, style, std::string(1, legend), x + size / 2, y + size * 0.76, Align::Centre);
}

}  // namespace

RgbPicture DrawDeviceScreen(const Texts& texts, Layout& layout) {
  Canvas canvas;
  cairo_t* cr = canvas.cr();
  // A flat background in a colour the DAC shows exactly: it is colour 0, what
  // shows while the palette loads.
  FillRect(cr, 0, 0, kUnitsWide, kHeight, Hex(0x081030));
  Random random(7);
  Stars(cr, random, 70, kHeight, 0.55);

  DrawText(cr, GoldLettering(Font::Bookman, 21), texts["device_heading"], kCentreX, 33, Align::Centre);
  Holly(cr, 36, 26, 13, -0.3);
  Holly(cr, kUnitsWide - 36, 26, 13, 3.4);

  constexpr double kTop = 45, kRow = 17.5;
  Panel(cr, 22, kTop, kUnitsWide - 44, kRow * 6 + 12, Hex(0x1C2C68), Hex(0x0E1840));
  for (std::size_t i = 0; i < engine::kOutputDevices.size(); ++i) {
    const engine::OutputDevice& device = engine::kOutputDevices[i];
    const double y = kTop + 7 + kRow * static_cast<double>(i);
    KeyCap(cr, 36, y + 2, 12, device.key);
    const PixelBox box =
        DrawText(cr, PlainLettering(Font::SansBold, 10.5, Hex(0xF6EED2)), device.name, 56, y + 12, Align::Left);
    layout.push_back({"device", device.key - '0', device.name, box});
  }
  TextStyle prompt = PlainLettering(Font::SansBold, 11, Hex(0xFFE070));
  prompt.glow = Hex(0xFFB020, 0.35);
  prompt.glow_radius = 2.5;
  DrawText(cr, prompt, texts["device_prompt"], kCentreX, 186, Align::Centre);
  return canvas.Pixels();
}

}  // namespace art
