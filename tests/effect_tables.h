#pragma once
// The tables the effects read, filled for tests and benchmarks: what the
// intro leaves (drawn from Rnd() in the intro's order), representative glow
// sprites, and the effect set-up's rotation and wave tables.
#include <cmath>

#include "sequence/shared_state.h"

namespace effect_tables {

constexpr double kTurn = 6.283185307;

inline int16 Pick(int range, int base) {
  return static_cast<int16>(std::floor(static_cast<double>(Rnd()) * range) + base);
}
inline int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

// The stored hook points, relative to (159, 99).
constexpr int kHook[13][2] = {{-54, -29}, {-50, -42}, {-41, -52}, {-27, -56}, {-14, -52},
                              {-4, -42},  {1, -29},   {1, -14},   {1, 1},     {1, 16},
                              {1, 31},    {1, 46},    {1, 61}};

inline void FillIntroTables() {
  SharedState& s = Shared();
  for (int layer = 0; layer <= 6; ++layer) {
    for (int f = 1; f <= 100; ++f) {
      s.SnowFlakes(layer, f, 0) = Pick(319, 1);
      s.SnowFlakes(layer, f, 1) = Pick(179, 1);
      s.SnowFlakes(layer, f, 2) = Pick(63, 1);
    }
  }
  for (int x = 0; x <= 319; ++x) s.SnowDepth(x) = 1;
  for (int i = 0; i <= 2047; ++i) s.FireSparkX(i) = Pick(300, 1);
  for (int i = 0; i <= 255; ++i) s.RandomSteps(i) = Pick(8, 2);
  s.RandomCursor = 1;
  for (int k = 0; k <= 8; ++k) {
    s.BoxMotionX(k, 0) = Pick(320, 1);
    s.BoxMotionY(k, 0) = Pick(175, 1);
    s.BoxMotionX(k, 1) = Pick(4, 1);
    s.BoxMotionY(k, 1) = Pick(4, 1);
    s.BoxSpeedCursorX(k) = Pick(255, 1);
    s.BoxSpeedCursorY(k) = Pick(255, 1);
  }
  for (int i = 1; i <= 13; ++i) {
    s.HookPoints(i, 0) = static_cast<int16>(kHook[i - 1][0]);
    s.HookPoints(i, 1) = static_cast<int16>(kHook[i - 1][1]);
  }
  for (int i = 0; i <= 320; ++i) s.SwingX(i) = static_cast<int16>(Nearest(std::sin(i * kTurn / 320) * 139 + 159));
  for (int i = 0; i <= 200; ++i) s.SwingY(i) = static_cast<int16>(Nearest(std::sin(i * kTurn / 200) * 79 + 99));
  for (int i = 0; i <= 255; ++i) s.RandomSpeeds(i) = Pick(4, 1);
  // A soft disc, brightest in the middle, as the intro's blurred circles give.
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 15; ++x) {
      const double r = std::hypot(x - 7, y - 7);
      const int v = r > 7.5 ? 0 : 63 - Nearest(r * 8);
      const auto n = static_cast<pc::Offset>(15 * y + x);
      s.GlowSprite1[n] = static_cast<std::uint8_t>(v);
      s.GlowSprite2[n] = static_cast<std::uint8_t>(v > 0 ? v + 64 : 0);
      s.GlowSprite3[n] = static_cast<std::uint8_t>(v > 0 ? v + 128 : 0);
    }
  }
}

inline void FillRotationTables() {
  SharedState& s = Shared();
  for (int i = 0; i <= 255; ++i) {
    s.CosTable(i) = Nearest(std::cos(i * kTurn / 255) * 8192);
    s.SinTable(i) = Nearest(std::sin(i * kTurn / 255) * 8192);
  }
}

inline void FillWaveCos(int amplitude) {
  SharedState& s = Shared();
  for (int i = 0; i <= 640; ++i) {
    s.WaveCos(i) = static_cast<int16>(Nearest(std::cos(i * kTurn / 320) * amplitude + amplitude));
  }
}

}  // namespace effect_tables
