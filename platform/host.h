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
//   throwing again, so the exit handlers and the fatal report can run.
// - Showing the screen: a host converts it through the DAC at each retrace
//   start that a wait passes (platform/capture.h).
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace pc {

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
};

}  // namespace pc
