// One frame of the current effect, by mode.
#include "scenes/effects/effects.h"

void EffectFrame(std::int16_t mode, EffectAngles& angles) {
  switch (mode) {
    case Flames: FlamesFrame(); return;
    case TreeOutline: TreeOutlineFrame(angles); return;
    case Snowfall: SnowfallFrame(); return;
    case Plasma: PlasmaFrame(); return;
    case StarCloud: StarCloudFrame(angles); return;
    case SwingBoxes: SwingBoxesFrame(); return;
    case Fractal: FractalFrame(); return;
    case SpinningHook: SpinningHookFrame(angles); return;
    default: return;
  }
}

// Snowfall runs at half the refresh rate.
int EffectFrameRetraces(std::int16_t mode) { return mode == Snowfall ? 2 : 1; }
