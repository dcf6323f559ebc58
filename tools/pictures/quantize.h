#pragma once
// Reduction of drawings to the 256 colours of 6 bits per component that the
// DAC shows.
#include <array>
#include <cstdint>
#include <vector>

namespace art {

// 256 entries of red, green, blue, each 0..63, as a palette file holds them.
using Palette = std::array<std::uint8_t, 768>;
// Pixels as palette indices, in screen order.
using IndexedPicture = std::vector<std::uint8_t>;
// Pixels as red, green, blue 0..255, in screen order.
using RgbPicture = std::vector<std::uint8_t>;

// One palette for drawings that are shown under it together, chosen by
// libimagequant over all of them at once. Unused entries are black.
Palette SharedPalette(const std::vector<const RgbPicture*>& drawings);

// Maps a drawing onto the palette. `dither` is the share of each pixel's
// colour error passed on to its neighbours (Floyd-Steinberg): 0 maps every
// pixel to its nearest colour, 1 diffuses the whole error.
IndexedPicture Remap(const RgbPicture& drawing, const Palette& palette, double dither);

// Swaps palette entries so that the colour `pictures` use most is entry 0,
// the colour the screen shows while a palette is loading, and renumbers the
// pictures to match.
void MoveCommonestToEntryZero(Palette& palette, std::vector<IndexedPicture*> pictures);
// The same for a given entry.
void MoveEntryToZero(Palette& palette, std::vector<IndexedPicture*> pictures, std::uint8_t entry);

// A palette component 0..63 as the 0..255 value the screen shows.
inline std::uint8_t Expand(std::uint8_t component) {
  return static_cast<std::uint8_t>((component << 2) | (component >> 4));
}

}  // namespace art
