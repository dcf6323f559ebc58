// SPDX-License-Identifier: MIT
// The fractal frame: re-rendered every frame over the last one, whose blur
// leaves a fading trail, with its two parameters moving on.
#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "video/fractal.h"
#include "video/pages.h"

void FractalFrame() {
  SharedState& s = Shared();
  RenderFractal(s.FrontPageAddress, s.FractalRowBufferAddress, s.FractalParamA, s.FractalParamB);
  s.FractalParamA = effects::Wrap16(s.FractalParamA + 2);
  s.FractalParamB = effects::Wrap16(s.FractalParamB - 6);
  BlurRows(s.FrontPageAddress, s.BackPageAddress, effects::kEffectAreaWords);
  CopyPage(s.BackPageAddress, s.FrontPageAddress);
}
