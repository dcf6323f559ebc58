// SPDX-License-Identifier: MIT
#pragma once
// The browser host: the retrace clock on the page's clock, the screen drawn
// on the page's canvas at every retrace start, keys from the page. The
// demo's waits sleep through emscripten's asyncify, so the page's events run
// while the demo waits and the demo's code stays as it is.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/real_time_host.h"

namespace pc {

// The page's clock (performance.now()) in ticks from the page's start, laid
// out on the demo's time line as the window's is (platform/time_line.h: a
// fixed grid; a tab in the background is a stall, cut out on return).
class PageClock {
 public:
  PageClock();
  Ticks Raw() const;
  // Sleeps on the page's timers until Raw() reads at least `raw`.
  void SleepUntil(Ticks raw);
  // While the page is paused the demo waits and its clock stands still, for
  // whoever reads it: the pause is taken out of the clock whole, however
  // long or short.
  void WaitWhilePaused();

 private:
  double origin_ms_;
  double paused_at_ms_ = -1;  // the page's time when the pause began; -1: running
};

// The music plays in the page's AudioWorklet, which the web engine drives
// itself; nothing pulls frames through the host, so this output never opens.
class NoPulledAudio : public AudioOutput {
 public:
  bool Open(const AudioFormat&, AudioPull) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  std::uint64_t FramesPlayed() const override { return 0; }
};

// The canvas's pixels, RGBA as the canvas takes them, turned straight from
// the screen's palette indices and redrawn only in the rows that changed.
class CanvasPixels {
 public:
  struct Rows {
    int first = 0;
    int end = 0;  // one past the last; equal to first when nothing changed
  };

  CanvasPixels();
  // Reads the machine's screen and redraws what changed since the last call.
  Rows Update();
  const std::uint8_t* Data() const { return rgba_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  Rows ChangedGraphicsRows() const;
  void DrawGraphics(Rows rows);
  void DrawText();

  ScreenState screen_, shown_;
  bool any_shown_ = false;
  int width_ = 0;
  int height_ = 0;
  RgbFrame text_;
  std::vector<std::uint8_t> rgba_;  // sized once for the largest screen, so its address stays
};

// In a page a key can always still come, and nothing stops the run.
class WebHost : public RealTimeHost {
 public:
  AudioOutput& Audio() override { return no_audio_; }

  // At program end: the screen as the program left it stays on the canvas.
  void ShowFinalScreen();
  // The clock as the demo would read it now, for a tool watching the page.
  Ticks PeekClock() { return Peek(); }

 private:
  Ticks RawTime() override { return clock_.Raw(); }
  void SleepUntilRaw(Ticks raw) override { clock_.SleepUntil(raw); }
  void PumpEvents(const KeyQueue& queue) override;
  void Present(std::int64_t) override { Show(); }
  int StopCode() override { return -1; }
  void WaitWhilePaused() override { clock_.WaitWhilePaused(); }
  void Show();

  PageClock clock_;
  NoPulledAudio no_audio_;
  CanvasPixels canvas_;
};

}  // namespace pc
