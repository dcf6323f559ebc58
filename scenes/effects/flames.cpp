// SPDX-License-Identifier: MIT
// Flames: heat blocks just above the lyric band, blurred and moved up two
// rows a frame, so the heat fades as it rises.
#include <algorithm>

#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/pages.h"

namespace {

constexpr int kSpots = 30;
constexpr int kHeatTop = 170, kHeatBottom = 179;
constexpr int kSpotWidth = 15;
constexpr int kHeatStep = 20, kHeatLimit = 127;

void HeatBlock(pc::Address page, int x) {
  for (int r = kHeatTop; r <= kHeatBottom; ++r) {
    effects::ForEachPageByte(page + (r * kRowBytes + x), kSpotWidth, [](std::uint8_t& b, int) {
      b = static_cast<std::uint8_t>(std::min(b + kHeatStep, kHeatLimit));
    });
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
