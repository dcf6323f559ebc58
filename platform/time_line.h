// SPDX-License-Identifier: MIT
#pragma once
// Real time as the demo's clock, for the hosts that run on one. Deadlines lie
// on a fixed grid, so retraces do not drift; only a stall of more than a
// quarter second (the process stopped, the page in a background tab, a long
// computation) is cut out of the time line, as if one retrace had passed, so
// nothing rushes to catch up afterwards. A host feeds it raw readings of its
// own clock, in ticks from its start.
#include <algorithm>

#include "platform/clock.h"

namespace pc {

class TimeLine {
 public:
  static constexpr Ticks kStallTicks = kTicksPerSecond / 4;

  // The time for the host's own use; it leaves the demo's readings alone.
  Ticks Peek(Ticks raw) {
    Ticks t = raw - cut_;
    if (t - last_ > kStallTicks) {
      cut_ += t - last_ - kTicksPerRetrace;
      t = last_ + kTicksPerRetrace;
    }
    last_ = std::max(last_, t);
    return last_;
  }
  // The time as the demo reads it: the first read after a wait gives the
  // wait's deadline, so a poll of the retrace flag sees the retrace it slept
  // for even when waking and presenting took longer than the retrace lasts.
  Ticks Now(Ticks raw) {
    const Ticks t = woke_at_ >= 0 ? woke_at_ : Peek(raw);
    woke_at_ = -1;
    demo_last_ = std::max(demo_last_, t);
    return demo_last_;
  }
  void WokeAt(Ticks deadline) { woke_at_ = deadline; }
  // The raw reading at which the time line reads t.
  Ticks RawAt(Ticks t) const { return t + cut_; }

 private:
  Ticks cut_ = 0;        // ticks of stalls taken out
  Ticks last_ = 0;       // the latest time read
  Ticks demo_last_ = 0;  // the latest time the demo read
  Ticks woke_at_ = -1;   // the deadline of the last wait, until the demo reads it
};

}  // namespace pc
