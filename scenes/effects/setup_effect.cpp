// SPDX-License-Identifier: MIT
// Each effect's start data and palette ramps, and the set-up that the scene
// calls for a mode.
#include <array>
#include <cmath>
#include <initializer_list>

#include "platform/ports.h"
#include "scenes/effects/effects.h"
#include "scenes/effects/frame_helpers.h"
#include "scenes/table_maths.h"
#include "tables/shared_state.h"
#include "video/pages.h"

namespace {

// A palette ramp: each component is a constant 0..63 or the counter i.
constexpr int kCounter = -1;
struct Ramp {
  int red, green, blue;
  int last = 63;  // the counter's last value
};

std::uint8_t Component(int value, int i) { return static_cast<std::uint8_t>(value == kCounter ? i : value); }

// Ramps follow each other from DAC entry 1; the write index moves on by
// itself after every blue value.
void WriteRamps(std::initializer_list<Ramp> ramps) {
  pc::OutPort(pc::kDacWriteIndex, 1);
  for (const Ramp& ramp : ramps) {
    for (int i = 0; i <= ramp.last; ++i) {
      pc::OutPort(pc::kDacData, Component(ramp.red, i));
      pc::OutPort(pc::kDacData, Component(ramp.green, i));
      pc::OutPort(pc::kDacData, Component(ramp.blue, i));
    }
  }
}

void StoreVertex(int i, int x, int y, int z) {
  auto& v = Shared().VertexTable;
  v(i, 0) = static_cast<int16>(x);
  v(i, 1) = static_cast<int16>(y);
  v(i, 2) = static_cast<int16>(z);
}

}  // namespace

void FillRotationTables() {
  SharedState& s = Shared();
  // A turn is 255 steps of the angle: angle 255 repeats angle 0.
  for (int i = 0; i <= 255; ++i) {
    s.SinTable(i) = static_cast<int32>(Nearest(std::sin(i * kTurn / 255) * 8192));
    s.CosTable(i) = static_cast<int32>(Nearest(std::cos(i * kTurn / 255) * 8192));
  }
}

void FillWaveCos(int amplitude) {
  for (int i = 0; i <= 640; ++i) {
    Shared().WaveCos(i) = static_cast<int16>(Nearest(std::cos(i * kTurn / 320) * amplitude + amplitude));
  }
}

void SetupFlames() { WriteRamps({{kCounter, 0, 0}, {63, kCounter, 0}}); }

// A fir tree with a trunk: the left half, mirrored about column 159.5 in
// reverse order, then moved so that the tree's centre is the origin.
void SetupTreeOutline() {
  constexpr std::array<std::array<int, 2>, 9> kLeftHalf = {{
      {160, 10},
      {100, 60},
      {140, 60},
      {80, 110},
      {120, 110},
      {60, 160},
      {150, 160},
      {150, 180},
      {160, 180},
  }};
  constexpr int kDepth = 10;
  for (int k = 0; k < 9; ++k) {
    const auto [x, y] = kLeftHalf[static_cast<std::size_t>(k)];
    StoreVertex(k, x - 159, y - 109, kDepth);
    StoreVertex(17 - k, 319 - x - 159, y - 109, kDepth);
  }
  SharedState& s = Shared();
  s.LineGrowIndex = 0;
  // Line 0 keeps its progress from the last run of this effect.
  for (int line = 1; line <= 17; ++line) s.LineProgress(line) = 0;
  FillRotationTables();
  WriteRamps({{0, kCounter, 0}, {kCounter, 0, 0}});
}

void SetupSnowfall() { WriteRamps({{kCounter, kCounter, kCounter}, {0, kCounter, 0}}); }

void SetupPlasma() {
  FillWaveCos(31);
  SharedState& s = Shared();
  s.PlasmaCursor1 = 30;
  s.PlasmaCursor2 = 50;
  s.PlasmaCursor3 = 70;
  s.PlasmaCursor4 = 90;
  s.WaveStep = 1;
  s.PlasmaStep1 = 1;
  s.PlasmaStep2 = 2;
  s.PlasmaStep3 = 3;
  s.PlasmaStep4 = 4;
  WriteRamps({{kCounter, 0, 0}, {0, kCounter, 0}, {kCounter, kCounter, kCounter}, {63, kCounter, kCounter, 60}});
}

// 121 stars; depth 0 would divide by zero in the projection, so it becomes 1.
void SetupStarCloud() {
  for (int i = 0; i <= 120; ++i) {
    const int x = effects::RandomBelow(320) - 160;
    const int y = effects::RandomBelow(200) - 100;
    int z = effects::RandomBelow(100) - 50;
    if (z == 0) z = 1;
    StoreVertex(i, x, y, z);
  }
  WriteRamps({{kCounter, kCounter, kCounter}, {kCounter, 0, 0}, {0, kCounter, 0}});
}

void SetupSwingBoxes() {
  FillWaveCos(24);
  WriteRamps({{kCounter, 0, 0}, {0, kCounter, 0}});
}

void SetupFractal() {
  SharedState& s = Shared();
  s.FractalParamB = 800;
  s.FractalParamA = 0;
  WriteRamps({{kCounter, 0, 0}, {0, kCounter, 0}, {0, kCounter, 0}});
}

void SetupSpinningHook() { WriteRamps({{kCounter, kCounter, kCounter}, {kCounter, 0, 0}, {0, kCounter, 0}}); }

void SetupEffect(std::int16_t mode) {
  ClearPage(Shared().BackPageAddress);
  ClearPage(Shared().FrontPageAddress);
  if (const Effect* effect = FindEffect(mode)) effect->setup();
}
