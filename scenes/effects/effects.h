#pragma once
// The eight effects of the song scene: their set-up and their frames.
#include <cstdint>

#include "platform/memory.h"

// The values of EffectMode, named as the scene calls its effects.
namespace effect {
enum Mode : std::int16_t {
  Flames = 0,
  TreeOutline = 1,
  Snowfall = 2,
  Plasma = 3,
  StarCloud = 4,
  SwingBoxes = 5,
  Fractal = 6,
  SpinningHook = 7,
};
}  // namespace effect

// Song-scene state that the rotating effects share: two angles (0..255) and
// the outline's previous vertex. Zero at every start of the scene.
struct EffectAngles {
  std::int16_t AngleA = 0;
  std::int16_t AngleB = 0;
  std::int16_t PreviousX = 0;
  std::int16_t PreviousY = 0;
};

// Clears both pages, writes the mode's start data and its palette ramps.
void SetupEffect(std::int16_t mode);

// One frame of the mode: drawing and page flow, leaving FrontPage ready. The
// retrace wait and the copy to video memory are the scene's (see
// EffectFrameRetraces).
void EffectFrame(std::int16_t mode, EffectAngles& angles);
// Retrace waits that end a frame of the mode: 2 for Snowfall, else 1.
int EffectFrameRetraces(std::int16_t mode);

void FlamesFrame();
void TreeOutlineFrame(EffectAngles& angles);
void SnowfallFrame();
void PlasmaFrame();
void StarCloudFrame(EffectAngles& angles);
void SwingBoxesFrame();
void FractalFrame();
void SpinningHookFrame(EffectAngles& angles);

// Draws `percent` of the line from (x1, y1) to (x2, y2), skipping pixels off
// the 320x200 page.
void PartialLine(pc::Address page, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                 std::int16_t y2, std::int16_t colour, std::int16_t percent);
// Moves the 101 flakes of one snow layer.
void StepSnowLayer(std::int16_t layer, std::int16_t dx, std::int16_t dy);
