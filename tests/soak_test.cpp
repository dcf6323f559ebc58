// SPDX-License-Identifier: MIT
// An hour of the show on the virtual clock: carol after carol, each played
// to its natural end, long stays in the menu in between so that the menu
// music runs past its end and starts again, and at last the exit entry and
// the credits. The memory in use must stay flat (and, in the sanitizer
// build, nothing may leak at the end).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count; GCC ships the runtime without its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "carol_list.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "scenes/show_status.h"
#include "sequence/demo_main.h"
#include "sound/music.h"
#include "tables/shared_state.h"

namespace {

std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

constexpr double kFirstCarol = 12;  // the menu is up by then
// The longest carol is back in the menu 115 s after its Enter; the menu music
// lasts 96 s, so every stay in the menu hears it start again.
constexpr double kCycle = 224;
constexpr int kCycles = 16;  // the credits then start an hour into the show

double EnterAt(int cycle) { return kFirstCarol + cycle * kCycle; }

// Each cycle moves one entry and starts that carol: the menu walks 1, 2, 3, 2,
// 1, 2, ... and never reaches the exit entry until the end.
std::string SoakScript() {
  std::ostringstream s;
  s << "0.5 5\n";
  int entry = 1;
  for (int k = 0; k < kCycles; ++k) {
    if (k > 0) {
      const bool down = ((k - 1) / 2) % 2 == 0;
      entry += down ? 1 : -1;
      s << EnterAt(k) - 1 << (down ? " Down\n" : " Up\n");
    }
    s << EnterAt(k) << " Enter\n";
  }
  for (; entry <= static_cast<int>(kCarols.size()); ++entry) s << EnterAt(kCycles) - 1 << " Down\n";
  s << EnterAt(kCycles) << " Enter\n";
  return s.str();
}

// Whether the loaded module is the menu music: its header is that file's.
bool MenuMusicLoaded() {
  static const std::vector<char> menu_header = [] {
    std::ifstream in(std::string(XMAS_RUN_DIR) + "/Mainmenu.gdm", std::ios::binary);
    std::vector<char> header(157);
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    return header;
  }();
  const auto& loaded = Music().ModuleHeader;
  return std::equal(menu_header.begin(), menu_header.end(), loaded.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// What the show did, frame by frame.
struct Watch {
  int carols = 0;
  int carols_to_their_end = 0;  // left at row 63, not by ESC
  int menu_music_loops = 0;
  ShowStatus last;
  bool menu_music = false;

  void See(const ShowStatus& now) {
    const bool in_carol = now.effect_mode >= 0, was_in_carol = last.effect_mode >= 0;
    const bool menu_music_now = MenuMusicLoaded();
    if (in_carol && !was_in_carol) ++carols;
    if (!in_carol && was_in_carol && last.row == 63) ++carols_to_their_end;
    if (menu_music && menu_music_now && now.order < last.order) ++menu_music_loops;
    last = now;
    menu_music = menu_music_now;
  }
};

TEST(Soak, AnHourOfCarolsToTheirEndsAndTheCreditsKeepsMemoryFlat) {
  pc::HeadlessHost host(pc::ParseKeyScript(SoakScript()));
  std::ostringstream out, err;
  pc::BootMachine(host, XMAS_RUN_DIR, out, err);
  // Half a second before each Enter the show stands in the same place: the
  // menu, its music playing, the last carol's words kept.
  std::vector<std::size_t> in_use;
  std::vector<std::int64_t> samples;
  for (int k = 1; k <= kCycles; ++k) samples.push_back(static_cast<std::int64_t>((EnterAt(k) - 0.5) * 70.086));
  Watch watch;
  host.on_retrace = [&](std::int64_t frame) {
    watch.See(CurrentShowStatus());
    if (std::find(samples.begin(), samples.end(), frame) != samples.end()) in_use.push_back(AllocatedBytes());
  };
  ASSERT_EQ(pc::RunProgram(DemoMain), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_GE(pc::TicksToSeconds(host.Now()), 3600.0);
  EXPECT_EQ(watch.carols, kCycles);
  EXPECT_EQ(watch.carols_to_their_end, kCycles);
  EXPECT_GE(watch.menu_music_loops, kCycles);
  ASSERT_EQ(in_use.size(), static_cast<std::size_t>(kCycles));
  // After the first round of the three carols, nothing grows.
  const auto settled = std::vector<std::size_t>(in_use.begin() + 3, in_use.end());
  const auto [low, high] = std::minmax_element(settled.begin(), settled.end());
  EXPECT_LT(*high - *low, 256u * 1024u) << "from " << *low << " to " << *high << " bytes in use";
}

}  // namespace
