// SPDX-License-Identifier: MIT
// Flames: heat blocks just above the lyric band, blurred and moved up two
// rows a frame, so the heat fades as it rises.
#include <algorithm>
#include <cstring>

#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/pages.h"

namespace {

constexpr int kSpots = 30;
constexpr int kHeatTop = 170, kHeatBottom = 179;
constexpr int kSpotWidth = 15;
constexpr int kHeatStep = 20, kHeatLimit = 127;

// min(b + 20, 127) for each byte of a vector of them.
template <class Bytes>
Bytes Heated(Bytes b) {
  const Bytes limit = Bytes{} + kHeatLimit;
  return b > kHeatLimit - kHeatStep ? limit : b + kHeatStep;
}

// A spot's row as two vectors of 8 bytes, the second from byte 7 on. Both
// are read before either is stored, so the byte they share is heated once.
void HeatRow(std::uint8_t* row) {
  static_assert(kSpotWidth > 8 && kSpotWidth <= 16);
  using Bytes [[gnu::vector_size(8)]] = std::uint8_t;
  Bytes first, last;
  std::memcpy(&first, row, 8);
  std::memcpy(&last, row + kSpotWidth - 8, 8);
  first = Heated(first);
  last = Heated(last);
  std::memcpy(row, &first, 8);
  std::memcpy(row + kSpotWidth - 8, &last, 8);
}

void HeatBlock(pc::Address page, int x) {
  for (int r = kHeatTop; r <= kHeatBottom; ++r) {
    const pc::Address row = page + (r * kRowBytes + x);
    if (row.Contiguous(kSpotWidth)) {
      HeatRow(row.Pointer());
      continue;
    }
    for (int i = 0; i < kSpotWidth; ++i) row[i] = static_cast<std::uint8_t>(std::min(row[i] + kHeatStep, kHeatLimit));
  }
}

}  // namespace

void FlamesFrame() {
  SharedState& s = Shared();
  for (int i = 0; i < kSpots; ++i) {
    s.RandomCursor = effects::Wrap16((s.RandomCursor + 1) & 2047);
    HeatBlock(s.FrontPageAddress, s.FireSparkX(s.RandomCursor));
  }
  BlurRows(s.FrontPageAddress, s.BackPageAddress, effects::kEffectAreaWords);
  // The picture rises two rows a frame, and the zero bytes behind each page
  // fill the rows that come free: what a page copy from one row down of the
  // back page and then one of the front page leave, in one pass. Row 198
  // takes the row behind the back page, row 199 the one behind the front.
  CopyDwords(s.BackPageAddress + 2 * kRowBytes, s.FrontPageAddress, (kPageBytes - kRowBytes) / 4);
  CopyDwords(s.FrontPageAddress + kPageBytes, s.FrontPageAddress + (kPageBytes - kRowBytes), kRowBytes / 4);
}
