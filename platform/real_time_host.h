// SPDX-License-Identifier: MIT
#pragma once
// The waits of a host on real time (the window, the page): one loop for all
// of them, which shows each retrace start as it passes, moves the keys that
// have come, lets the demo's sleeps run on a fixed grid of retraces and ends
// the run once when the host reports a stop. A host supplies its clock and
// the hooks below; everything else about waiting is here.
#include <cstdint>
#include <deque>
#include <string>

#include "platform/host.h"
#include "platform/time_line.h"

namespace pc {

// The start of the retrace after the one under way at t.
constexpr Ticks NextRetraceStart(Ticks t) { return (RetraceIndex(t) + 1) * kTicksPerRetrace; }

class RealTimeHost : public Host {
 public:
  Ticks Now() final { return line_.Now(RawTime()); }
  // A host on a virtual clock may let time jump in a sleep after a stop.
  void SleepUntil(Ticks t) override;
  void PollKeys(KeyQueue& queue) final;
  void WaitForKey(KeyQueue& queue, Ticks deadline) final;
  bool WaitForAnyKey(KeyQueue& queue) final;

 protected:
  // The host's clock in ticks from its start, and a sleep until it reads at
  // least `raw`. Every wait ends in this sleep, at the latest at the next
  // retrace start, so a host that must hand control back once a frame can
  // do it here.
  virtual Ticks RawTime() = 0;
  virtual void SleepUntilRaw(Ticks raw) = 0;
  // Takes the host's events (keys go to Arrived); `queue` is what the demo
  // has been given and not read yet.
  virtual void PumpEvents(const KeyQueue& queue) = 0;
  // Shows the screen at the start of retrace `retrace`, once each.
  virtual void Present(std::int64_t retrace) = 0;
  // The exit code the run is to end with, or -1 while it goes on.
  virtual int StopCode() = 0;
  // Holds the demo, with its clock standing still, while the host is paused.
  virtual void WaitWhilePaused() {}

  void Arrived(std::string key) { pending_.push_back(std::move(key)); }
  bool KeysPending() const { return !pending_.empty(); }
  std::size_t PendingKeys() const { return pending_.size(); }
  void DropPendingKeys() { pending_.clear(); }
  // The time for the host's own use; the demo's readings are left alone.
  Ticks Peek() { return line_.Peek(RawTime()); }
  // Lets time run to the next retrace start without showing it.
  void SleepToNextRetrace() { SleepUntilRaw(line_.RawAt(NextRetraceStart(Peek()))); }
  // True once WaitForAnyKey has had its key.
  bool AnyKeyAnswered() const { return any_key_answered_; }

 private:
  // Ends the run if the host reports a stop; false once it has been ended.
  bool GoingOn();
  // One look in every wait: shows the retrace start that has passed, then
  // as GoingOn.
  bool Look(Ticks now);
  // Advances to the next retrace start, or to `deadline` if that is sooner.
  void Advance(Ticks now, Ticks deadline);
  void MovePendingKeys(KeyQueue& queue);

  TimeLine line_;
  std::deque<std::string> pending_;  // keys from the host not yet polled
  std::int64_t shown_retrace_ = -1;
  SpinningPolls spinning_;
  bool stop_thrown_ = false;
  bool any_key_answered_ = false;
};

}  // namespace pc
