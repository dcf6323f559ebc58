// SPDX-License-Identifier: MIT
#pragma once
// The real host: the retrace clock on real time, a window that shows the
// screen at every retrace start, keys from the window and sound through SDL.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/real_clock.h"
#include "platform/real_time_host.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"

namespace pc {

// The demo's name as its title picture shows it; window lists and task bars
// show it too.
inline constexpr char kWindowTitle[] = "Christmas Carols";
// The title while the window keeps the screen a program ended on.
inline const std::string kKeptScreenTitle = std::string(kWindowTitle) + " - press a key to close";

class SdlHost : public RealTimeHost {
 public:
  // Null, with the reason in `error`, when no window can be opened.
  static std::unique_ptr<SdlHost> Create(std::string& error, const WindowOptions& options = {});
  ~SdlHost() override;

  AudioOutput& Audio() override { return audio_; }
  SdlDisplay& Display() { return *display_; }

  // After the program has ended: the window keeps the text screen it ended
  // on, as a DOS prompt would have kept its last words, until a key, a click,
  // the window's close or a stop signal. Returns the program's exit code.
  // A program that ended in the graphics mode with `unshown` lines printed
  // (PrintedLines) gets a text screen with those lines instead, as the
  // console shows them once a program has returned. Nothing is kept when the
  // program was stopped, when the fatal report has already had its key, or
  // when it ended in the graphics mode with nothing unshown. A window lost at
  // any time makes the exit code 1.
  int KeepExitScreen(int exit_code, const std::vector<std::string>& unshown);

  // SIGINT and SIGTERM end the program at its next wait, with 130 and 143.
  static void CatchStopSignals();
  // Called on waking at each retrace start that is shown, with its index,
  // before its picture is made.
  std::function<void(std::int64_t retrace)> on_retrace;
  // Called once a retrace's picture is on screen; a retrace whose screen and
  // window did not change puts none there.
  std::function<void()> on_picture;
  // For a test that must not depend on how fast the machine runs: a clock in
  // place of real time, its reading in ticks and a sleep until it reads at
  // least `raw`. Both are set or neither.
  std::function<Ticks()> raw_time;
  std::function<void(Ticks raw)> sleep_until_raw;

 private:
  explicit SdlHost(std::unique_ptr<SdlDisplay> display);
  Ticks RawTime() override { return raw_time ? raw_time() : clock_.Raw(); }
  void SleepUntilRaw(Ticks raw) override { sleep_until_raw ? sleep_until_raw(raw) : clock_.SleepUntil(raw); }
  void PumpEvents(const KeyQueue&) override { PumpEvents(); }
  void Present(std::int64_t retrace) override;
  int StopCode() override;
  void PumpEvents();
  void ShowOrHidePointer();
  void EndIfDisplayLost();
  void EndIfSoundFailed();
  void ShowOnAConsole(const std::vector<std::string>& lines);
  void RequestStop(int exit_code);
  bool Stopping() const { return stop_code_ >= 0; }

  RealClock clock_;
  std::unique_ptr<SdlDisplay> display_;
  SdlAudio audio_;
  ScreenState screen_;  // what the screen is made of, read at each showing
  int stop_code_ = -1;
  Uint64 last_motion_ms_ = 0;  // SDL's ticks; the start counts as motion
  bool pointer_shown_ = true;
  bool answered_ = false;      // a key or a click since the flag was last cleared
  bool display_lost_ = false;  // an X request failed: the window is gone
  bool sound_failed_ = false;  // a pull threw on the audio thread
};

}  // namespace pc
