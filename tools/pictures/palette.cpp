// SPDX-License-Identifier: MIT
// A picture group's palette ordered by hue, and the pictures indexed in it.
#include "tools/pictures/palette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace art {
namespace {

// Packs the 6-bit components into one 18-bit number: {1, 2, 3} gives 4096 + 128 + 3 = 4227.
// Components must stay within 0..63, or they spill into the neighbouring field and two colours can
// share a key.
int Key(Colour c) { return c.r << 12 | c.g << 6 | c.b; }

// Greys (hue -1) first, then twelve hue families, each from dark to light, so
// the palette reads as the ramps it was painted with.
std::tuple<int, int, int> Order(Colour c) {
  const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
  const int light = 3 * c.r + 6 * c.g + c.b;
  // Near-greys have no steady hue, so a spread under 4 goes to family -1: {10, 12, 11} is grey
  // with light 113. The key as last element breaks ties, so the order does not depend on the sort.
  if (high - low < 4) return {-1, light, Key(c)};
  const double hue = std::atan2(std::sqrt(3.0) * (c.g - c.b), 2.0 * c.r - c.g - c.b);
  // atan2 reaches +pi for cyan, which gives 12; the modulo folds that into family 0. Pure red has
  // hue 0 and lands in family 6.
  const int family = static_cast<int>(std::floor((hue + M_PI) / (2 * M_PI) * 12)) % 12;
  return {family, light, Key(c)};
}

}  // namespace

Palette PaletteOf(const std::vector<const Drawing*>& drawings) {
  // Keyed by packed colour, so a colour met again is dropped and the count below is of distinct
  // colours.
  std::map<int, Colour> used;
  for (const Drawing* drawing : drawings)
    for (Colour c : drawing->pixels) used.emplace(Key(c), c);
  if (used.size() > 256) throw std::runtime_error("the pictures use " + std::to_string(used.size()) + " colours");
  std::vector<Colour> colours;
  for (const auto& entry : used) colours.push_back(entry.second);
  std::sort(colours.begin(), colours.end(), [](Colour a, Colour b) { return Order(a) < Order(b); });
  Palette palette{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    palette[3 * i] = static_cast<std::uint8_t>(colours[i].r);
    palette[3 * i + 1] = static_cast<std::uint8_t>(colours[i].g);
    palette[3 * i + 2] = static_cast<std::uint8_t>(colours[i].b);
  }
  return palette;
}

IndexedPicture Indexed(const Drawing& drawing, const Palette& palette) {
  std::map<int, std::uint8_t> index;
  // Counts down so that the lowest entry is written last and wins: a used black gets its own
  // entry, not one of the black unused ones at the end.
  for (int e = 255; e >= 0; --e)
    index[Key({palette[3 * e], palette[3 * e + 1], palette[3 * e + 2]})] = static_cast<std::uint8_t>(e);
  IndexedPicture picture;
  picture.reserve(drawing.pixels.size());
  // Throws std::out_of_range for a colour the palette lacks, rather than picking a near one.
  for (Colour c : drawing.pixels) picture.push_back(index.at(Key(c)));
  return picture;
}

void MoveEntryToZero(Palette& palette, std::vector<IndexedPicture*> pictures, std::uint8_t entry) {
  if (entry == 0) return;
  for (int c = 0; c < 3; ++c) std::swap(palette[c], palette[3 * entry + c]);
  for (IndexedPicture* picture : pictures)
    for (std::uint8_t& index : *picture) index = index == 0 ? entry : index == entry ? 0 : index;
}

void MoveCommonestToEntryZero(Palette& palette, std::vector<IndexedPicture*> pictures) {
  std::array<long, 256> count{};
  for (const IndexedPicture* picture : pictures)
    for (std::uint8_t index : *picture) ++count[index];
  // On a tie the lowest index wins; without pixels that is entry 0, and the move does nothing.
  const auto commonest = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
  MoveEntryToZero(palette, std::move(pictures), commonest);
}

}  // namespace art
