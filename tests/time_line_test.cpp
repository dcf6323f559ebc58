// SPDX-License-Identifier: MIT
// The real-time hosts' time line, fed raw readings directly: the grid it
// keeps, the readings after a wait, and the stalls it cuts out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/time_line.h"

namespace {

using pc::Ticks;
using pc::TimeLine;
constexpr Ticks kRetrace = pc::kTicksPerRetrace;
constexpr Ticks kStall = TimeLine::kStallTicks;

// One call on the time line and what it must give.
struct Step {
  enum Call { kPeek, kNow, kWokeAt } call;
  Ticks argument;  // the raw reading, or the deadline for kWokeAt
  Ticks expected = 0;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  Ticks raw_at_shown;  // RawAt of the last time shown, at the end
};

TEST(TimeLine, KeepsTheGridWokenReadingsAndCutsOnlyLongStalls) {
  const Case cases[] = {
      {"readings are the raw clock while it runs smoothly",
       {{Step::kPeek, 5, 5}, {Step::kNow, 700, 700}, {Step::kPeek, 3 * kRetrace, 3 * kRetrace}},
       3 * kRetrace},
      {"a raw clock that steps back does not turn time back",
       {{Step::kNow, 900, 900}, {Step::kPeek, 400, 900}, {Step::kNow, 300, 900}},
       900},
      {"the first read after a wait is its deadline, the next is the clock again",
       {{Step::kWokeAt, kRetrace},
        {Step::kNow, kRetrace + 4000, kRetrace},
        {Step::kNow, kRetrace + 4500, kRetrace + 4500}},
       kRetrace + 4500},
      {"the host's own reads leave the woken reading to the demo",
       {{Step::kWokeAt, kRetrace},
        {Step::kPeek, kRetrace + 4000, kRetrace + 4000},
        {Step::kNow, kRetrace + 5000, kRetrace}},
       kRetrace},
      {"an old deadline does not turn the demo's time back",
       {{Step::kNow, 2 * kRetrace, 2 * kRetrace},
        {Step::kWokeAt, kRetrace},
        {Step::kNow, 2 * kRetrace + 10, 2 * kRetrace}},
       2 * kRetrace},
      {"a gap of exactly a quarter second is kept",
       {{Step::kNow, 100, 100}, {Step::kNow, 100 + kStall, 100 + kStall}},
       100 + kStall},
      {"a longer gap passes as one retrace, and time runs on from there",
       {{Step::kNow, 100, 100},
        {Step::kNow, 100 + kStall + 1, 100 + kRetrace},
        {Step::kPeek, 100 + kStall + 1 + 250, 100 + kRetrace + 250}},
       100 + kStall + 1 + 250},
      {"stalls add up",
       {{Step::kPeek, 10 * kStall, kRetrace},
        {Step::kPeek, 20 * kStall, 2 * kRetrace},
        {Step::kPeek, 20 * kStall + 7, 2 * kRetrace + 7}},
       20 * kStall + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeLine line;
    Ticks shown = 0;
    for (const Step& step : c.steps) {
      switch (step.call) {
        case Step::kPeek: shown = line.Peek(step.argument); break;
        case Step::kNow: shown = line.Now(step.argument); break;
        case Step::kWokeAt: line.WokeAt(step.argument); continue;
      }
      EXPECT_EQ(shown, step.expected) << "raw " << step.argument;
    }
    // A sleep until a time on the line wakes at the raw reading that shows it.
    EXPECT_EQ(line.RawAt(shown), c.raw_at_shown);
  }
}

}  // namespace
