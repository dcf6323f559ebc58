// SPDX-License-Identifier: MIT
#pragma once
// The one clock: the VGA's vertical retrace at 70.086 Hz. Time is counted in
// integer ticks chosen so that one retrace period is exactly 1,000,000 ticks,
// which keeps every virtual-time computation exact and repeatable.
#include <cstdint>

namespace pc {

using Ticks = std::int64_t;

constexpr Ticks kTicksPerSecond = 70'086'000;
constexpr Ticks kTicksPerRetrace = 1'000'000;
// Bit 3 of port 0x3DA is high for the two scan lines of vertical sync out of
// the mode's 449 lines.
constexpr Ticks kRetraceActiveTicks = kTicksPerRetrace * 2 / 449;
constexpr Ticks kForever = INT64_MAX;
// Retraces a second, for counting frames and seconds into each other.
constexpr double kRetraceRate = static_cast<double>(kTicksPerSecond) / kTicksPerRetrace;

constexpr double TicksToSeconds(Ticks t) { return static_cast<double>(t) / static_cast<double>(kTicksPerSecond); }
constexpr Ticks SecondsToTicks(double s) { return static_cast<Ticks>(s * static_cast<double>(kTicksPerSecond) + 0.5); }

// True while the beam is in vertical retrace at time t.
constexpr bool InRetrace(Ticks t) { return t % kTicksPerRetrace < kRetraceActiveTicks; }

// The first retrace edge (start or end) strictly after time t.
constexpr Ticks NextRetraceEdge(Ticks t) {
  const Ticks phase = t % kTicksPerRetrace;
  const Ticks start = t - phase;
  return phase < kRetraceActiveTicks ? start + kRetraceActiveTicks : start + kTicksPerRetrace;
}

// Index of the last retrace start at or before t.
constexpr std::int64_t RetraceIndex(Ticks t) { return t / kTicksPerRetrace; }

}  // namespace pc
