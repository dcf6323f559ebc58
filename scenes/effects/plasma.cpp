// SPDX-License-Identifier: MIT
// Plasma: every pixel of the effect area is the sum of five cosine terms,
// two of the column, two of the row and one of their sum, AND 255.
#include <cstdint>

#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/pages.h"

namespace {

constexpr int kRows = 180;
constexpr int kPlasmaLimit = 319;

void AdvancePhases(SharedState& s) {
  struct Set {
    int16& phase;
    int16& step;
    int16& cursor;
  };
  const Set sets[] = {{s.PlasmaPhase1, s.PlasmaStep1, s.PlasmaCursor1},
                      {s.PlasmaPhase2, s.PlasmaStep2, s.PlasmaCursor2},
                      {s.PlasmaPhase3, s.PlasmaStep3, s.PlasmaCursor3},
                      {s.PlasmaPhase4, s.PlasmaStep4, s.PlasmaCursor4}};
  for (const Set& set : sets) {
    effects::AdvancePhase(set.phase, set.step, set.cursor, kPlasmaLimit, s.RandomSteps);
  }
}

}  // namespace

void PlasmaFrame() {
  SharedState& s = Shared();
  AdvancePhases(s);
  // The two column terms depend on x only and the two row terms on y only:
  // both are summed once per frame (through the checked table, since the
  // phases index it), leaving one table read per pixel. Only the low byte of
  // a sum is kept, and it is the sum of the terms' low bytes, so the terms
  // are summed as bytes: a vector then holds twice the pixels.
  std::uint8_t columns[kRowBytes];
  for (int x = 0; x < kRowBytes; ++x) {
    columns[x] = static_cast<std::uint8_t>(s.WaveCos(x + s.PlasmaPhase1) + s.WaveCos(x + s.PlasmaPhase3));
  }
  std::uint8_t wave[kRows - 1 + kRowBytes];  // the diagonal term of x + y
  for (int i = 0; i < kRows - 1 + kRowBytes; ++i) wave[i] = static_cast<std::uint8_t>(s.WaveCos(i));
  for (int y = 0; y < kRows; ++y) {
    const auto r = static_cast<std::uint8_t>(s.WaveCos(y + s.PlasmaPhase2) + s.WaveCos(y + s.PlasmaPhase4));
    const std::uint8_t* diagonal = wave + y;
    effects::ForEachPageByte(s.BackPageAddress + y * kRowBytes, kRowBytes, [&](std::uint8_t& b, int x) {
      b = static_cast<std::uint8_t>(columns[x] + diagonal[x] + r);
    });
  }
  CopyPage(s.BackPageAddress, s.FrontPageAddress);
}
