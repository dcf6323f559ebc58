#include "platform/capture.h"

#include "platform/machine.h"
#include "platform/text_font.h"

namespace pc {

RgbFrame CaptureGraphics() {
  const Machine& m = TheMachine();
  std::array<std::array<std::uint8_t, 3>, 256> expanded;
  for (std::size_t i = 0; i < expanded.size(); ++i)
    for (std::size_t c = 0; c < 3; ++c) expanded[i][c] = ExpandComponent(m.dac.rgb[3 * i + c]);
  RgbFrame frame{kScreenWidth, kScreenHeight, {}};
  frame.rgb.resize(static_cast<std::size_t>(kScreenWidth * kScreenHeight * 3));
  std::uint8_t* out = frame.rgb.data();
  for (std::size_t p = 0; p < static_cast<std::size_t>(kScreenWidth * kScreenHeight); ++p, out += 3) {
    const auto& rgb = expanded[m.video.bytes[p]];
    out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
  }
  return frame;
}

RgbFrame CaptureText() {
  const Machine& m = TheMachine();
  auto colour = [&m](int text_colour) {
    const std::size_t entry = TextColourToDacEntry(text_colour) * 3u;
    return std::array<std::uint8_t, 3>{ExpandComponent(m.dac.rgb[entry]),
                                       ExpandComponent(m.dac.rgb[entry + 1]),
                                       ExpandComponent(m.dac.rgb[entry + 2])};
  };
  const int columns = m.text.width == 40 ? 40 : kTextColumns;
  const int cell_width = kTextPixelWidth / columns;
  RgbFrame frame{kTextPixelWidth, kTextPixelHeight, {}};
  frame.rgb.resize(static_cast<std::size_t>(kTextPixelWidth * kTextPixelHeight * 3));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const TextCell cell = m.text.cells[static_cast<std::size_t>(row * kTextColumns + column)];
      // Bit 7 is the blink bit, so the background has eight colours.
      const auto fg = colour(cell.attribute & 15), bg = colour((cell.attribute >> 4) & 7);
      const Glyph& glyph = TextGlyph(cell.character);
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint8_t* out = &frame.rgb[3 * static_cast<std::size_t>(
                                           (row * kGlyphHeight + y) * kTextPixelWidth + column * cell_width)];
        for (int x = 0; x < cell_width; ++x, out += 3) {
          const bool on = glyph[static_cast<std::size_t>(y)] & (0x80 >> (x * kGlyphWidth / cell_width));
          const auto& c = on ? fg : bg;
          out[0] = c[0], out[1] = c[1], out[2] = c[2];
        }
      }
    }
  }
  return frame;
}

RgbFrame CaptureScreen() {
  return TheMachine().mode == VideoMode::Text ? CaptureText() : CaptureGraphics();
}

}  // namespace pc
