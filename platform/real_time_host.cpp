// SPDX-License-Identifier: MIT
// The real-time waits: each retrace shown as it passes, keys moved, one stop.
#include "platform/real_time_host.h"

#include <algorithm>

#include "platform/program.h"

namespace pc {

// The first stop unwinds the demo to RunProgram; after that every wait
// returns at once, so that the exit handlers and the fatal report can run.
bool RealTimeHost::GoingOn() {
  const int code = StopCode();
  if (code < 0) return true;
  if (!stop_thrown_) {
    stop_thrown_ = true;
    throw ProgramEnd{code};
  }
  return false;
}

bool RealTimeHost::Look(Ticks now) {
  const std::int64_t retrace = RetraceIndex(now);
  if (retrace > shown_retrace_) {
    shown_retrace_ = retrace;
    Present(retrace);
  }
  return GoingOn();
}

void RealTimeHost::Advance(Ticks now, Ticks deadline) {
  SleepUntilRaw(line_.RawAt(std::min(deadline, NextRetraceStart(now))));
}

void RealTimeHost::MovePendingKeys(KeyQueue& queue) {
  while (!pending_.empty()) {
    queue.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
}

void RealTimeHost::SleepUntil(Ticks t) {
  spinning_.Waited();
  for (;;) {
    WaitWhilePaused();
    const Ticks now = Peek();
    if (!Look(now)) return;
    if (now >= t) {
      line_.WokeAt(t);
      return;
    }
    Advance(now, t);
  }
}

void RealTimeHost::PollKeys(KeyQueue& queue) {
  PumpEvents(queue);
  GoingOn();
  // A spinning demo waits for a key until the next retrace.
  if (spinning_.AfterPoll(KeysPending())) {
    WaitForKey(queue, NextRetraceStart(Peek()));
    return;
  }
  MovePendingKeys(queue);
}

void RealTimeHost::WaitForKey(KeyQueue& queue, Ticks deadline) {
  spinning_.Waited();
  for (;;) {
    WaitWhilePaused();
    PumpEvents(queue);
    const Ticks now = Peek();
    const bool going_on = Look(now);
    if (KeysPending()) {
      MovePendingKeys(queue);
      return;
    }
    if (!going_on || now >= deadline) return;
    Advance(now, deadline);
  }
}

bool RealTimeHost::WaitForAnyKey(KeyQueue& queue) {
  PollKeys(queue);
  while (queue.empty()) {
    if (StopCode() >= 0) return false;
    WaitForKey(queue, kForever);
  }
  queue.pop_front();
  any_key_answered_ = true;
  return true;
}

}  // namespace pc
