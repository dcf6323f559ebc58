// An hour of the show on the virtual clock: carol after carol, each cut
// short by ESC, with the menu in between. The memory in use must stay flat
// (and, in the sanitizer build, nothing may leak at the end).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count; GCC ships the runtime without its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "sequence/shared_state.h"

namespace {

std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

constexpr double kFirstCarol = 12;   // the menu is up by then
constexpr double kCycle = 64;        // one carol and the way back to the menu
constexpr double kCarolPlays = 58;   // ESC this long after Enter
constexpr int kCycles = 3600 / static_cast<int>(kCycle);

// Each cycle starts one carol and ends it with ESC; Up and Down in between
// walk the menu 1, 2, 3, 2, 1, 2, ... and never reach the exit entry.
std::string SoakScript() {
  std::ostringstream s;
  s << "0.5 5\n";
  for (int k = 0; k < kCycles; ++k) {
    const double enter = kFirstCarol + k * kCycle;
    if (k > 0) s << enter - 1 << (((k - 1) / 2) % 2 == 0 ? " Down\n" : " Up\n");
    s << enter << " Enter\n" << enter + kCarolPlays << " Esc\n";
  }
  return s.str();
}

TEST(Soak, AnHourOfCarolsKeepsMemoryFlat) {
  pc::HeadlessHost host(pc::ParseKeyScript(SoakScript()));
  std::ostringstream out, err;
  pc::BootMachine(host, XMAS_RUN_DIR, out, err);
  // Half a second before each Enter the show stands in the same place: the
  // menu, its music playing, the last carol's words kept.
  std::vector<std::size_t> in_use;
  const auto every = static_cast<std::int64_t>(kCycle * 70.086);
  const auto first = static_cast<std::int64_t>((kFirstCarol + kCycle - 0.5) * 70.086);
  host.on_retrace = [&](std::int64_t frame) {
    if (frame >= first && (frame - first) % every == 0) in_use.push_back(AllocatedBytes());
  };
  const int code = pc::RunProgram(DemoMain);
  // The script ends in the menu, which then waits for a key that never comes.
  EXPECT_EQ(code, 2) << err.str();
  EXPECT_NE(err.str().find("no more keys"), std::string::npos) << err.str();
  EXPECT_GE(pc::TicksToSeconds(host.Now()), 3500.0);
  ASSERT_GE(in_use.size(), 50u);
  // After the first round of the three carols, nothing grows.
  const auto settled = std::vector<std::size_t>(in_use.begin() + 3, in_use.end());
  const auto [low, high] = std::minmax_element(settled.begin(), settled.end());
  EXPECT_LT(*high - *low, 256u * 1024u) << "from " << *low << " to " << *high << " bytes in use";
}

}  // namespace
