// SPDX-License-Identifier: MIT
// Every effect frame, in the scene's order of modes, leaves the lyric band of
// FrontPage empty and never writes behind the picture of either page; and the
// scene's step from one effect to the next.
#include <gtest/gtest.h>

#include <cstdint>

#include "scenes/effects/effects.h"
#include "tests/effect_tables.h"
#include "tests/test_machine.h"

namespace {

class EffectsInvariantTest : public TestMachine {};

int FirstNonZero(const pc::Space& page, int from, int to) {
  for (int i = from; i < to; ++i) {
    if (page.bytes[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

TEST_F(EffectsInvariantTest, LyricBandIsEmptyAfterEveryFrameOfEveryMode) {
  effect_tables::FillIntroTables();
  SharedState& s = Shared();
  EffectAngles angles;
  constexpr int kFrames = 150;
  // Two songs' worth of effects: the second round starts from the state that
  // the first left (snow bank, phases, LineProgress(0), angles).
  for (int round = 0; round < 2; ++round) {
    for (const Effect& effect : kEffects) {
      const effect::Mode mode = effect.mode;
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << effect.name);
      SetupEffect(mode);
      EXPECT_EQ(effect.retraces, mode == effect::Snowfall ? 2 : 1);
      for (int frame = 0; frame < kFrames; ++frame) {
        // A lyric frame leaves words in the band between effect frames.
        for (int x = frame % 7; x < 320; x += 7) {
          s.FrontPage[static_cast<pc::Offset>(180 * 320 + x)] = 63;
          s.FrontPage[static_cast<pc::Offset>(199 * 320 + x)] = 128;
        }
        effect.frame(angles);
        ASSERT_EQ(FirstNonZero(s.FrontPage, 180 * 320, 65536), -1) << "frame " << frame;
        ASSERT_EQ(FirstNonZero(s.BackPage, 180 * 320, 65536), -1) << "frame " << frame;
        if (mode == effect::Flames) {
          for (int i = 0; i < 180 * 320; ++i)
            ASSERT_LE(s.FrontPage[static_cast<pc::Offset>(i)], 127) << "frame " << frame;
        }
      }
      EXPECT_NE(FirstNonZero(s.FrontPage, 0, 180 * 320), -1) << "the effect drew something";
    }
  }
  // Line 0 was complete at once in the second run, so line 15 is 9 frames on.
  EXPECT_EQ(s.LineGrowIndex, 15);
  EXPECT_EQ(s.LineProgress(15), 90);
}

// The scene steps the effect as (value + 1) AND 7 in 16 bits, from any value.
TEST(EffectStep, EveryValueStepsToTheNextModeAfterEight) {
  for (int value = INT16_MIN; value <= INT16_MAX; ++value) {
    const auto mode = static_cast<std::int16_t>(value);
    ASSERT_EQ(NextEffect(mode), static_cast<std::int16_t>(mode + 1) & 7) << value;
  }
}

TEST_F(EffectsInvariantTest, FractalParametersMoveOnEveryFrame) {
  SetupEffect(effect::Fractal);
  EffectAngles angles;
  for (int frame = 1; frame <= 3; ++frame) {
    kEffects[effect::Fractal].frame(angles);
    EXPECT_EQ(Shared().FractalParamA, 2 * frame);
    EXPECT_EQ(Shared().FractalParamB, 800 - 6 * frame);
  }
  EXPECT_NE(Shared().FrontPage[100 * 320 + 50], 0);
}

}  // namespace
