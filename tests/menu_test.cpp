// SPDX-License-Identifier: MIT
// The title sequence and the main menu on the headless machine.
#include <array>
#include <map>

#include "carol_list.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/vga.h"
#include "scene_fixtures.h"
#include "scenes/scenes.h"
#include "sound/music.h"
#include "sound/sound_device.h"
#include "test_machine.h"
#include "video/text.h"

namespace {

constexpr std::int64_t kFade = 64;
// One entry a carol, then the exit.
constexpr int kMenuEntries = static_cast<int>(kCarols.size()) + 1;
std::string MenuPicture(int entry) { return "Menu00" + std::to_string(entry) + ".bsv"; }

// Down pressed `times` times at 2 s.
std::string Downs(int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += "2 Down\n";
  return keys;
}

std::int64_t RetraceAfter(double seconds) { return pc::SecondsToTicks(seconds) / pc::kTicksPerRetrace + 1; }

class MenuScenes : public TestMachine {
 protected:
  // Menu pictures of colours 1, 2, ... with palettes of shift 1, 2, ..., title
  // pictures of colours 5 and 6, a silent menu module, the silent device.
  void Prepare(const std::string& keys) {
    Boot(keys);
    for (int n = 1; n <= kMenuEntries; ++n) {
      WriteFile(MenuPicture(n), fixture::Picture(n));
      WriteFile("menu00" + std::to_string(n) + ".pal", fixture::Palette(n));
    }
    WriteFile("Present2.bsv", fixture::Picture(5));
    WriteFile("present2.pal", fixture::Palette(5));
    WriteFile("glim.bsv", fixture::Picture(6));
    WriteFile("glim.pal", fixture::Palette(6));
    WriteFile("Mainmenu.gdm", fixture::Module(2, 6, 125));
    WriteFile("Times.bsv", fixture::FontSheet());
    WriteFile("DRIVER.MSE", engine::DriverFile());
    pc::SetVideoMode(pc::VideoMode::Graphics);
    SoundDevice().DriverOffset = 12278;  // the silent device
    LoadSoundDriver();
    LoadFontSheet();
  }
  // Runs the scenes until the key script runs out while the menu waits.
  int Run(const std::function<void()>& scenes) {
    const int code = pc::RunProgram(scenes);
    EXPECT_EQ(code, 2) << err_.str();  // the host stopped the waiting menu
    return code;
  }
  static bool DacIsPalette(int shift) {
    const auto expected = fixture::Palette(shift);
    return std::equal(expected.begin(), expected.end(), pc::CurrentDac().rgb.begin());
  }
  void RewriteOnRetrace(std::int64_t at, const std::string& name, std::uint8_t colour) {
    host_->on_retrace = [=, this](std::int64_t retrace) {
      if (retrace == at) WriteFile(name, fixture::Picture(colour));
    };
  }
};

TEST_F(MenuScenes, TitleWithoutKeysTakesFourFadesAndFourSeconds) {
  Prepare("");
  EXPECT_EQ(pc::RunProgram(PresentSequence), 0);
  const std::int64_t first = RetraceAfter(pc::TicksToSeconds(kFade * pc::kTicksPerRetrace) + 2) + 63;
  const std::int64_t second = RetraceAfter(pc::TicksToSeconds((first + kFade) * pc::kTicksPerRetrace) + 2) + 63;
  EXPECT_EQ(Retraces(), second);
  EXPECT_EQ(Now(), second * pc::kTicksPerRetrace);
  EXPECT_EQ(pc::VideoMemory()[0], 6);
  for (std::uint8_t c : pc::CurrentDac().rgb) ASSERT_EQ(c, 63);
  EXPECT_EQ(SavedPalette().SavedGreen(10), fixture::Palette(6)[31]);
}

// A key waiting before a pause does not end it; a new one does and stays
// queued. Times: the first pause runs from 0.913 s to 2.913 s.
TEST_F(MenuScenes, OnlyANewKeyShortensATitlePause) {
  struct Case {
    const char* keys;
    std::int64_t saved_by_first_pause;  // retraces
    std::vector<std::string> left;
  };
  const std::int64_t full = 0;
  const Case cases[] = {
      {"0.5 x\n", full, {"x"}},                     // typed during the fade in
      {"1.5 x\n", 205 - RetraceAfter(1.5), {"x"}},  // ends the first pause only
      {"1.5 x\n2.0 y\n", 205 - RetraceAfter(1.5), {"x", "y"}},
  };
  Prepare("");
  ASSERT_EQ(pc::RunProgram(PresentSequence), 0);
  const std::int64_t untouched = Retraces();
  for (const Case& c : cases) {
    Prepare(c.keys);
    ASSERT_EQ(pc::RunProgram(PresentSequence), 0);
    EXPECT_EQ(Retraces(), untouched - c.saved_by_first_pause) << c.keys;
    for (const std::string& key : c.left) EXPECT_EQ(pc::ReadKey(), key) << c.keys;
    EXPECT_EQ(pc::ReadKey(), "") << c.keys;
  }
}

TEST_F(MenuScenes, KeysMoveTheChoiceBetweenTheMenuPictures) {
  struct Case {
    std::string keys;
    int picture;
  };
  const Case cases[] = {
      {"2 Down\n", 2},        {Downs(kMenuEntries + 1), kMenuEntries},  // stays on the last entry
      {"2 Down\n2 Up\n", 1},  {"2 P\n", 2},                             // plain "P" ends in Down's code
      {"2 P\n2 P\n2 H\n", 2}, {"2 Esc\n2 Space\n2 Right\n", 1},         // ignored
      {"2 Down\n2 Esc\n", 2},
  };
  for (const Case& c : cases) {
    Prepare(c.keys);
    Run(MainMenu);
    EXPECT_EQ(pc::VideoMemory()[0], c.picture) << c.keys;
    EXPECT_EQ(pc::VideoMemory()[63999], c.picture) << c.keys;
    // The pictures come without their palettes: the first one's stays.
    EXPECT_TRUE(DacIsPalette(1)) << c.keys;
    EXPECT_EQ(Now(), pc::SecondsToTicks(2)) << c.keys;  // no fade after the keys
  }
}

TEST_F(MenuScenes, UpOnTheFirstAndDownOnTheLastEntryLoadTheirPictureAgain) {
  Prepare("2 Up\n");
  RewriteOnRetrace(100, "Menu001.bsv", 9);
  Run(MainMenu);
  EXPECT_EQ(pc::VideoMemory()[0], 9);

  Prepare(Downs(kMenuEntries - 1) + "4 Down\n");
  RewriteOnRetrace(200, MenuPicture(kMenuEntries), 8);
  Run(MainMenu);
  EXPECT_EQ(pc::VideoMemory()[0], 8);
}

// The effect whose ramps the DAC holds: 0 Flames, 1 TreeOutline, -1 other.
int RampsShown() {
  const auto& rgb = pc::CurrentDac().rgb;
  auto entry = [&](int e) { return std::array<int, 3>{rgb[3 * e], rgb[3 * e + 1], rgb[3 * e + 2]}; };
  if (entry(64) == std::array<int, 3>{63, 0, 0} && entry(128) == std::array<int, 3>{63, 63, 0}) return 0;
  if (entry(64) == std::array<int, 3>{0, 63, 0} && entry(128) == std::array<int, 3>{63, 0, 0}) return 1;
  return -1;
}

// Enter typed in the first title pause is the menu's first key: the first
// carol starts as soon as the menu has faded in.
TEST_F(MenuScenes, EnterDuringTheTitleStartsTheFirstCarolAtOnce) {
  Prepare("1.5 Enter\n");
  WriteFile("deck.txt", "0,0,Deck\r\n");
  WriteFile("deck.gdm", fixture::Module(1, 3, 125));
  std::int64_t first_flames = -1;
  host_->on_retrace = [&](std::int64_t retrace) {
    if (first_flames < 0 && RampsShown() == 0) first_flames = retrace;
  };
  Run([] {
    PresentSequence();
    MainMenu();
  });
  // Title: 106 + 63 for the shortened first picture, 64 + 141 + 63 for the
  // second; the menu fades in (64); music fade (63), picture fade (64); the
  // scene's first frame.
  EXPECT_EQ(first_flames, 106 + 63 + 268 + 64 + 63 + 64 + 1);
  // Back in the menu after the carol's one pattern.
  EXPECT_EQ(pc::VideoMemory()[0], 1);
  EXPECT_TRUE(DacIsPalette(1));
}

// The second carol continues the effects where the first left them and
// ends by its own last position, not by the first carol's.
TEST_F(MenuScenes, TwoCarolsInARow) {
  Prepare("2 Enter\n25 Down\n25 Enter\n60 Esc\n");
  WriteFile("deck.txt", "0,0,Deck\r\n1,0,the\r\n2,0,halls\r\n3,0,with\r\n");
  WriteFile("deck.gdm", fixture::Module(4, 3, 125));
  WriteFile("hark.txt", "0,0,Hark\r\n");
  WriteFile("hark.gdm", fixture::Module(1, 3, 125));
  std::vector<std::pair<double, int>> changes;  // each change of RampsShown
  double menu_back = 0;
  host_->on_retrace = [&](std::int64_t) {
    const int shown = RampsShown();
    if (changes.empty() || changes.back().second != shown) changes.emplace_back(pc::TicksToSeconds(Now()), shown);
    if (menu_back == 0 && DacIsPalette(2)) menu_back = pc::TicksToSeconds(Now());
  };
  Run(MainMenu);
  std::vector<std::pair<double, int>> ramps;
  std::copy_if(changes.begin(), changes.end(), std::back_inserter(ramps), [](const auto& c) { return c.second >= 0; });
  ASSERT_EQ(ramps.size(), 3u);
  EXPECT_EQ(ramps[0].second, 0);  // the first carol starts with Flames
  EXPECT_EQ(ramps[1].second, 1);  // and changes once, at order 2
  EXPECT_LT(ramps[1].first, 25);
  EXPECT_GT(ramps[2].first, 25);  // the second starts with TreeOutline
  EXPECT_EQ(ramps[2].second, 1);
  // One pattern and the fades later the menu is back on entry 2.
  EXPECT_GT(menu_back, 25 + 3.84);
  EXPECT_LT(menu_back, 25 + 3.84 + 4);
  EXPECT_EQ(pc::VideoMemory()[0], 2);
}

// The words are read first, while the menu picture and music are still on:
// a missing lyric file ends the show before anything fades.
TEST_F(MenuScenes, TheLyricFileIsReadBeforeTheMusicFades) {
  Prepare("2 Enter\n");
  EXPECT_EQ(pc::RunProgram(MainMenu), 1);
  EXPECT_NE(err_.str().find("File not found\nin deck.txt"), std::string::npos) << err_.str();
  EXPECT_EQ(Now(), pc::SecondsToTicks(2));
}

TEST(IntToText, DecimalWithoutBlanks) {
  const std::pair<std::int16_t, const char*> cases[] = {{1, "1"},   {4, "4"},         {0, "0"},
                                                        {-3, "-3"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(IntToText(n), text);
}

}  // namespace
