// SPDX-License-Identifier: MIT
// Points shown as soft glows: the star cloud, turned about two axes with
// perspective, and the hook, turned in the screen plane.
#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/pages.h"

using effects::Wrap16;

namespace {

constexpr int kGlowSize = 15;
constexpr int kViewDistance = 20;
constexpr int kCloudPoints = 120;
constexpr int kPointsPerSprite = 40;
constexpr int kHookPoints = 13;

// A glow is shown only where all of it lies inside the effect area.
void ShowGlow(pc::Address sprite, int16 sx, int16 sy) {
  if (sx <= 0 || sx >= 290 || sy <= 0 || sy >= 160) return;
  BlitMasked(Shared().BackPageAddress, sprite, sx, sy, kGlowSize, kGlowSize);
}

// Sprite n = 0, 1, 2: the white, red and green glow.
pc::Address Sprite(const SharedState& s, int n) {
  const pc::Address sprites[] = {s.GlowSprite1Address, s.GlowSprite2Address, s.GlowSprite3Address};
  return sprites[n];
}

}  // namespace

void StarCloudFrame(EffectAngles& angles) {
  SharedState& s = Shared();
  ClearDwords(s.BackPageAddress, effects::kEffectAreaWords);
  angles.AngleA = Wrap16((angles.AngleA + 2) & 255);
  angles.AngleB = Wrap16((angles.AngleB + 1) & 255);
  const effects::Turn turn = effects::TurnAt(angles.AngleA, angles.AngleB);
  for (int i = 1; i <= kCloudPoints; ++i) {
    const effects::Turned p = effects::TurnPoint(turn, s.VertexTable(i, 0), s.VertexTable(i, 1), s.VertexTable(i, 2));
    const int16 d = Wrap16(p.z2 - kViewDistance);
    if (d == 0) continue;
    const int16 sx = Wrap16(Wrap16(kViewDistance * p.x1) / d + 159);
    const int16 sy = Wrap16(Wrap16(kViewDistance * p.y2) / d + 99);
    ShowGlow(Sprite(s, (i - 1) / kPointsPerSprite), sx, sy);
  }
  CopyPage(s.BackPageAddress, s.FrontPageAddress);
}

void SpinningHookFrame(EffectAngles& angles) {
  SharedState& s = Shared();
  ClearDwords(s.BackPageAddress, effects::kEffectAreaWords);
  angles.AngleA = Wrap16((angles.AngleA + 1) & 255);
  const effects::Turn turn = effects::TurnAt(angles.AngleA, angles.AngleB);
  // Three passes, one sprite each, so the glows alternate along the hook.
  for (int pass = 0; pass < 3; ++pass) {
    for (int i = 1 + pass; i <= kHookPoints; i += 3) {
      const effects::Turned p = effects::TurnPoint(turn, s.HookPoints(i, 0), s.HookPoints(i, 1), 0);
      ShowGlow(Sprite(s, pass), Wrap16(p.x1 + 159), Wrap16(p.y1 + 99));
    }
  }
  CopyPage(s.BackPageAddress, s.FrontPageAddress);
}
