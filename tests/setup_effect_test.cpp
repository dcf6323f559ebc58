// SPDX-License-Identifier: MIT
// Each effect's set-up: its ramps, cleared pages, tables and start data.
#include <array>
#include <cmath>
#include <vector>

#include "platform/ports.h"
#include "scenes/effects/effects.h"
#include "test_machine.h"

namespace {

using Rgb = std::array<int, 3>;
// Three different non-zero values, so neither a black entry nor one whose components are shifted
// or swapped can pass for an untouched one.
constexpr Rgb kUntouched = {7, 8, 9};

class SetupEffectTest : public TestMachine {
 protected:
  // Fills the whole palette with the marker colour. The DAC moves to the next entry after three
  // data writes, so setting the index once is enough. Tests that try several modes call this again
  // for each one.
  void SetUp() override {
    TestMachine::SetUp();
    pc::OutPort(pc::kDacWriteIndex, 0);
    for (int i = 0; i < 256; ++i)
      for (int c : kUntouched) pc::OutPort(pc::kDacData, static_cast<std::uint8_t>(c));
  }
  // The index must be written first; the three reads then return red, green and blue in turn.
  static Rgb Dac(int entry) {
    pc::OutPort(pc::kDacReadIndex, static_cast<std::uint8_t>(entry));
    Rgb rgb{};
    for (int& c : rgb) c = pc::InPort(pc::kDacData);
    return rgb;
  }
  static std::array<int, 3> Vertex(int i) {
    auto& v = Shared().VertexTable;
    return {v(i, 0), v(i, 1), v(i, 2)};
  }
};

struct RampCase {
  std::int16_t mode;
  int first_untouched;  // entries from here on keep their colours
  std::vector<std::pair<int, Rgb>> entries;
};

// The ramps start at entries 1, 65, 129 and 193, and a component rising from black equals the
// entry less its ramp's start: entry 100 of SwingBoxes has green 100 - 65 = 35.
TEST_F(SetupEffectTest, EachModeWritesItsRampsFromEntryOne) {
  const std::vector<RampCase> cases = {
      {effect::Flames, 129, {{1, {0, 0, 0}}, {63, {62, 0, 0}}, {64, {63, 0, 0}}, {65, {63, 0, 0}}, {128, {63, 63, 0}}}},
      {effect::TreeOutline, 129, {{2, {0, 1, 0}}, {63, {0, 62, 0}}, {66, {1, 0, 0}}, {128, {63, 0, 0}}}},
      {effect::Snowfall, 129, {{63, {62, 62, 62}}, {65, {0, 0, 0}}, {128, {0, 63, 0}}}},
      {effect::Plasma,
       254,
       {{63, {62, 0, 0}}, {128, {0, 63, 0}}, {192, {63, 63, 63}}, {193, {63, 0, 0}}, {253, {63, 60, 60}}}},
      {effect::StarCloud, 193, {{63, {62, 62, 62}}, {128, {63, 0, 0}}, {130, {0, 1, 0}}, {192, {0, 63, 0}}}},
      {effect::SwingBoxes, 129, {{63, {62, 0, 0}}, {100, {0, 35, 0}}, {128, {0, 63, 0}}}},
      {effect::Fractal, 193, {{63, {62, 0, 0}}, {128, {0, 63, 0}}, {129, {0, 0, 0}}, {192, {0, 63, 0}}}},
      {effect::SpinningHook, 193, {{64, {63, 63, 63}}, {65, {0, 0, 0}}, {128, {63, 0, 0}}, {192, {0, 63, 0}}}},
  };
  for (const RampCase& c : cases) {
    // Without a fresh palette, StarCloud would find Plasma's colours still in entries 193 to 253
    // and fail the untouched check.
    SetUp();
    SetupEffect(c.mode);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    EXPECT_EQ(Dac(0), kUntouched);
    for (const auto& [entry, rgb] : c.entries) EXPECT_EQ(Dac(entry), rgb) << "entry " << entry;
    for (int entry = c.first_untouched; entry < 256; ++entry) ASSERT_EQ(Dac(entry), kUntouched) << entry;
    // Together with the loop above, this pins the end of the last ramp from both sides.
    EXPECT_NE(Dac(c.first_untouched - 1), kUntouched);
  }
}

TEST_F(SetupEffectTest, ClearsBothPagesAndIgnoresOtherModes) {
  // 0 and 3 are inside the range 0 to 7, while -1 and 8 are the nearest values outside it. The
  // pages must be cleared for all four.
  for (int mode : {0, 3, 8, -1}) {
    SetUp();
    SharedState& s = Shared();
    s.FrontPage[0] = s.FrontPage[63999] = s.BackPage[123] = 5;
    s.FrontPage[64000] = 9;  // the margin is not the picture
    SetupEffect(static_cast<std::int16_t>(mode));
    // The OR is zero only when all three bytes are zero.
    EXPECT_EQ(s.FrontPage[0] | s.FrontPage[63999] | s.BackPage[123], 0) << mode;
    EXPECT_EQ(s.FrontPage[64000], 9);
    if (mode < 0 || mode > 7) {
      EXPECT_EQ(Dac(1), kUntouched) << "mode " << mode << " writes no ramp";
    }
  }
}

TEST_F(SetupEffectTest, TreeOutlineStoresTheMirroredTreeAndRotationTables) {
  SharedState& s = Shared();
  for (int line = 0; line <= 17; ++line) s.LineProgress(line) = 100;
  s.LineGrowIndex = 9;
  SetupEffect(effect::TreeOutline);
  // Points i and 17 - i are mirror images: they share y, and their x values add up to 1, as with
  // -59 and 60 for points 1 and 16.
  const std::array<std::array<int, 2>, 18> tree = {{
      {1, -99},
      {-59, -49},
      {-19, -49},
      {-79, 1},
      {-39, 1},
      {-99, 51},
      {-9, 51},
      {-9, 71},
      {1, 71},
      {0, 71},
      {10, 71},
      {10, 51},
      {100, 51},
      {40, 1},
      {80, 1},
      {20, -49},
      {60, -49},
      {0, -99},
  }};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(Vertex(i), (std::array<int, 3>{tree[i][0], tree[i][1], 10})) << "point " << i;
  EXPECT_EQ(s.LineProgress(0), 100);
  for (int line = 1; line <= 17; ++line) EXPECT_EQ(s.LineProgress(line), 0);
  EXPECT_EQ(s.LineGrowIndex, 0);
  // angle, sin, cos: one turn is 255 steps of 6.283185307 / 255.
  const std::vector<std::array<int, 3>> angles = {{0, 0, 8192},       {1, 202, 8190},    {64, 8192, -50},
                                                  {128, -101, -8191}, {191, -8192, -50}, {255, 0, 8192}};
  // Values are scaled by 8192 and rounded: the sine of angle 1 is 0.02464 * 8192 = 201.8, stored
  // as 202. As 255 is not divisible by four, no step hits a quarter turn exactly, hence -50 at
  // angle 64.
  for (const auto& [i, sin, cos] : angles) {
    EXPECT_EQ(s.SinTable(i), sin) << "angle " << i;
    EXPECT_EQ(s.CosTable(i), cos) << "angle " << i;
  }
  // One step past the full turn would give 202 again, so zero shows that the filling stops at 255.
  EXPECT_EQ(s.SinTable(256), 0);
}

TEST_F(SetupEffectTest, WaveTableTakesTheModesAmplitude) {
  SharedState& s = Shared();
  SetupEffect(effect::Plasma);
  // The values follow 31 + 31 * cos(2 * pi * i / 320), rounded; SwingBoxes below has 24 in place
  // of 31.
  for (const auto& [i, v] :
       std::vector<std::pair<int, int>>{{0, 62}, {1, 62}, {80, 31}, {160, 0}, {320, 62}, {640, 62}})
    EXPECT_EQ(s.WaveCos(i), v) << i;
  EXPECT_EQ((std::array<int, 4>{s.PlasmaCursor1, s.PlasmaCursor2, s.PlasmaCursor3, s.PlasmaCursor4}),
            (std::array<int, 4>{30, 50, 70, 90}));
  EXPECT_EQ((std::array<int, 4>{s.PlasmaStep1, s.PlasmaStep2, s.PlasmaStep3, s.PlasmaStep4}),
            (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(s.WaveStep, 1);
  // Plasma sets the step to 1, but SwingBoxes must leave whatever it finds.
  s.WaveStep = 7;
  SetupEffect(effect::SwingBoxes);
  for (const auto& [i, v] : std::vector<std::pair<int, int>>{{0, 48}, {80, 24}, {160, 0}, {480, 0}, {640, 48}})
    EXPECT_EQ(s.WaveCos(i), v) << i;
  EXPECT_EQ(s.WaveStep, 7);
}

TEST_F(SetupEffectTest, StarCloudDrawsFromTheOneGeneratorAndAvoidsDepthZero) {
  // The clouds of several set-ups, replayed from a fresh generator: x, y, z
  // of stars 0 to 120 in that order, a depth of 0 made 1, and no reseeding
  // between set-ups.
  constexpr int kRounds = 40;
  std::vector<std::array<int, 3>> stars;
  int depth_zero = 0;
  for (int n = 0; n < kRounds * 121; ++n) {
    // Separate statements fix the order of the draws; inside one call's arguments it would be
    // unspecified.
    const int x = static_cast<int>(std::floor(double(Rnd()) * 320)) - 160;
    const int y = static_cast<int>(std::floor(double(Rnd()) * 200)) - 100;
    int z = static_cast<int>(std::floor(double(Rnd()) * 100)) - 50;
    if (z == 0) {
      z = 1;
      ++depth_zero;
    }
    stars.push_back({x, y, z});
  }
  ASSERT_GT(depth_zero, 0) << "the replay must include a star drawn at depth 0";
  // Puts the generator back to its start, so that the set-ups draw the same numbers as the replay
  // above.
  ResetShowState();
  for (int round = 0; round < kRounds; ++round) {
    SetupEffect(effect::StarCloud);
    for (int i = 0; i <= 120; ++i) {
      // The replay is one flat list with 121 stars to a round: star 5 of round 2 is at 121 * 2 + 5
      // = 247.
      ASSERT_EQ(Vertex(i), stars[static_cast<std::size_t>(121 * round + i)]) << "set-up " << round << ", star " << i;
    }
  }
}

TEST_F(SetupEffectTest, FractalStartsAtItsFirstFrame) {
  SharedState& s = Shared();
  // Both start values differ from the expected ones, so the checks pass only if set-up writes
  // them.
  s.FractalParamA = 44;
  s.FractalParamB = -3;
  SetupEffect(effect::Fractal);
  EXPECT_EQ(s.FractalParamA, 0);
  EXPECT_EQ(s.FractalParamB, 800);
}

}  // namespace
