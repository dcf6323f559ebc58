// SPDX-License-Identifier: MIT
// The steady clock read in ticks, and slept on until a raw reading.
#include "platform/real_clock.h"

#include <thread>

namespace pc {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

RealClock::RealClock() : origin_(std::chrono::steady_clock::now()) {}

Ticks RealClock::Raw() const {
  const std::int64_t ns = (std::chrono::steady_clock::now() - origin_).count();
  // ticks = ns * 70086000 / 1e9, split so it cannot overflow.
  constexpr std::int64_t kTicksPerMilli = kTicksPerSecond / 1000;
  return ns / 1'000'000 * kTicksPerMilli + ns % 1'000'000 * kTicksPerMilli / 1'000'000;
}

void RealClock::SleepUntil(Ticks raw) const {
  // Round up so that the clock reads at least `raw` on waking.
  const std::int64_t ns = raw / kTicksPerSecond * kNanosPerSecond +
                          (raw % kTicksPerSecond * kNanosPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
  std::this_thread::sleep_until(origin_ + std::chrono::nanoseconds(ns));
}

}  // namespace pc
