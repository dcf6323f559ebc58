// SPDX-License-Identifier: MIT
// The intro: the tables it fills, the glow sprites, a key during the credits.
#include <cmath>
#include <memory>

#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/vga.h"
#include "scene_fixtures.h"
#include "scenes/scenes.h"
#include "sound/sound_device.h"
#include "test_machine.h"

namespace {

// Runs the real intro on the headless machine with small made-up files in place of the show's own.
// Each test calls Prepare before RunIntro, because the scripted keys and the files must be there
// when the scene starts.
class IntroScene : public TestMachine {
 protected:
  // Boots with `keys` and the files the intro reads.
  void Prepare(const std::string& keys) {
    Boot(keys);
    WriteFile("SNDCARD.BSV", fixture::Picture(3));
    WriteFile("SNDCARD.PAL", fixture::Palette(1));
    WriteFile("Times.bsv", fixture::FontSheet());
    WriteFile("DRIVER.MSE", engine::DriverFile());
  }
  // Runs the intro and keeps a copy of the tables it left.
  std::unique_ptr<SharedState> RunIntro() {
    EXPECT_EQ(pc::RunProgram(Intro), 0) << err_.str();
    // A copy on the heap, so the tables outlive a later CreateSharedState or a second run in the
    // same test.
    return std::make_unique<SharedState>(Shared());
  }
};

// One draw from c to c + k - 1, for Rnd from 0 up to but not including 1: with Rnd at 0.5,
// Draw(319, 1) is floor(159.5) + 1 = 160. Each call moves the generator on by one.
int Draw(int k, int c) { return static_cast<int>(std::floor(static_cast<double>(Rnd()) * k)) + c; }

// Replays the intro's 4714 draws from a restarted generator and compares them with the copied
// tables. The loops must keep the intro's order, since a single draw added, dropped or swapped
// shifts the values after it.
TEST_F(IntroScene, FillsTheTablesInTheOrderOfDraws) {
  Prepare("0 5\n");
  const auto first = RunIntro();
  CreateSharedState();  // the generator starts afresh
  const SharedState& s = *first;
  // Layers 0 to 6 are drawn flake by flake, three values each; layer 7 takes no draws.
  for (int layer = 0; layer <= 6; ++layer)
    for (int flake = 1; flake <= 100; ++flake) {
      ASSERT_EQ(s.SnowFlakes(layer, flake, 0), Draw(319, 1));
      ASSERT_EQ(s.SnowFlakes(layer, flake, 1), Draw(179, 1));
      ASSERT_EQ(s.SnowFlakes(layer, flake, 2), Draw(63, 1));
    }
  for (int i = 0; i <= 2047; ++i) ASSERT_EQ(s.FireSparkX(i), Draw(300, 1)) << i;
  for (int i = 0; i <= 255; ++i) ASSERT_EQ(s.RandomSteps(i), Draw(8, 2)) << i;
  // Six draws per box, interleaved: both positions, then both second entries, then both cursors.
  // Splitting this into a loop per table would change the order.
  for (int k = 0; k <= 8; ++k) {
    ASSERT_EQ(s.BoxMotionX(k, 0), Draw(320, 1));
    ASSERT_EQ(s.BoxMotionY(k, 0), Draw(175, 1));
    ASSERT_EQ(s.BoxMotionX(k, 1), Draw(4, 1));
    ASSERT_EQ(s.BoxMotionY(k, 1), Draw(4, 1));
    ASSERT_EQ(s.BoxSpeedCursorX(k), Draw(255, 1));
    ASSERT_EQ(s.BoxSpeedCursorY(k), Draw(255, 1));
  }
  for (int i = 0; i <= 255; ++i) ASSERT_EQ(s.RandomSpeeds(i), Draw(4, 1)) << i;

  // A second run computes the very same tables and sprites.
  Prepare("0 5\n");
  // The replay above has used up draws, so equal tables also show that a new boot starts the
  // generator again.
  const auto second = RunIntro();
  EXPECT_EQ(second->SnowFlakes.Elements(), s.SnowFlakes.Elements());
  EXPECT_EQ(second->FireSparkX.Elements(), s.FireSparkX.Elements());
  EXPECT_EQ(second->RandomSpeeds.Elements(), s.RandomSpeeds.Elements());
  EXPECT_EQ(second->BoxSpeedCursorY.Elements(), s.BoxSpeedCursorY.Elements());
  EXPECT_EQ(second->GlowSprite1.bytes, s.GlowSprite1.bytes);
  EXPECT_EQ(second->GlowSprite3.bytes, s.GlowSprite3.bytes);
}

// Checks the entries at and just past the ends of the filled ranges, where a loop bound off by one
// would show.
TEST_F(IntroScene, EdgeValuesOfTheFixedTables) {
  Prepare("0 5\n");
  const auto s = RunIntro();
  for (int layer = 0; layer <= 7; ++layer)
    for (int v = 0; v <= 2; ++v) {
      EXPECT_EQ(s->SnowFlakes(layer, 0, v), 0);
      EXPECT_EQ(s->SnowFlakes(layer, 101, v), 0);
      // The extra condition runs this loop for layer 7 only, which must be zero throughout.
      for (int flake = 1; flake <= 100 && layer == 7; ++flake) ASSERT_EQ(s->SnowFlakes(7, flake, v), 0);
    }
  for (int x = 0; x <= 319; ++x) ASSERT_EQ(s->SnowDepth(x), 1);
  EXPECT_EQ(s->SnowDepth(320), 0);
  EXPECT_EQ(s->RandomCursor, 1);
  EXPECT_EQ(s->SwingX(0), 159);
  // One full swing over 320 entries around 159 with a reach of 139: a quarter of the way gives
  // 298, three quarters gives 20. SwingY does the same over 200 entries, around 99 with a reach of
  // 79.
  EXPECT_EQ(s->SwingX(80), 298);
  EXPECT_EQ(s->SwingX(240), 20);
  EXPECT_EQ(s->SwingX(320), 159);
  EXPECT_EQ(s->SwingX(321), 0);
  EXPECT_EQ(s->SwingY(0), 99);
  EXPECT_EQ(s->SwingY(50), 178);
  EXPECT_EQ(s->SwingY(150), 20);
  EXPECT_EQ(s->SwingY(200), 99);
  EXPECT_EQ(s->SwingY(201), 0);
  // Points 1 to 7 bend over the top at y = -56; from point 7 on, x stays at 1 and y grows by 15 a
  // step. The table counts points from 1, the arrays here from 0.
  const int stored_x[13] = {-54, -50, -41, -27, -14, -4, 1, 1, 1, 1, 1, 1, 1};
  const int stored_y[13] = {-29, -42, -52, -56, -52, -42, -29, -14, 1, 16, 31, 46, 61};
  for (int i = 1; i <= 13; ++i) {
    EXPECT_EQ(s->HookPoints(i, 0), stored_x[i - 1]) << i;
    EXPECT_EQ(s->HookPoints(i, 1), stored_y[i - 1]) << i;
    EXPECT_EQ(s->HookPoints(i, 2), 0) << i;
  }
}

TEST_F(IntroScene, GlowSpritesAreOneBlobInThreeRampsAndTheScreenIsLeftBlack) {
  Prepare("0 5\n");
  const auto s = RunIntro();
  int reached = 0;
  for (int n = 0; n < 225; ++n) {
    const int v = s->GlowSprite1[n];
    // With no value above 63, the three sprites use separate colour ranges: 1 to 63, 65 to 127 and
    // 129 to 191. Unlit pixels stay 0 in all three instead of being shifted.
    ASSERT_LE(v, 63) << n;
    ASSERT_EQ(s->GlowSprite2[n], v > 0 ? v + 64 : 0) << n;
    ASSERT_EQ(s->GlowSprite3[n], v > 0 ? v + 128 : 0) << n;
    reached += v > 0;
  }
  // Brightest in the middle, fading outwards, not reaching the corners.
  const int centre = s->GlowSprite1[7 * 15 + 7];
  for (int n = 0; n < 225; ++n) ASSERT_LE(s->GlowSprite1[n], centre);
  // Along the middle row, the light must fall strictly from the centre to four pixels out, and
  // again to six.
  EXPECT_GT(s->GlowSprite1[7 * 15 + 7], s->GlowSprite1[7 * 15 + 11]);
  EXPECT_GT(s->GlowSprite1[7 * 15 + 11], s->GlowSprite1[7 * 15 + 13]);
  EXPECT_EQ(s->GlowSprite1[0], 0);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      // Mirror symmetry left to right, then top to bottom, in rows of 15 bytes.
      ASSERT_EQ(s->GlowSprite1[15 * y + x], s->GlowSprite1[15 * y + 14 - x]) << x << "," << y;
      ASSERT_EQ(s->GlowSprite1[15 * y + x], s->GlowSprite1[15 * (14 - y) + x]) << x << "," << y;
    }
  EXPECT_GT(reached, 40);
  EXPECT_LT(reached, 225);
  // Nothing behind the 225 sprite bytes.
  for (int n = 225; n < 2002; ++n) ASSERT_EQ(s->GlowSprite1[n] | s->GlowSprite3[n], 0) << n;

  EXPECT_EQ(pc::CurrentVideoMode(), pc::VideoMode::Graphics);
  // The palette and the memory are checked separately, because an all-black palette would hide
  // pixels left in video memory or in either page.
  for (std::uint8_t c : pc::CurrentDac().rgb) ASSERT_EQ(c, 0);
  for (int i = 0; i < 65536; ++i)
    ASSERT_EQ(pc::VideoMemory()[i] | s->FrontPage[static_cast<pc::Offset>(i)] | s->BackPage[static_cast<pc::Offset>(i)],
              0)
        << i;
}

// The credit lines follow the text the system left on the screen; a key
// typed while they show is the device choice.
TEST_F(IntroScene, KeyTypedDuringTheCreditsChoosesTheDevice) {
  Prepare("0.2 6\n");
  pc::PrintLine("C:\\XMAS>xmasdemo");
  // Drops the prompt from the captured output, so the later check sees only what the intro prints.
  // The prompt stays on the text screen.
  out_.str("");
  std::string first_rows;
  // Takes the first 30 columns of the top three rows at the first retrace only, while the text is
  // still on screen; later the scene switches to graphics.
  host_->on_retrace = [&](std::int64_t retrace) {
    if (retrace != 1) return;
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 30; ++col)
        first_rows += static_cast<char>(pc::CurrentTextScreen().cells[row * 80 + col].character);
      first_rows += '|';
    }
  };
  RunIntro();
  EXPECT_EQ(first_rows,
            "C:\\XMAS>xmasdemo              |Christmas 2026                |"
            "A Christmas demo by Quaro     |");
  EXPECT_EQ(out_.str(), "Christmas 2026\nA Christmas demo by Quaro\n");
  EXPECT_EQ(SoundDevice().DriverOffset, 12278);
  // Text fade, choice screen in and out: the waiting key is taken at once.
  EXPECT_EQ(Retraces(), 3 * 64);
  // The choice takes the key out of the queue, so none is left for the next scene.
  EXPECT_EQ(pc::ReadKey(), "");
}

}  // namespace
