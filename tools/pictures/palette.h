// SPDX-License-Identifier: MIT
#pragma once
// The palette of a group of pictures: exactly the ramp steps they are painted
// in, laid out ramp by ramp as the DAC takes them.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/pictures/canvas.h"

namespace art {

// 256 entries of red, green, blue, each 0..63, as a palette file holds them.
using Palette = std::array<std::uint8_t, 768>;
// Pixels as palette indices, in screen order.
using IndexedPicture = std::vector<std::uint8_t>;

// Every colour the drawings use, greys first, then hue by hue from dark to
// light; unused entries are black. Throws when they use more than 256.
Palette PaletteOf(const std::vector<const Drawing*>& drawings);
// The drawing in the palette's indices; each colour is in it exactly.
IndexedPicture Indexed(const Drawing& drawing, const Palette& palette);

// Swaps palette entries so that `entry` becomes entry 0 and renumbers the
// pictures to match.
void MoveEntryToZero(Palette& palette, std::vector<IndexedPicture*> pictures, std::uint8_t entry);
// The same for the colour the pictures use most: entry 0 is what the screen
// shows while a palette is loading.
void MoveCommonestToEntryZero(Palette& palette, std::vector<IndexedPicture*> pictures);

// A palette component 0..63 as the 0..255 value the screen shows.
inline std::uint8_t Expand(int component) { return static_cast<std::uint8_t>((component << 2) | (component >> 4)); }

}  // namespace art
