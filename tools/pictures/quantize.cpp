/*
 * Reduces full-colour drawings to one palette of 256 colours and turns them into palette indices.
 * SharedPalette gathers the drawings in one libimagequant histogram and cuts the colours it finds
 * to 6 bits a component. Remap then walks one drawing, looks up the nearest entry through a cache
 * and spreads the remaining error to pixels not yet visited. The functions that move an entry to
 * zero come after Remap: they change the palette and the finished pictures together, so every
 * picture that shares the palette has to be passed in the same call.
 */
#include "tools/pictures/quantize.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/pictures/canvas.h"

namespace art {
namespace {

constexpr int kPixels = kWidth * kHeight;

void Check(liq_error error, const char* what) {
  if (error != LIQ_OK) throw std::runtime_error(std::string("libimagequant: ") + what + " failed");
}

// Overloaded on the handle type, so one deleter serves the four kinds of libimagequant object held
// in a Liq.
struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using Liq = std::unique_ptr<T, LiqDeleter>;

// Perceptual weights for the distance between two colours.
int Distance(int dr, int dg, int db) { return 2 * dr * dr + 4 * dg * dg + 3 * db * db; }

class NearestColour {
 public:
  // One slot for each of the 2^18 keys; -1 marks a key not searched yet, which is why the slots
  // are signed and wider than a byte.
  explicit NearestColour(const Palette& palette) : cache_(1 << 18, -1) {
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) expanded_[i][c] = Expand(palette[3 * i + c]);
  }
  // Looks up by the 6-bit colour, the finest step the screen can show anyway.
  std::uint8_t operator()(int r, int g, int b) {
    // Components must be 0..255 to stay inside the cache. For 255, 128, 0 the key is 63 << 12 | 32
    // << 6 | 0 = 260096.
    const int key = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
    // The first colour seen with a key settles the answer for the others that share it.
    if (cache_[key] < 0) cache_[key] = Search(r, g, b);
    return static_cast<std::uint8_t>(cache_[key]);
  }
  const std::array<int, 3>& Colour(int index) const { return expanded_[index]; }

 private:
  std::int16_t Search(int r, int g, int b) const {
    int best = 0;
    int best_distance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      const int d = Distance(r - expanded_[i][0], g - expanded_[i][1], b - expanded_[i][2]);
      // The strict comparison keeps the lowest entry among equals, so unused black entries at the
      // end do not displace an earlier black.
      if (d < best_distance) best_distance = d, best = i;
    }
    return static_cast<std::int16_t>(best);
  }
  std::array<std::array<int, 3>, 256> expanded_{};
  std::vector<std::int16_t> cache_;
};

}  // namespace

Palette SharedPalette(const std::vector<const RgbPicture*>& drawings) {
  Liq<liq_attr> attr(liq_attr_create());
  Check(liq_set_max_colors(attr.get(), 256), "max colours");
  Check(liq_set_min_posterization(attr.get(), 2), "posterization");  // 6 bits a component
  Check(liq_set_speed(attr.get(), 3), "speed");
  Liq<liq_histogram> histogram(liq_histogram_create(attr.get()));
  for (const RgbPicture* drawing : drawings) {
    // Declared before the image so that it outlives it: libimagequant reads these pixels in place.
    std::vector<std::uint8_t> rgba;
    rgba.reserve(kPixels * 4);
    for (int i = 0; i < kPixels; ++i) {
      for (int c = 0; c < 3; ++c) rgba.push_back((*drawing)[3 * i + c]);
      rgba.push_back(255);
    }
    // The histogram keeps the colours; the image may go once they are counted.
    Liq<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(), kWidth, kHeight, 0));
    if (!image) throw std::runtime_error("libimagequant: image failed");
    Check(liq_histogram_add_image(histogram.get(), attr.get(), image.get()), "histogram");
  }
  // Wrapped in its owner once the check has passed, so a failed call leaves nothing to free.
  liq_result* raw = nullptr;
  Check(liq_histogram_quantize(histogram.get(), attr.get(), &raw), "quantize");
  Liq<liq_result> result(raw);
  const liq_palette* found = liq_get_palette(result.get());
  Palette palette{};
  for (unsigned i = 0; i < found->count; ++i) {
    // Drops the two low bits, 255 to 63 and 130 to 32; Expand turns these back into 255 and 130.
    palette[3 * i] = static_cast<std::uint8_t>(found->entries[i].r >> 2);
    palette[3 * i + 1] = static_cast<std::uint8_t>(found->entries[i].g >> 2);
    palette[3 * i + 2] = static_cast<std::uint8_t>(found->entries[i].b >> 2);
  }
  return palette;
}

IndexedPicture Remap(const RgbPicture& drawing, const Palette& palette, double dither) {
  NearestColour nearest(palette);
  IndexedPicture out(kPixels);
  // Errors of this row and the next, two guard cells at each end; rows run
  // alternately left and right so the diffusion leaves no diagonal grain.
  std::vector<std::array<double, 3>> here(kWidth + 2), below(kWidth + 2);
  constexpr double kMaxError = 40;  // keeps hard edges from smearing
  for (int y = 0; y < kHeight; ++y) {
    const bool forward = y % 2 == 0;
    for (int step = 0; step < kWidth; ++step) {
      const int x = forward ? step : kWidth - 1 - step;
      const int dir = forward ? 1 : -1;
      const int i = y * kWidth + x;
      int want[3];
      // The error cells are shifted by one for the guard, hence x + 1. Clamping keeps the colour
      // within the range the lookup needs.
      for (int c = 0; c < 3; ++c)
        want[c] = std::clamp(static_cast<int>(std::lround(drawing[3 * i + c] + here[x + 1][c])), 0, 255);
      const std::uint8_t index = nearest(want[0], want[1], want[2]);
      out[i] = index;
      for (int c = 0; c < 3; ++c) {
        // Measured from the clamped colour, so what was clipped off is not passed on. Wanting 200
        // and getting 190 at dither 0.5 leaves 5, of which 5 * 7 / 16 = 2.19 goes to the next
        // pixel.
        const double error =
            std::clamp((want[c] - nearest.Colour(index)[c]) * dither, -kMaxError, kMaxError);
        // The shares add up to 16/16 and mirror with the direction. At the row's ends the index
        // reaches 0 or kWidth + 1, the guard cells, whose error is dropped.
        here[x + 1 + dir][c] += error * 7 / 16;
        below[x + 1 - dir][c] += error * 3 / 16;
        below[x + 1][c] += error * 5 / 16;
        below[x + 1 + dir][c] += error * 1 / 16;
      }
    }
    // The next row's errors become the current ones; the used buffer must be cleared, or old
    // errors would be added again two rows down.
    here.swap(below);
    std::fill(below.begin(), below.end(), std::array<double, 3>{});
  }
  return out;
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
  // The first maximum wins, so a tie goes to the lower index.
  const auto commonest = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
  MoveEntryToZero(palette, std::move(pictures), commonest);
}

}  // namespace art
