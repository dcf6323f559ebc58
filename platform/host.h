// SPDX-License-Identifier: MIT
#pragma once
// What a host gives the PC: a clock, keys and a sound output. The headless
// host runs on virtual time; the window and web hosts on real time.
//
// The contract every host keeps:
// - Threads: the demo's thread makes every call here, and Audio()'s Open,
//   Close, IsOpen and FramesPlayed. Only the pull given to Open may run
//   elsewhere (the window's audio thread); a headless host runs it inside
//   the demo's own waits.
// - Waits: SleepUntil, PollKeys, WaitForKey and WaitForAnyKey are where the
//   run can be ended from outside. The window host throws ProgramEnd from one
//   of them (window closed, Ctrl+C); a headless host throws HostStop when the
//   demo waits for a key its script will never give. Now() never throws.
// - After the first such throw every wait returns at once, without
//   throwing again and without a key, so the exit handlers and the fatal
//   report can run (a virtual clock still jumps to the end of a sleep).
// - Showing the screen: a host converts it through the DAC at each retrace
//   start that a wait passes (platform/capture.h).
//
// A host on real time builds on RealTimeHost (platform/real_time_host.h),
// which keeps these waits for it; the host gives it a raw clock, a sleep
// until a raw time, its events, a way to show the screen and a stop.
// Every wait there advances at most to the next retrace start before it
// looks again. A host driven by a loop it does not own (a frontend that
// calls it once a frame) drives the demo so: it runs RunProgram on a thread
// of its own, and its SleepUntilRaw, when the raw time asked for reaches the
// end of the frame under way, hands the frame Present made to the
// frontend's call and blocks until the next call, which moves the raw clock
// on one retrace; a sleep within the frame moves the clock and returns at
// once. Only one of the two threads runs at a time, so the demo's calls stay
// on one thread. platform/libretro/ is such a host.
#include <string_view>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace pc {

// The one rule for a demo spinning on the keyboard. Its key loops read and
// never wait, so empty polls in a row with no wait between them mean it is
// spinning: from the third on, a host lets time pass instead (to the next
// retrace on real time, to the next scripted key on virtual time). Two in a
// row are not spinning: the song scene reads once after its effect frame and
// once after its lyric frame, and must not be held up there.
class SpinningPolls {
 public:
  // After a poll; true when the demo is spinning.
  bool AfterPoll(bool found_key) {
    empty_in_a_row_ = found_key ? 0 : empty_in_a_row_ + 1;
    return empty_in_a_row_ >= kSpinning;
  }
  void Waited() { empty_in_a_row_ = 0; }

 private:
  static constexpr int kSpinning = 3;
  int empty_in_a_row_ = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual Ticks Now() = 0;
  // Lets time pass until t (a real host sleeps, a virtual one jumps), showing
  // every retrace start that passes.
  virtual void SleepUntil(Ticks t) = 0;
  // Moves keys that have arrived by now into the queue.
  virtual void PollKeys(KeyQueue& queue) = 0;
  // Lets time pass until a new key arrives (moved into the queue) or the
  // deadline is reached; keys already queued do not count. With kForever and
  // no key ever to come, a host ends the run.
  virtual void WaitForKey(KeyQueue& queue, Ticks deadline) = 0;
  // For the fatal report's "Hit any key": waits for a key if one can still
  // come; false when none will (a script that has run out).
  virtual bool WaitForAnyKey(KeyQueue& queue) = 0;

  virtual AudioOutput& Audio() = 0;

  // The demo has opened `name` (as it asked for it) to read. The demo opens
  // each screen's picture as the screen comes, so a host can tell from this
  // which screen is up.
  virtual void Opened(std::string_view /*name*/) {}
};

}  // namespace pc
