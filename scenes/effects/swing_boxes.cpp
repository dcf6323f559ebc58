// SPDX-License-Identifier: MIT
// Swinging boxes: nine boxes on sine paths over a wave band, blurred and
// moved up one row a frame, so each leaves a fading trail.
#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/pages.h"

namespace {

// Band and boxes are stamped onto the front page, which still holds the last frame; the blur goes
// to the back page and returns one row higher. Phases persist in the shared state between frames.
constexpr int kBandRow = 175;
constexpr int kBandLimit = 319;
constexpr int kBoxes = 9;
constexpr int kBoxWidth = 15, kBoxHeight = 11;
constexpr int kBoxColour = 128;
constexpr int kLimitX = 320, kLimitY = 200;

void DrawBand(SharedState& s) {
  // The phase stays below 319, so x + phase peaks at 319 + 318 = 637, inside the wave table's
  // 0..640.
  effects::AdvancePhase(s.WavePhase, s.WaveStep, s.RandomCursor, kBandLimit, s.RandomSteps);
  effects::ForEachPageByte(s.FrontPageAddress + kBandRow * kRowBytes, kRowBytes,
                           [&](std::uint8_t& b, int x) { b = static_cast<std::uint8_t>(s.WaveCos(x + s.WavePhase)); });
}

void DrawBox(SharedState& s, int k) {
  // Advance before the lookup: a start phase of 320 passes the limit and restarts at 0.
  effects::AdvancePhase(s.BoxMotionX(k, 0), s.BoxMotionX(k, 1), s.BoxSpeedCursorX(k), kLimitX, s.RandomSpeeds);
  effects::AdvancePhase(s.BoxMotionY(k, 0), s.BoxMotionY(k, 1), s.BoxSpeedCursorY(k), kLimitY, s.RandomSpeeds);
  const int row = s.SwingY(s.BoxMotionY(k, 0));
  const int column = s.SwingX(s.BoxMotionX(k, 0));
  for (int r = row; r < row + kBoxHeight; ++r) {
    effects::ForEachPageByte(s.FrontPageAddress + (r * kRowBytes + column), kBoxWidth,
                             [](std::uint8_t& b, int) { b = kBoxColour; });
  }
}

}  // namespace

void SwingBoxesFrame() {
  SharedState& s = Shared();
  DrawBand(s);
  for (int k = 0; k < kBoxes; ++k) DrawBox(s, k);
  BlurRows(s.FrontPageAddress, s.BackPageAddress, effects::kEffectAreaWords);
  // Reading from row 1 lifts the picture: the band drawn at row 175 moves to 174.
  CopyPage(s.BackPageAddress + kRowBytes, s.FrontPageAddress);
}
