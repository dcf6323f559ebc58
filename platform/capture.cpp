// SPDX-License-Identifier: MIT
// The screen in RGB: the graphics page or the text cells, through the DAC.
#include "platform/capture.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/machine.h"
#include "platform/target_clones.h"
#include "platform/text_font.h"

namespace pc {
namespace {

// Builds 24-bit RGB frames out of palette indices or text cells. The captures of the live machine
// and CaptureInto, which works from a ScreenState copy, all end in GraphicsPixels or TextPixels;
// those two get memory and DAC as arguments. GraphicsPixels chooses between a plain loop and one
// with AVX-512 byte permutes. ReadScreenState fills only the half of a state that belongs to its
// mode, and the comparisons and CaptureInto look at the mode before they touch either half, so
// leftovers in the other one do no harm.
constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth * kScreenHeight);

// Four pixels make twelve bytes, stored as one 8-byte and one 4-byte word
// (little-endian): whole stores that never overlap, where a store a pixel
// would.
void GraphicsPixelsPlain(const std::uint8_t* video, const std::array<std::uint8_t, 768>& dac, std::uint8_t* out) {
  std::array<std::uint64_t, 256> colour;  // each entry's red, green, blue in the low three bytes
  for (std::size_t i = 0; i < colour.size(); ++i)
    colour[i] =
        ExpandComponent(dac[3 * i]) | ExpandComponent(dac[3 * i + 1]) << 8 | ExpandComponent(dac[3 * i + 2]) << 16;
  static_assert(std::endian::native == std::endian::little);
  for (std::size_t p = 0; p < kPixels; p += 4, video += 4, out += 12) {
    const std::uint64_t c2 = colour[video[2]];
    // The third pixel straddles the two words: shifting it by 48 pushes its blue off the top, so
    // bytes 6 and 7 are its red and green. The high word then starts with that blue (c2 >> 16) and
    // holds the fourth pixel in bytes 1 to 3.
    const std::uint64_t low = colour[video[0]] | colour[video[1]] << 24 | c2 << 48;
    const auto high = static_cast<std::uint32_t>(c2 >> 16 | colour[video[3]] << 8);
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
  }
}

#if defined(__x86_64__)
// One component of 64 pixels: the 256-entry table as four registers, the
// low seven bits of each index picking from one half, the top bit the half.
XMAS_BYTE_PERMUTES inline __m512i LookUp(const __m512i (&table)[4], __m512i indices, __mmask64 high) {
  // Bit 6 of an index chooses between the two registers and bits 0 to 5 the byte. Index 200 has
  // low seven bits 72, so it takes byte 8 of table[3], which is entry 192 + 8; its top bit then
  // selects high_half.
  const __m512i low_half = _mm512_permutex2var_epi8(table[0], indices, table[1]);
  const __m512i high_half = _mm512_permutex2var_epi8(table[2], indices, table[3]);
  return _mm512_mask_blend_epi8(high, low_half, high_half);
}

// 64 pixels at a time: each component looked up by byte permutes, then the
// three planes woven into 192 bytes of RGB, each 64 of them red and green
// by one two-register permute and blue put in by a masked one.
XMAS_BYTE_PERMUTES void GraphicsPixelsBytePermutes(const std::uint8_t* video, const std::array<std::uint8_t, 768>& dac,
                                                   std::uint8_t* out) {
  alignas(64) std::uint8_t planes[3][256];
  for (std::size_t i = 0; i < 256; ++i)
    for (std::size_t c = 0; c < 3; ++c) planes[c][i] = ExpandComponent(dac[3 * i + c]);
  __m512i table[3][4];
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(planes[c] + 64 * q);
  alignas(64) std::uint8_t red_green[3][64], blue[3][64];
  __mmask64 blue_bytes[3] = {};
  for (std::size_t chunk = 0; chunk < 3; ++chunk) {
    for (std::size_t j = 0; j < 64; ++j) {
      // The patterns depend only on the byte's place, so they are built once per call. Byte 64
      // (chunk 1, j 0) is pixel 21, component 1: its index is 21 + 64 = 85, which reads green 21
      // from the second register. Blue places get a red index here that the masked permute
      // overwrites.
      const std::size_t byte = 64 * chunk + j, pixel = byte / 3, component = byte % 3;
      red_green[chunk][j] = static_cast<std::uint8_t>(pixel + (component == 1 ? 64 : 0));
      blue[chunk][j] = static_cast<std::uint8_t>(pixel);
      if (component == 2) blue_bytes[chunk] |= __mmask64{1} << j;
    }
  }
  __m512i weave_red_green[3], weave_blue[3];
  for (std::size_t chunk = 0; chunk < 3; ++chunk) {
    weave_red_green[chunk] = _mm512_load_si512(red_green[chunk]);
    weave_blue[chunk] = _mm512_load_si512(blue[chunk]);
  }
  // The loop has no tail for leftover pixels, so the picture must be a whole number of 64-pixel
  // blocks.
  static_assert(kPixels % 64 == 0);
  for (std::size_t p = 0; p < kPixels; p += 64, video += 64, out += 192) {
    const __m512i indices = _mm512_loadu_si512(video);
    const __mmask64 high = _mm512_movepi8_mask(indices);
    const __m512i r = LookUp(table[0], indices, high), g = LookUp(table[1], indices, high),
                  b = LookUp(table[2], indices, high);
    for (std::size_t chunk = 0; chunk < 3; ++chunk) {
      const __m512i rg = _mm512_permutex2var_epi8(r, weave_red_green[chunk], g);
      // Bytes whose mask bit is clear keep the red or green from rg; only the blue places are
      // taken from b.
      _mm512_storeu_si512(out + 64 * chunk, _mm512_mask_permutexvar_epi8(rg, blue_bytes[chunk], weave_blue[chunk], b));
    }
  }
}

// Asked once when the program starts, so that a frame costs only a test of the flag.
const bool kHasBytePermutes = HasBytePermutes();
#endif

void GraphicsPixels(const std::uint8_t* video, const std::array<std::uint8_t, 768>& dac, RgbFrame& frame) {
  frame.width = kScreenWidth;
  frame.height = kScreenHeight;
  // A frame that is used again keeps its storage when the size fits. Old contents don't matter,
  // since both converters write every byte.
  frame.rgb.resize(3 * kPixels);
#if defined(__x86_64__)
  if (kHasBytePermutes) return GraphicsPixelsBytePermutes(video, dac, frame.rgb.data());
#endif
  GraphicsPixelsPlain(video, dac, frame.rgb.data());
}

void TextPixels(const TextScreen& text, const std::array<std::uint8_t, 768>& dac, RgbFrame& frame) {
  auto colour = [&dac](int text_colour) {
    const std::size_t entry = TextColourToDacEntry(text_colour) * 3u;
    return std::array<std::uint8_t, 3>{ExpandComponent(dac[entry]), ExpandComponent(dac[entry + 1]),
                                       ExpandComponent(dac[entry + 2])};
  };
  // Any width other than 40 is drawn as the full-width screen. The cells come out 16 pixels wide
  // in 40 columns and 8 otherwise, so a row fills 640 pixels either way.
  const int columns = text.width == 40 ? 40 : kTextColumns;
  const int cell_width = kTextPixelWidth / columns;
  frame.width = kTextPixelWidth;
  frame.height = kTextPixelHeight;
  frame.rgb.resize(static_cast<std::size_t>(kTextPixelWidth * kTextPixelHeight * 3));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Rows lie kTextColumns cells apart even in 40-column width, where the right half of each
      // row is skipped.
      const TextCell cell = text.cells[static_cast<std::size_t>(row * kTextColumns + column)];
      // Bit 7 is the blink bit, so the background has eight colours.
      const auto fg = colour(cell.attribute & 15), bg = colour((cell.attribute >> 4) & 7);
      const Glyph& glyph = TextGlyph(cell.character);
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint8_t* out =
            &frame.rgb[3 * static_cast<std::size_t>((row * kGlyphHeight + y) * kTextPixelWidth + column * cell_width)];
        for (int x = 0; x < cell_width; ++x, out += 3) {
          // The scaling repeats glyph bits in wide cells: x 0 and 1 both test 0x80, x 14 and 15
          // both test 0x01. With 8-pixel cells x is the bit number itself, counted from the left.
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
  // The length comes from the destination, so just the visible page is copied. The text cells in
  // the state stay as an earlier call left them.
  if (m.mode == VideoMode::Graphics) std::memcpy(state.video.data(), m.video.bytes.data(), state.video.size());
  else state.text = m.text;
}

namespace {

bool SameText(const TextScreen& a, const TextScreen& b) {
  // The width counts as well, because the same cells look different in 40 columns.
  return a.width == b.width && std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0;
}

}  // namespace

bool SamePicture(const ScreenState& a, const ScreenState& b) {
  // The mode has to match before any memory is compared, as it decides which half of the states is
  // valid.
  if (a.mode != b.mode || a.dac != b.dac) return false;
  if (a.mode == VideoMode::Graphics) return a.video == b.video;
  return SameText(a.text, b.text);
}

bool ScreenShows(const ScreenState& state) {
  const Machine& m = TheMachine();
  if (m.mode != state.mode || m.dac.rgb != state.dac) return false;
  if (m.mode == VideoMode::Graphics)
    return std::memcmp(m.video.bytes.data(), state.video.data(), state.video.size()) == 0;
  return SameText(m.text, state.text);
}

// Reads nothing from the machine, so a worker thread can convert a state while the show goes on,
// provided nobody writes that state or frame meanwhile.
void CaptureInto(const ScreenState& state, RgbFrame& frame) {
  if (state.mode == VideoMode::Text) TextPixels(state.text, state.dac, frame);
  else GraphicsPixels(state.video.data(), state.dac, frame);
}

}  // namespace pc
