// SPDX-License-Identifier: MIT
// The whole show on the headless machine with the generated data: device
// "5", each carol once (ESC in the second), then the exit entry, checked
// through the frames the viewer saw.
#include <algorithm>
#include <functional>
#include <optional>

#include "carol_list.h"
#include "platform/capture.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "scene_fixtures.h"
#include "scenes/show_status.h"
#include "sequence/demo_main.h"
#include "sound/sound_device.h"
#include "test_machine.h"

namespace {

// Every file the show reads: its pictures, one menu picture and palette an
// entry, the menu music and each carol's module and words.
const std::vector<std::string> kDataFiles = [] {
  std::vector<std::string> files = {
      "SNDCARD.BSV",  "SNDCARD.PAL", "DRIVER.MSE", "Times.bsv", "Present2.bsv", "present2.pal", "glim.bsv", "glim.pal",
      "Mainmenu.gdm", "idea.bsv",    "music.bsv",  "music.pal", "code.bsv",     "code.pal",     "art.bsv",  "art.pal"};
  for (std::size_t entry = 1; entry <= kCarols.size() + 1; ++entry) {
    files.push_back("Menu00" + std::to_string(entry) + ".bsv");
    files.push_back("menu00" + std::to_string(entry) + ".pal");
  }
  for (const Carol& carol : kCarols) files.insert(files.end(), {carol.module, carol.lyric_file});
  return files;
}();

std::vector<std::uint8_t> ReadRunFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(XMAS_RUN_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture as the viewer sees it under a palette.
pc::RgbFrame Render(const std::string& picture, const std::string& palette) {
  const auto image = ReadRunFile(picture);
  const auto pal = ReadRunFile(palette);
  pc::RgbFrame frame{320, 200, std::vector<std::uint8_t>(320 * 200 * 3)};
  for (std::size_t i = 0; i < 64000; ++i)
    for (std::size_t c = 0; c < 3; ++c) frame.rgb[3 * i + c] = pc::ExpandComponent(pal[3 * image[7 + i] + c] & 63);
  return frame;
}

struct Milestone {
  std::string name;
  std::function<bool(const pc::RgbFrame&)> reached;
  double seconds = -1;  // when the viewer first saw it
};

Milestone Shows(const std::string& picture, const std::string& palette) {
  auto expected = std::make_shared<pc::RgbFrame>(Render(picture, palette));
  return {picture + " under " + palette, [expected](const pc::RgbFrame& f) { return f.rgb == expected->rgb; }};
}

// Entries 1 to 64 hold an effect's first ramp: each component either
// counts 0..63 or stays constant, and one at least counts.
bool EffectRampShown() {
  const auto& dac = pc::CurrentDac().rgb;
  bool any_counts = false;
  for (int c = 0; c < 3; ++c) {
    bool counts = true, constant = true;
    for (int i = 0; i < 64; ++i) {
      counts &= dac[3 * (1 + i) + c] == i;
      constant &= dac[3 * (1 + i) + c] == dac[3 + c];
    }
    if (!counts && !constant) return false;
    any_counts |= counts;
  }
  return any_counts;
}

// Words in the band in the highlight colour over a running effect.
Milestone SongWords(const std::string& carol) {
  return {carol + " words", [](const pc::RgbFrame& f) {
            if (!EffectRampShown()) return false;
            const pc::Address screen = pc::VideoMemory();
            bool words = false, effect = false;
            for (int i = 0; i < 64000; ++i) {
              if (i < 57600) effect |= f.rgb[3 * i] | f.rgb[3 * i + 1] | f.rgb[3 * i + 2];
              else words |= screen[i] == 128;
            }
            return words && effect;
          }};
}

// The words band shows nothing but black.
bool WordsBandBlank() {
  const pc::RgbFrame frame = pc::CaptureGraphics();
  return std::all_of(frame.rgb.begin() + 3 * 57600, frame.rgb.end(), [](std::uint8_t c) { return c == 0; });
}

class WholeShow : public TestMachine {
 protected:
  static bool DataGenerated() {
    for (const std::string& name : kDataFiles)
      if (!std::filesystem::exists(std::filesystem::path(XMAS_RUN_DIR) / name)) return false;
    return true;
  }
  // Runs the show with the key script on a fresh machine.
  int Run(const std::string& keys, std::function<void(std::int64_t)> on_retrace = nullptr) {
    Boot(keys);
    for (const std::string& name : kDataFiles) fixture::CopyRunFile(directory_, name);
    host_->on_retrace = std::move(on_retrace);
    return pc::RunProgram(DemoMain);
  }
  // The script so far, then the time at which the menu waits for more.
  double MenuWaitsAt(const std::string& keys) {
    EXPECT_EQ(Run(keys), 2) << keys << err_.str();  // the host stops the waiting menu
    return pc::TicksToSeconds(Now());
  }
  static std::string Key(double seconds, const char* key) { return std::to_string(seconds) + " " + key + "\n"; }
};

TEST_F(WholeShow, FromTheDeviceChoiceToTheGreeting) {
  // The device key is typed while the credit lines show.
  if (!DataGenerated()) GTEST_SKIP() << "the data files have not all been generated";
  std::string keys = Key(0.3, "5");
  // Each carol's key comes once the menu waits again, so the script follows
  // the lengths of the generated music; the second carol is left with Esc.
  const double menu = MenuWaitsAt(keys);
  keys += Key(menu + 0.5, "Enter");
  double second_start = 0, escape = 0;
  for (std::size_t carol = 0; carol < kCarols.size(); ++carol) {
    const double after = MenuWaitsAt(keys);
    keys += Key(after + 0.5, "Down") + Key(after + 1, "Enter");
    if (carol > 0) continue;
    second_start = after + 1;
    escape = second_start + 12;
    keys += Key(escape, "Esc");
  }

  std::vector<Milestone> milestones = {
      Shows("SNDCARD.BSV", "SNDCARD.PAL"),
      Shows("Present2.bsv", "present2.pal"),
      Shows("glim.bsv", "glim.pal"),
      Shows("Menu001.bsv", "menu001.pal"),
  };
  // A carol's words, its entry's picture and palette again, then the next
  // entry's picture alone: Down swaps the picture, not the palette.
  for (std::size_t carol = 0; carol < kCarols.size(); ++carol) {
    const std::string entry = std::to_string(carol + 1), next_entry = std::to_string(carol + 2);
    milestones.push_back(SongWords(kCarols[carol].title));
    milestones.push_back(Shows("Menu00" + entry + ".bsv", "menu00" + entry + ".pal"));
    milestones.push_back(Shows("Menu00" + next_entry + ".bsv", "menu00" + entry + ".pal"));
  }
  for (const auto& [picture, palette] : {std::pair{"idea.bsv", "music.pal"}, std::pair{"music.bsv", "music.pal"},
                                         std::pair{"code.bsv", "code.pal"}, std::pair{"art.bsv", "art.pal"}})
    milestones.push_back(Shows(picture, palette));
  std::size_t next = 0;
  std::unique_ptr<SharedState> after_intro;  // taken when the title shows
  std::string credit_lines;
  std::optional<std::array<std::uint8_t, 3>> greeting_first;  // colour 2 at the greeting's first step
  const int greeting_entry = pc::TextColourToDacEntry(2);
  int before_first_words = 0, band_not_blank = 0;  // song frames before a carol's first words
  ASSERT_EQ(
      Run(keys,
          [&](std::int64_t retrace) {
            const auto& dac = pc::CurrentDac().rgb;
            if (pc::CurrentVideoMode() == pc::VideoMode::Text) {
              if (retrace == 1)
                for (int i = 0; i < 160; ++i)
                  credit_lines += static_cast<char>(pc::CurrentTextScreen().cells[i].character);
              if (next == milestones.size() && !greeting_first)
                greeting_first = {dac[3 * greeting_entry], dac[3 * greeting_entry + 1], dac[3 * greeting_entry + 2]};
              return;
            }
            if (next < milestones.size() && milestones[next].reached(pc::CaptureGraphics()))
              milestones[next++].seconds = pc::TicksToSeconds(Now());
            if (next == 2 && !after_intro) after_intro = std::make_unique<SharedState>(Shared());
            if (const ShowStatus status = CurrentShowStatus(); status.effect_mode >= 0 && status.words.empty()) {
              ++before_first_words;
              band_not_blank += !WordsBandBlank();
            }
          }),
      0)
      << err_.str();

  for (const Milestone& m : milestones) EXPECT_GE(m.seconds, 0) << m.name << " never seen";
  // Until a carol's first words the band stays black, whatever the menu showed.
  EXPECT_GT(before_first_words, 3 * 70);
  EXPECT_EQ(band_not_blank, 0) << "of " << before_first_words << " frames before the first words";
  // All the carols later the tables that only the intro writes are as it left them.
  ASSERT_TRUE(after_intro);
  const SharedState& s = Shared();
  EXPECT_EQ(s.FireSparkX.Elements(), after_intro->FireSparkX.Elements());
  EXPECT_EQ(s.RandomSteps.Elements(), after_intro->RandomSteps.Elements());
  EXPECT_EQ(s.RandomSpeeds.Elements(), after_intro->RandomSpeeds.Elements());
  EXPECT_EQ(s.SwingX.Elements(), after_intro->SwingX.Elements());
  EXPECT_EQ(s.SwingY.Elements(), after_intro->SwingY.Elements());
  EXPECT_EQ(s.HookPoints.Elements(), after_intro->HookPoints.Elements());
  EXPECT_EQ(s.GlowSprite1.bytes, after_intro->GlowSprite1.bytes);
  EXPECT_EQ(s.GlowSprite2.bytes, after_intro->GlowSprite2.bytes);
  EXPECT_EQ(s.GlowSprite3.bytes, after_intro->GlowSprite3.bytes);
  EXPECT_EQ(s.FontSheet.bytes, after_intro->FontSheet.bytes);
  EXPECT_EQ(SoundDevice().DriverOffset, 0);  // device "5"
  EXPECT_EQ(credit_lines.substr(0, 14), "Christmas 2026");
  EXPECT_EQ(credit_lines.substr(80, 25), "A Christmas demo by Quaro");
  // Carols start after their Enter; ESC ends the second one within a fade
  // or two of the key.
  EXPECT_GT(milestones[4].seconds, menu + 0.5);
  EXPECT_GT(milestones[7].seconds, second_start);
  EXPECT_GT(milestones[8].seconds, escape);
  EXPECT_LT(milestones[8].seconds, escape + 3);
  // The greeting fades in from black in colour 2 and stays on the text screen.
  ASSERT_TRUE(greeting_first);
  EXPECT_EQ(*greeting_first, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_TRUE(std::equal(pc::CurrentDac().rgb.begin(), pc::CurrentDac().rgb.end(), pc::DefaultTextPalette().begin()));
  const std::string greeting = "Merry Christmas from Quaro!";
  for (std::size_t i = 0; i < greeting.size(); ++i) EXPECT_EQ(pc::CurrentTextScreen().cells[i].character, greeting[i]);
  EXPECT_EQ(out_.str().substr(out_.str().size() - greeting.size() - 1), greeting + "\n");
}

// Straight to the exit entry: the menu, then the credits; no carol plays.
TEST_F(WholeShow, TheExitEntryAtOnceEndsWithoutACarol) {
  if (!DataGenerated()) GTEST_SKIP() << "the data files have not all been generated";
  std::string keys = Key(0.3, "5");
  const double menu = MenuWaitsAt(keys);
  for (std::size_t carol = 0; carol < kCarols.size(); ++carol) keys += Key(menu + 0.5, "Down");
  keys += Key(menu + 1, "Enter");
  bool carol = false;
  ASSERT_EQ(Run(keys, [&](std::int64_t) { carol |= EffectRampShown(); }), 0) << err_.str();
  EXPECT_FALSE(carol);
  // The credits: four pictures, each in, held, out; the music fade; the
  // greeting's fade in.
  const double credits = (4 * (64 + 141 + 63) + 63 + 64) / pc::kRetraceRate;
  EXPECT_NEAR(pc::TicksToSeconds(Now()), menu + 1 + credits, 0.02);
}

}  // namespace
