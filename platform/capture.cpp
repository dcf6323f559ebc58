// SPDX-License-Identifier: MIT
// The screen in RGB: the graphics page or the text cells, through the DAC.
#include "platform/capture.h"

#include <bit>
#include <cstring>

#include "platform/machine.h"
#include "platform/text_font.h"

namespace pc {
namespace {

void GraphicsPixels(const std::uint8_t* video, const std::array<std::uint8_t, 768>& dac, RgbFrame& frame) {
  std::array<std::uint64_t, 256> colour;  // each entry's red, green, blue in the low three bytes
  for (std::size_t i = 0; i < colour.size(); ++i)
    colour[i] =
        ExpandComponent(dac[3 * i]) | ExpandComponent(dac[3 * i + 1]) << 8 | ExpandComponent(dac[3 * i + 2]) << 16;
  constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth * kScreenHeight);
  frame.width = kScreenWidth;
  frame.height = kScreenHeight;
  frame.rgb.resize(3 * kPixels);
  // Four pixels make twelve bytes, stored as one 8-byte and one 4-byte word
  // (little-endian): whole stores that never overlap, where a store a pixel
  // would.
  static_assert(std::endian::native == std::endian::little);
  std::uint8_t* out = frame.rgb.data();
  for (std::size_t p = 0; p < kPixels; p += 4, video += 4, out += 12) {
    const std::uint64_t c2 = colour[video[2]];
    const std::uint64_t low = colour[video[0]] | colour[video[1]] << 24 | c2 << 48;
    const auto high = static_cast<std::uint32_t>(c2 >> 16 | colour[video[3]] << 8);
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
  }
}

void TextPixels(const TextScreen& text, const std::array<std::uint8_t, 768>& dac, RgbFrame& frame) {
  auto colour = [&dac](int text_colour) {
    const std::size_t entry = TextColourToDacEntry(text_colour) * 3u;
    return std::array<std::uint8_t, 3>{ExpandComponent(dac[entry]), ExpandComponent(dac[entry + 1]),
                                       ExpandComponent(dac[entry + 2])};
  };
  const int columns = text.width == 40 ? 40 : kTextColumns;
  const int cell_width = kTextPixelWidth / columns;
  frame.width = kTextPixelWidth;
  frame.height = kTextPixelHeight;
  frame.rgb.resize(static_cast<std::size_t>(kTextPixelWidth * kTextPixelHeight * 3));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const TextCell cell = text.cells[static_cast<std::size_t>(row * kTextColumns + column)];
      // Bit 7 is the blink bit, so the background has eight colours.
      const auto fg = colour(cell.attribute & 15), bg = colour((cell.attribute >> 4) & 7);
      const Glyph& glyph = TextGlyph(cell.character);
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint8_t* out =
            &frame.rgb[3 * static_cast<std::size_t>((row * kGlyphHeight + y) * kTextPixelWidth + column * cell_width)];
        for (int x = 0; x < cell_width; ++x, out += 3) {
          const bool on = glyph[static_cast<std::size_t>(y)] & (0x80 >> (x * kGlyphWidth / cell_width));
          const auto& c = on ? fg : bg;
          out[0] = c[0], out[1] = c[1], out[2] = c[2];
        }
      }
    }
  }
}

}  // namespace

RgbFrame CaptureGraphics() {
  const Machine& m = TheMachine();
  RgbFrame frame;
  GraphicsPixels(m.video.bytes.data(), m.dac.rgb, frame);
  return frame;
}

RgbFrame CaptureText() {
  const Machine& m = TheMachine();
  RgbFrame frame;
  TextPixels(m.text, m.dac.rgb, frame);
  return frame;
}

RgbFrame CaptureScreen() { return TheMachine().mode == VideoMode::Text ? CaptureText() : CaptureGraphics(); }

void ReadScreenState(ScreenState& state) {
  const Machine& m = TheMachine();
  state.mode = m.mode;
  state.dac = m.dac.rgb;
  if (m.mode == VideoMode::Graphics) std::memcpy(state.video.data(), m.video.bytes.data(), state.video.size());
  else state.text = m.text;
}

bool SamePicture(const ScreenState& a, const ScreenState& b) {
  if (a.mode != b.mode || a.dac != b.dac) return false;
  if (a.mode == VideoMode::Graphics) return a.video == b.video;
  return a.text.width == b.text.width &&
         std::memcmp(a.text.cells.data(), b.text.cells.data(), sizeof a.text.cells) == 0;
}

void CaptureInto(const ScreenState& state, RgbFrame& frame) {
  if (state.mode == VideoMode::Text) TextPixels(state.text, state.dac, frame);
  else GraphicsPixels(state.video.data(), state.dac, frame);
}

}  // namespace pc
