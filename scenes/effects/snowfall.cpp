// SPDX-License-Identifier: MIT
// Snowfall: seven layers of flakes drift and fall onto a bank that grows by
// a pixel where one lands and is smoothed every frame.
#include <algorithm>
#include <array>

#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/pages.h"

using effects::Wrap16;

namespace {

constexpr int kFlakes = 101;  // flakes 0..100 of a layer; flake 0 falls unseen
constexpr int kBankBase = 180;
constexpr int kBankLimit = 100;
constexpr int kBankColour = 63;

struct LayerMotion {
  int16 layer, dx, dy;
};
constexpr LayerMotion kLayers[] = {{0, 1, 2}, {1, -1, 2}, {2, 3, 4}, {3, -2, 4}, {4, 2, 3}, {5, -2, 3}, {6, -1, 3}};

void DrawFlakes(const SharedState& s) {
  const pc::Address page = s.BackPageAddress;
  for (int layer = 0; layer <= 6; ++layer) {
    for (int f = 0; f < kFlakes; ++f) {
      page[s.SnowFlakes(layer, f, 1) * kRowBytes + s.SnowFlakes(layer, f, 0)] =
          static_cast<std::uint8_t>(s.SnowFlakes(layer, f, 2));
    }
  }
}

// Each column's bank runs from row 180 - depth to row 179. It is drawn a
// row at a time, so that a row's columns go in one vector loop; every store
// is the bank's colour, so any order of them leaves the same page. Depths
// off the page's rows go column by column, each offset wrapping as VLine
// takes it.
void DrawBank(SharedState& s) {
  std::array<int, kRowBytes> tops{};
  int top_row = kBankBase;
  bool on_page = s.BackPageAddress.Contiguous(kBankBase * kRowBytes);
  for (int j = 1; j <= 318; ++j) {
    const int depth = s.SnowDepth(j);
    on_page = on_page && depth >= 0 && depth <= kBankBase;
    tops[j] = kBankBase - depth;
    top_row = std::min(top_row, tops[j]);
  }
  if (!on_page) {
    for (int16 j = 1; j <= 318; ++j)
      VLine(s.BackPageAddress, j, Wrap16(kBankBase - s.SnowDepth(j)), kBankBase, kBankColour);
    return;
  }
  for (int y = top_row; y < kBankBase; ++y) {
    std::uint8_t* row = (s.BackPageAddress + y * kRowBytes).Pointer();
    for (int j = 1; j <= 318; ++j) row[j] = y >= tops[j] ? kBankColour : row[j];
  }
}

// Each new depth comes from the old ones; columns 0 and 319 only feed in.
void SmoothAndDrawBank(SharedState& s) {
  for (int j = 1; j <= 318; ++j) {
    s.SnowDepthNext(j) = Wrap16((s.SnowDepth(j - 1) + s.SnowDepth(j) + s.SnowDepth(j + 1) + 1) / 3);
  }
  for (int j = 1; j <= 318; ++j) s.SnowDepth(j) = s.SnowDepthNext(j);
  DrawBank(s);
}

}  // namespace

void StepSnowLayer(int16 layer, int16 dx, int16 dy) {
  SharedState& s = Shared();
  for (int f = 0; f < kFlakes; ++f) {
    int16& x = s.SnowFlakes(layer, f, 0);
    int16& y = s.SnowFlakes(layer, f, 1);
    x = Wrap16(x + dx);
    if (x > 318) {
      x = 1;
    } else if (x < 1) {
      x = 318;
    }
    y = Wrap16(y + dy);
    int16& depth = s.SnowDepth(x);
    if (y >= kBankBase - depth) {
      if (depth < kBankLimit) ++depth;
      y = 0;
      x = Wrap16(effects::RandomBelow(319) + 1);
    } else if (y < 0) {
      y = kBankBase;
    }
  }
}

void SnowfallFrame() {
  SharedState& s = Shared();
  ClearDwords(s.BackPageAddress, effects::kEffectAreaWords);
  for (const LayerMotion& m : kLayers) StepSnowLayer(m.layer, m.dx, m.dy);
  DrawFlakes(s);
  SmoothAndDrawBank(s);
  CopyPage(s.BackPageAddress, s.FrontPageAddress);
}
