// SPDX-License-Identifier: MIT
// The end credits: four pictures, the music fade, the greeting, exit code 0.
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/vga.h"
#include "scene_fixtures.h"
#include "scenes/scenes.h"
#include "sound/music.h"
#include "sound/sound_device.h"
#include "test_machine.h"

namespace {

constexpr char kGreeting[] = "Merry Christmas from Quaro!";

class Credits : public TestMachine {
 protected:
  // Credit pictures of colours 1..4; palettes music 2, code 3, art 4. The
  // menu music plays, as it does when the menu starts the credits.
  void Prepare(const std::string& keys) {
    Boot(keys);
    const char* pictures[] = {"idea.bsv", "music.bsv", "code.bsv", "art.bsv"};
    for (int i = 0; i < 4; ++i) WriteFile(pictures[i], fixture::Picture(i + 1));
    WriteFile("music.pal", fixture::Palette(2));
    WriteFile("code.pal", fixture::Palette(3));
    WriteFile("art.pal", fixture::Palette(4));
    WriteFile("Mainmenu.gdm", fixture::Module(1, 6, 125));
    WriteFile("DRIVER.MSE", engine::DriverFile());
    pc::SetVideoMode(pc::VideoMode::Graphics);
    SoundDevice().DriverOffset = 12278;
    LoadSoundDriver();
    PlayModule("Mainmenu.gdm", 1);
  }
};

// Which picture showed under which palette when each fade in was complete,
// and the colours each fade out ended on.
struct Shown {
  int picture;
  int palette_shift;
  bool operator==(const Shown&) const = default;
};

TEST_F(Credits, ShowFourPicturesThenFadeInTheGreetingAndEndTheProgram) {
  Prepare("");
  std::vector<Shown> faded_in;
  std::vector<int> faded_out;  // 0 black, 63 white
  std::vector<std::array<std::uint8_t, 3>> greeting_colour;
  const pc::Ticks start = Now();
  host_->on_retrace = [&](std::int64_t) {
    const auto& rgb = pc::CurrentDac().rgb;
    if (pc::CurrentVideoMode() == pc::VideoMode::Text) {
      const int e = pc::TextColourToDacEntry(2);
      greeting_colour.push_back({rgb[3 * e], rgb[3 * e + 1], rgb[3 * e + 2]});
      return;
    }
    for (int shift = 2; shift <= 4; ++shift) {
      const auto pal = fixture::Palette(shift);
      if (std::equal(pal.begin(), pal.end(), rgb.begin()) &&
          (faded_in.empty() || faded_in.back().picture != pc::VideoMemory()[0]))
        faded_in.push_back({pc::VideoMemory()[0], shift});
    }
    const bool uniform = std::all_of(rgb.begin(), rgb.end(), [&](std::uint8_t c) { return c == rgb[0]; });
    if (uniform && (rgb[0] == 0 || rgb[0] == 63) && !faded_in.empty() && faded_out.size() < faded_in.size())
      faded_out.push_back(rgb[0]);
  };
  EXPECT_EQ(pc::RunProgram(EndCredits), 0);
  EXPECT_EQ(faded_in, (std::vector<Shown>{{1, 2}, {2, 2}, {3, 3}, {4, 4}}));
  EXPECT_EQ(faded_out, (std::vector<int>{63, 63, 63, 0}));

  // Each picture: fade in, a 2 s hold ending at the next retrace, 63 more
  // fade steps; then 63 retraces of music fade and the 64 of the greeting.
  std::int64_t retraces = start / pc::kTicksPerRetrace;
  for (int i = 0; i < 4; ++i)
    retraces = (retraces + 64) + (2 * pc::kTicksPerSecond + pc::kTicksPerRetrace - 1) / pc::kTicksPerRetrace + 63;
  EXPECT_EQ(Retraces(), retraces + 63 + 64);

  // The greeting in colour 2, from black up to the text palette's colour.
  const auto text_palette = pc::DefaultTextPalette();
  const int e = pc::TextColourToDacEntry(2);
  ASSERT_EQ(greeting_colour.size(), 64u);
  EXPECT_EQ(greeting_colour.front(), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(greeting_colour.back()[1], std::max(0, text_palette[3 * e + 1] - 1));
  EXPECT_TRUE(std::equal(text_palette.begin(), text_palette.end(), pc::CurrentDac().rgb.begin()));
  const auto& screen = pc::CurrentTextScreen();
  EXPECT_EQ(pc::CurrentVideoMode(), pc::VideoMode::Text);
  for (int i = 0; kGreeting[i]; ++i) {
    EXPECT_EQ(screen.cells[i].character, kGreeting[i]);
    EXPECT_EQ(screen.cells[i].attribute & 15, 2);
  }
  EXPECT_EQ(screen.cells[80].character, ' ');
  EXPECT_EQ(out_.str(), std::string(kGreeting) + "\n");
}

// A key in the second pause ends that pause alone and is still waiting when
// the program has ended.
TEST_F(Credits, AKeyShortensOnePauseAndStaysQueued) {
  Prepare("");
  ASSERT_EQ(pc::RunProgram(EndCredits), 0);
  const std::int64_t untouched = Retraces();
  // The second pause runs from retrace 268 + 64 = 332 to 332 + 140.17.
  Prepare("5.5 Space\n");
  ASSERT_EQ(pc::RunProgram(EndCredits), 0);
  const std::int64_t pause_end = pc::SecondsToTicks(5.5) / pc::kTicksPerRetrace + 1;
  EXPECT_EQ(Retraces(), untouched - (473 - pause_end));
  EXPECT_EQ(pc::ReadKey(), " ");
}

}  // namespace
