// SPDX-License-Identifier: MIT
// The song scene against modules of known timing on the silent device: the
// play position is then the clock's, row for row.
#include <map>

#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/vga.h"
#include "scene_fixtures.h"
#include "scenes/effects/effects.h"
#include "scenes/scenes.h"
#include "sound/engine.h"
#include "sound/music.h"
#include "sound/sound_device.h"
#include "test_machine.h"
#include "video/text.h"

namespace {

using Words = std::map<std::pair<int, int>, std::string>;

// Speed 3 at 125 beats a minute: a row lasts 0.06 s, about four frames.
constexpr int kSpeed = 3;
constexpr int kBpm = 125;
constexpr double kRowSeconds = kSpeed * 2.5 / kBpm;
constexpr double kPatternSeconds = 64 * kRowSeconds;

// Pen columns of the fixture font: each character and each blank is 5 wide.
int Column(int characters) { return 5 * characters; }

class Song : public TestMachine {
 protected:
  void Prepare(const std::string& keys) {
    Boot(keys);
    WriteFile("Times.bsv", fixture::FontSheet());
    WriteFile("DRIVER.MSE", engine::DriverFile());
    pc::SetVideoMode(pc::VideoMode::Graphics);
    SoundDevice().DriverOffset = 12278;  // the silent device
    LoadSoundDriver();
    LoadFontSheet();
  }
  // Plays the module and runs the scene; returns the effect mode it left.
  std::int16_t Play(const std::vector<std::uint8_t>& module, const Words& words, std::int16_t last_order,
                    std::int16_t effect_mode = 0) {
    WriteFile("carol.gdm", module);
    for (const auto& [at, text] : words) Shared().Lyrics(at.first, at.second) = text;
    const int code = pc::RunProgram([&] {
      PlayModule("carol.gdm", 1);
      SongScene(effect_mode, last_order);
      end_order_ = CurrentOrder(255);
      end_row_ = CurrentRow();
    });
    EXPECT_EQ(code, 0) << err_.str();
    return effect_mode;
  }
  // The play position when the scene returned.
  int end_order_ = -1;
  int end_row_ = -1;
  static int Band(int x, int y = 180) { return pc::VideoMemory()[320 * y + x]; }
};

// Words at row 0 of every order unless the case leaves some out.
Words RowZeroWords(std::initializer_list<int> orders) {
  Words w;
  for (int order : orders) w[{order, 0}] = "W";
  return w;
}

TEST_F(Song, EffectChangesOnEverySecondOrderStepSeenAtTheLoopTop) {
  struct Case {
    const char* name;
    int orders;
    std::vector<fixture::Jump> jumps;
    Words words;
    int last_order;
    int start_mode;
    const char* keys;
    int end_mode;
  };
  const Case cases[] = {
      {"four steps", 5, {}, RowZeroWords({0, 1, 2, 3, 4}), 4, 0, "", 2},
      {"wraps after SpinningHook", 5, {}, RowZeroWords({0, 1, 2, 3, 4}), 4, 7, "", 1},
      // Orders 1 and 3 have no words: each pair of increases is one step.
      {"two increases between lyric frames", 5, {}, RowZeroWords({0, 2, 4}), 4, 0, "", 1},
      // 0, 1, 2, back to 1 at row 32 of order 2, 2, back to 1, 2: four
      // steps by 20 s; a counted jump would make six, a kept maximum two.
      {"jump back", 3, {{2, 32, 1}}, RowZeroWords({0, 1, 2}), 12, 0, "20 Esc\n", 2},
  };
  for (const Case& c : cases) {
    Prepare(c.keys);
    EXPECT_EQ(Play(fixture::Module(c.orders, kSpeed, kBpm, c.jumps), c.words, static_cast<std::int16_t>(c.last_order),
                   static_cast<std::int16_t>(c.start_mode)),
              c.end_mode)
        << c.name;
  }
}

TEST_F(Song, EndsAtRow63OfTheLastOrderBeforeItsWordIsDrawn) {
  Prepare("30 Esc\n");
  Play(fixture::Module(1, kSpeed, kBpm), {{{0, 0}, "A"}, {{0, 1}, "CC"}, {{0, 63}, "B"}}, 0);
  EXPECT_EQ(end_order_, 0);
  EXPECT_EQ(end_row_, 63);
  EXPECT_LT(pc::TicksToSeconds(Now()), kPatternSeconds + 0.1);  // not the ESC at 30 s
  // Still the first half's line with row 1 lit: "B" never came.
  EXPECT_EQ(Band(Column(0)), 63);
  EXPECT_EQ(Band(Column(2)), 128);
}

TEST_F(Song, HighlightsExactlyTheCurrentRowOfTheHalfPattern) {
  Prepare("");
  // The band as seen at each retrace: "A" at column 0, "BB" behind it.
  std::vector<std::array<int, 3>> seen;
  host_->on_retrace = [&](std::int64_t) {
    const std::array<int, 3> band = {Band(Column(0)), Band(Column(2)), Band(Column(3))};
    if (seen.empty() || seen.back() != band) seen.push_back(band);
  };
  Play(fixture::Module(1, kSpeed, kBpm), {{{0, 0}, "A"}, {{0, 4}, "BB"}, {{0, 32}, "D"}, {{0, 40}, "C"}}, 0);
  const std::vector<std::array<int, 3>> expected = {
      {0, 0, 0},       // before the first lyric frame
      {128, 63, 63},   // rows 0..3
      {63, 128, 128},  // rows 4..31
      {128, 63, 0},    // rows 32..39: the second half from its first row, "D C"
      {63, 128, 0},    // rows 40..63
  };
  EXPECT_EQ(seen, expected);
}

// ESC is taken in the effect frame's key check and in the lyric frame's; a
// key that is not ESC is dropped by the first check that reads it.
TEST_F(Song, EscapeEndsTheSceneInEitherKeyCheck) {
  const Words words = {{{0, 0}, "A"}, {{0, 20}, "B"}};
  // Row 20 begins at 1.2 s, its first frame comes at the retrace of 1.2128 s:
  // the keys arrive in between.
  const std::string at = std::to_string(20.08 * kRowSeconds);
  struct Case {
    std::string keys;
    std::array<int, 2> band;  // columns of "A" and "B" when the scene ended
  };
  const Case cases[] = {
      {at + " Esc\n", {128, 63}},                // before row 20's lyric frame
      {at + " x\n" + at + " Esc\n", {63, 128}},  // after it
  };
  for (const Case& c : cases) {
    Prepare(c.keys);
    Play(fixture::Module(1, kSpeed, kBpm), words, 0);
    EXPECT_EQ(end_row_, 20) << c.keys;
    EXPECT_EQ(Band(Column(0)), c.band[0]) << c.keys;
    EXPECT_EQ(Band(Column(2)), c.band[1]) << c.keys;
    EXPECT_EQ(pc::ReadKey(), "") << c.keys;
  }
}

// A line longer than the page stops at the last glyph that fits; nothing
// lands below the band or wraps to a second line.
TEST_F(Song, ClipsALineThatDoesNotFit) {
  Prepare("");
  Play(fixture::Module(1, kSpeed, kBpm), {{{0, 0}, std::string(70, 'A')}, {{0, 1}, "B"}}, 0);
  for (int x = 0; x < 320; ++x) {
    // 64 glyphs at columns 0, 5, ..., 315; the last ends at column 318.
    const bool ink = x % 5 < 4 && x < 319;
    ASSERT_EQ(Band(x) != 0, ink) << x;
    for (int y = 190; y < 200; ++y) ASSERT_EQ(Band(x, y), 0) << x << "," << y;
  }
  // The effects never write behind the page's 64000 bytes: a glyph that had
  // wrapped below the band would still be there.
  const auto& page = Shared().FrontPage;
  for (int i = 64000; i < 65536; ++i) ASSERT_EQ(page[static_cast<pc::Offset>(i)], 0) << i;
}

// A glyph that ends on the last column fits; the line stops behind it.
TEST_F(Song, AGlyphEndingOnTheLastColumnIsDrawn) {
  Prepare("");
  WriteFile("Times.bsv", fixture::FontSheet('W'));
  LoadFontSheet();
  Play(fixture::Module(1, kSpeed, kBpm), {{{0, 0}, std::string(63, 'A') + "W"}, {{0, 1}, "B"}}, 0);
  for (int x = 315; x < 320; ++x) EXPECT_NE(Band(x), 0) << x;     // "W" from the pen at 315
  for (int y = 190; y < 200; ++y) ASSERT_EQ(Band(0, y), 0) << y;  // "B" did not wrap below
}

// Positions beyond the table's 13 read as empty; the scene runs on to its end.
TEST_F(Song, PositionsOutsideTheTableHaveNoWords) {
  Prepare("40 Esc\n");
  Play(fixture::Module(14, 1, kBpm), {{{0, 0}, "A"}}, 13);
  EXPECT_EQ(end_order_, 13);
  EXPECT_EQ(end_row_, 63);
}

}  // namespace
