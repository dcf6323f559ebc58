// One frame of the current effect, by mode.
#include "scenes/effects/effects.h"

void EffectFrame(std::int16_t mode, EffectAngles& angles) {
  switch (mode) {
    case effect::Flames: FlamesFrame(); return;
    case effect::TreeOutline: TreeOutlineFrame(angles); return;
    case effect::Snowfall: SnowfallFrame(); return;
    case effect::Plasma: PlasmaFrame(); return;
    case effect::StarCloud: StarCloudFrame(angles); return;
    case effect::SwingBoxes: SwingBoxesFrame(); return;
    case effect::Fractal: FractalFrame(); return;
    case effect::SpinningHook: SpinningHookFrame(angles); return;
    default: return;
  }
}

// Snowfall runs at half the refresh rate.
int EffectFrameRetraces(std::int16_t mode) { return mode == effect::Snowfall ? 2 : 1; }
