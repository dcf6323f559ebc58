// SPDX-License-Identifier: MIT
#pragma once
// The song scene's effects: their set-up, their frames and the one table
// that the scene steps through.
#include <cstddef>
#include <cstdint>
#include <iterator>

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

void FlamesFrame();
void TreeOutlineFrame(EffectAngles& angles);
void SnowfallFrame();
void PlasmaFrame();
void StarCloudFrame(EffectAngles& angles);
void SwingBoxesFrame();
void FractalFrame();
void SpinningHookFrame(EffectAngles& angles);

// The tables that the rotating effects and the wave bands read: sine and
// cosine of the 8-bit angle (8192 = 1.0), and the cosine wave over two
// screen widths, 0 to twice `amplitude`.
void FillRotationTables();
void FillWaveCos(int amplitude);

// Each effect's start data and palette ramps, written over cleared pages.
void SetupFlames();
void SetupTreeOutline();
void SetupSnowfall();
void SetupPlasma();
void SetupStarCloud();
void SetupSwingBoxes();
void SetupFractal();
void SetupSpinningHook();

// An effect as the song scene runs it. `frame` draws and moves the pages,
// leaving FrontPage ready; the retrace waits and the copy to video memory
// are the scene's.
struct Effect {
  effect::Mode mode;
  const char* name;
  void (*setup)();
  void (*frame)(EffectAngles& angles);
  int retraces;  // retrace waits that end a frame
};

// The effects in the order the scene steps through them. Snowfall runs at
// half the refresh rate.
inline constexpr Effect kEffects[] = {
    {effect::Flames, "Flames", SetupFlames, [](EffectAngles&) { FlamesFrame(); }, 1},
    {effect::TreeOutline, "TreeOutline", SetupTreeOutline, TreeOutlineFrame, 1},
    {effect::Snowfall, "Snowfall", SetupSnowfall, [](EffectAngles&) { SnowfallFrame(); }, 2},
    {effect::Plasma, "Plasma", SetupPlasma, [](EffectAngles&) { PlasmaFrame(); }, 1},
    {effect::StarCloud, "StarCloud", SetupStarCloud, StarCloudFrame, 1},
    {effect::SwingBoxes, "SwingBoxes", SetupSwingBoxes, [](EffectAngles&) { SwingBoxesFrame(); }, 1},
    {effect::Fractal, "Fractal", SetupFractal, [](EffectAngles&) { FractalFrame(); }, 1},
    {effect::SpinningHook, "SpinningHook", SetupSpinningHook, SpinningHookFrame, 1},
};

constexpr bool EffectsFollowTheirModes() {
  for (std::size_t i = 0; i < std::size(kEffects); ++i) {
    if (kEffects[i].mode != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(EffectsFollowTheirModes(), "row i of kEffects is the effect of mode i");

// The row of a mode, or null for a value that names no effect.
inline const Effect* FindEffect(std::int16_t mode) {
  if (mode < 0 || static_cast<std::size_t>(mode) >= std::size(kEffects)) return nullptr;
  return &kEffects[mode];
}

// The mode after `mode`, the first again after the last; any value lands on
// an effect.
inline std::int16_t NextEffect(std::int16_t mode) {
  constexpr int kCount = static_cast<int>(std::size(kEffects));
  return static_cast<std::int16_t>(((mode + 1) % kCount + kCount) % kCount);
}

// Clears both pages, then writes the mode's start data and its palette
// ramps; a value that names no effect gets the clear pages only.
void SetupEffect(std::int16_t mode);

// Draws `percent` of the line from (x1, y1) to (x2, y2), skipping pixels off
// the 320x200 page.
void PartialLine(pc::Address page, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::int16_t colour, std::int16_t percent);
// Moves the 101 flakes of one snow layer.
void StepSnowLayer(std::int16_t layer, std::int16_t dx, std::int16_t dy);
