// SPDX-License-Identifier: MIT
// The real-time hosts' waits, on a scripted raw clock: the retraces they
// show, the grid their sleeps keep, the keys they hand on, the spinning
// rule and the one stop; and the steady clock under the window's host.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/program.h"
#include "platform/real_clock.h"
#include "platform/real_time_host.h"

namespace {

using pc::Ticks;
constexpr Ticks kRetrace = pc::kTicksPerRetrace;

class NoAudio : public pc::AudioOutput {
 public:
  bool Open(const pc::AudioFormat&, pc::AudioPull) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  std::uint64_t FramesPlayed() const override { return 0; }
};

// A host whose raw clock moves only when the waits sleep, each sleep waking
// `late` ticks after the time asked for (plus a stall, once, if set).
class ScriptedHost : public pc::RealTimeHost {
 public:
  pc::AudioOutput& Audio() override { return audio; }

  NoAudio audio;

  Ticks raw = 0;
  Ticks late = 0;
  std::optional<Ticks> stall_after;   // a sleep past this raw time wakes a second late
  std::map<Ticks, std::string> keys;  // raw time a key arrives, and the key
  std::optional<Ticks> stop_at;       // the raw time from which a stop is reported
  std::vector<std::int64_t> shown;
  std::vector<Ticks> sleeps;  // the raw times slept until

  using RealTimeHost::AnyKeyAnswered;

 private:
  Ticks RawTime() override { return raw; }
  void SleepUntilRaw(Ticks until) override {
    sleeps.push_back(until);
    raw = std::max(raw, until) + late;
    if (stall_after && raw > *stall_after) {
      raw += pc::kTicksPerSecond;
      stall_after.reset();
    }
  }
  void PumpEvents(const pc::KeyQueue&) override {
    while (!keys.empty() && keys.begin()->first <= raw) {
      Arrived(keys.begin()->second);
      keys.erase(keys.begin());
    }
  }
  void Present(std::int64_t retrace) override { shown.push_back(retrace); }
  int StopCode() override { return stop_at && raw >= *stop_at ? 7 : -1; }
};

TEST(RealTimeHost, ASleepShowsEachRetraceOnceKeepsTheGridAndWakesAtItsDeadline) {
  ScriptedHost host;
  host.late = 3000;  // every wake-up a little late
  host.SleepUntil(3 * kRetrace + kRetrace / 2);
  EXPECT_EQ(host.shown, (std::vector<std::int64_t>{0, 1, 2, 3}));
  // Sleeps aim at the retrace starts themselves, not at the late wake-ups.
  EXPECT_EQ(host.sleeps, (std::vector<Ticks>{kRetrace, 2 * kRetrace, 3 * kRetrace, 3 * kRetrace + kRetrace / 2}));
  EXPECT_EQ(host.Now(), 3 * kRetrace + kRetrace / 2);  // the deadline, not the late reading

  // A stall of a second is cut out as one retrace: nothing rushes to catch
  // up, and every retrace after it is shown once, in order.
  ScriptedHost stalled;
  stalled.stall_after = 2 * kRetrace;
  stalled.SleepUntil(6 * kRetrace);
  EXPECT_EQ(stalled.shown, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(stalled.Now(), 6 * kRetrace);
}

TEST(RealTimeHost, AWaitForAKeyEndsWithTheKeyOrAtTheDeadline) {
  ScriptedHost host;
  host.keys = {{2 * kRetrace + 300, "a"}, {2 * kRetrace + 400, "b"}};
  pc::KeyQueue queue{"already there"};
  host.WaitForKey(queue, 10 * kRetrace);
  // Both keys of the same look arrive together, after the older one.
  EXPECT_EQ(queue, (pc::KeyQueue{"already there", "a", "b"}));
  EXPECT_EQ(host.shown, (std::vector<std::int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(host.Now(), 3 * kRetrace);  // seen at the retrace after they came

  queue.clear();
  host.WaitForKey(queue, 5 * kRetrace + 10);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(host.sleeps.back(), 5 * kRetrace + 10);
  EXPECT_EQ(host.shown.back(), 5);

  host.keys = {{7 * kRetrace, "Enter"}};
  EXPECT_FALSE(host.AnyKeyAnswered());
  EXPECT_TRUE(host.WaitForAnyKey(queue));
  EXPECT_TRUE(queue.empty());  // the key answered the question
  EXPECT_TRUE(host.AnyKeyAnswered());
}

TEST(RealTimeHost, OnlyTheThirdEmptyPollInARowWaitsForTheNextRetrace) {
  ScriptedHost host;
  host.raw = kRetrace / 4;
  pc::KeyQueue queue;
  host.PollKeys(queue);
  host.PollKeys(queue);
  host.SleepUntil(kRetrace / 4 + 10);  // a wait between polls starts the count again
  host.PollKeys(queue);
  host.PollKeys(queue);
  EXPECT_EQ(host.sleeps, (std::vector<Ticks>{kRetrace / 4 + 10}));
  host.PollKeys(queue);
  EXPECT_EQ(host.sleeps.back(), kRetrace);
}

TEST(RealTimeHost, AStopEndsTheRunOnceAndThenEveryWaitReturnsAtOnce) {
  ScriptedHost host;
  host.stop_at = 2 * kRetrace + 5;
  try {
    host.SleepUntil(20 * kRetrace);
    FAIL() << "the stop did not end the run";
  } catch (const pc::ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 7);
  }
  EXPECT_EQ(host.shown.back(), 3);  // the stop is seen at the retrace after it
  const std::size_t sleeps = host.sleeps.size();
  pc::KeyQueue queue;
  host.SleepUntil(30 * kRetrace);
  host.WaitForKey(queue, pc::kForever);
  host.PollKeys(queue);
  EXPECT_FALSE(host.WaitForAnyKey(queue));
  EXPECT_EQ(host.sleeps.size(), sleeps);
  EXPECT_TRUE(queue.empty());
}

TEST(RealClock, ASleepWakesAtOrAfterItsTimeAndTheClockNeverGoesBack) {
  const pc::RealClock clock;
  const Ticks start = clock.Raw();
  const Ticks until = start + kRetrace / 100;  // 143 microseconds
  clock.SleepUntil(until);
  const Ticks woke = clock.Raw();
  EXPECT_GE(woke, until);
  EXPECT_LT(woke, until + pc::kTicksPerSecond);
  EXPECT_GE(clock.Raw(), woke);
}

}  // namespace
