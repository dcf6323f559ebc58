// SPDX-License-Identifier: MIT
#pragma once
// Real time on the steady clock, in ticks from the clock's start: the raw
// reading a real-time host lays out on the demo's time line
// (platform/real_time_host.h).
#include <chrono>

#include "platform/clock.h"

namespace pc {

class RealClock {
 public:
  RealClock();
  Ticks Raw() const;
  // Sleeps until Raw() reads at least `raw`.
  void SleepUntil(Ticks raw) const;

 private:
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace pc
