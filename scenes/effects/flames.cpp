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
  // Two copies from one row down: the picture rises two rows a frame, and
  // the zero bytes behind each page fill the rows that come free.
  CopyPage(s.BackPageAddress + kRowBytes, s.FrontPageAddress);
  CopyPage(s.FrontPageAddress + kRowBytes, s.FrontPageAddress);
}
