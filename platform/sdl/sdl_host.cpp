#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <thread>

#include "platform/capture.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/vga.h"

namespace pc {
namespace {

volatile std::sig_atomic_t g_signal_exit_code = -1;

void OnStopSignal(int signal) { g_signal_exit_code = 128 + signal; }

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

Ticks NextRetraceStart(Ticks t) { return (RetraceIndex(t) + 1) * kTicksPerRetrace; }

}  // namespace

RealClock::RealClock() : origin_(std::chrono::steady_clock::now()) {}

Ticks RealClock::Raw() const {
  const std::int64_t ns = (std::chrono::steady_clock::now() - origin_).count();
  // ticks = ns * 70086000 / 1e9, split so it cannot overflow.
  constexpr std::int64_t kTicksPerMilli = kTicksPerSecond / 1000;
  return ns / 1'000'000 * kTicksPerMilli + ns % 1'000'000 * kTicksPerMilli / 1'000'000;
}

Ticks RealClock::Peek() { return line_.Peek(Raw()); }

Ticks RealClock::Now() { return line_.Now(Raw()); }

void RealClock::WokeAt(Ticks deadline) { line_.WokeAt(deadline); }

void RealClock::SleepUntil(Ticks t) {
  const Ticks real = line_.RawAt(t);
  // Round up so that the clock reads at least t on waking.
  const std::int64_t ns = real / kTicksPerSecond * kNanosPerSecond +
                          (real % kTicksPerSecond * kNanosPerSecond + kTicksPerSecond - 1) /
                              kTicksPerSecond;
  std::this_thread::sleep_until(origin_ + std::chrono::nanoseconds(ns));
}

std::unique_ptr<SdlHost> SdlHost::Create(std::string& error, const WindowOptions& options) {
  // The program handles its own signals; SDL would turn them into a quit
  // event that looks like a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  EndAtOnceOnDisplayLoss(true);
  std::unique_ptr<SdlDisplay> display = SdlDisplay::Open(kWindowTitle, error, options);
  EndAtOnceOnDisplayLoss(false);
  if (!display) return nullptr;
  return std::unique_ptr<SdlHost>(new SdlHost(std::move(display)));
}

SdlHost::SdlHost(std::unique_ptr<SdlDisplay> display)
    : display_(std::move(display)), last_motion_ms_(SDL_GetTicks64()) {}

SdlHost::~SdlHost() {
  audio_.Close();
  EndAtOnceOnDisplayLoss(true);
  display_.reset();
  SDL_Quit();
  EndAtOnceOnDisplayLoss(false);
}

void SdlHost::CatchStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

void SdlHost::RequestStop(int exit_code) {
  if (!Stopping()) stop_code_ = exit_code;
}

// The first stop request unwinds the demo to RunProgram; after that every
// wait returns at once so that the exit handlers can run.
void SdlHost::ThrowIfStopped() {
  if (g_signal_exit_code >= 0) RequestStop(g_signal_exit_code);
  if (!Stopping() || stop_thrown_) return;
  stop_thrown_ = true;
  throw ProgramEnd{stop_code_};
}

void SdlHost::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        RequestStop(0);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestStop(0);
        else display_->Invalidate();
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        display_->Invalidate();
        break;
      case SDL_MOUSEMOTION:
        last_motion_ms_ = SDL_GetTicks64();
        break;
      case SDL_MOUSEBUTTONDOWN:
        answered_ = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        const Uint16 mod = e.key.keysym.mod;
        if (!e.key.repeat && AnswersExitScreen(key, mod)) answered_ = true;
        if (IsFullscreenToggle(key, mod)) {
          if (!e.key.repeat) display_->ToggleFullscreen();
        } else if (IsInterrupt(key, mod)) {
          RequestStop(128 + SIGINT);
        } else if (std::string text = KeyFromKeyDown(key, mod); !text.empty()) {
          pending_.push_back(std::move(text));
        }
        break;
      }
      case SDL_TEXTINPUT:
        for (std::string& text : TextInputKeys(e.text.text)) pending_.push_back(std::move(text));
        break;
      default:
        break;
    }
  }
  ShowOrHidePointer();
  EndIfDisplayLost();
  EndIfSoundFailed();
}

void SdlHost::EndIfSoundFailed() {
  if (sound_failed_) return;
  const std::optional<std::string> failure = audio_.Failure();
  if (!failure) return;
  sound_failed_ = true;
  std::cerr << "xmasdemo: the sound stopped (" << *failure << ")\n";
  RequestStop(1);
}

// Checked after SDL has flushed its requests, which is when the X server's
// answers to them arrive.
void SdlHost::EndIfDisplayLost() {
  if (display_lost_) return;
  const std::string error = DisplayError();
  if (error.empty()) return;
  display_lost_ = true;
  ReportDisplayLoss();
  RequestStop(1);
}

void SdlHost::ShowOrHidePointer() {
  const bool show = PointerShows(display_->Fullscreen(), SDL_GetTicks64() - last_motion_ms_);
  if (show == pointer_shown_) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  pointer_shown_ = show;
}

void SdlHost::MovePendingKeys(KeyQueue& queue) {
  while (!pending_.empty()) {
    queue.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
}

void SdlHost::ShowPassedRetrace(Ticks now) {
  const std::int64_t retrace = RetraceIndex(now);
  if (retrace <= shown_retrace_) return;
  shown_retrace_ = retrace;
  if (on_retrace) on_retrace(retrace);
  PumpEvents();
  ReadScreenState(screen_);
  if (display_->Show(screen_) && on_picture) on_picture();
}

void SdlHost::SleepUntil(Ticks t) {
  spinning_.Waited();
  for (;;) {
    const Ticks now = clock_.Peek();
    ShowPassedRetrace(now);
    ThrowIfStopped();
    if (Stopping()) return;
    if (now >= t) {
      clock_.WokeAt(t);
      return;
    }
    clock_.SleepUntil(std::min(t, NextRetraceStart(now)));
  }
}

void SdlHost::PollKeys(KeyQueue& queue) {
  PumpEvents();
  ThrowIfStopped();
  // A spinning demo waits for a key until the next retrace.
  if (spinning_.AfterPoll(!pending_.empty())) {
    WaitForKey(queue, NextRetraceStart(clock_.Peek()));
    return;
  }
  MovePendingKeys(queue);
}

void SdlHost::WaitForKey(KeyQueue& queue, Ticks deadline) {
  spinning_.Waited();
  for (;;) {
    PumpEvents();
    const Ticks now = clock_.Peek();
    ShowPassedRetrace(now);
    ThrowIfStopped();
    if (!pending_.empty()) {
      MovePendingKeys(queue);
      return;
    }
    if (now >= deadline || Stopping()) return;
    clock_.SleepUntil(std::min(deadline, NextRetraceStart(now)));
  }
}

bool SdlHost::WaitForAnyKey(KeyQueue& queue) {
  PollKeys(queue);
  while (queue.empty()) {
    if (Stopping()) return false;
    WaitForKey(queue, kForever);
  }
  queue.pop_front();
  report_answered_ = true;
  return true;
}

// The console's own text screen, with the lines as the program printed
// them; they have been on the terminal already.
void SdlHost::ShowOnAConsole(const std::vector<std::string>& lines) {
  Machine& m = TheMachine();
  std::ostream* const out = m.out;
  std::ostream* const err = m.err;
  std::ostream nowhere(nullptr);
  m.out = m.err = &nowhere;
  SetVideoMode(VideoMode::Text);
  for (const std::string& line : lines) PrintLine(line);
  m.out = out;
  m.err = err;
}

int SdlHost::KeepExitScreen(int exit_code, const std::vector<std::string>& unshown) {
  if (g_signal_exit_code >= 0) RequestStop(g_signal_exit_code);
  if (display_lost_) return 1;
  if (Stopping()) return exit_code;
  if (CurrentVideoMode() == VideoMode::Graphics && !unshown.empty()) ShowOnAConsole(unshown);
  else if (report_answered_ || CurrentVideoMode() != VideoMode::Text) return exit_code;
  // The program ended right after its last palette step, before a retrace
  // could show it; and what was typed before the end is no answer.
  ReadScreenState(screen_);
  PumpEvents();
  pending_.clear();
  answered_ = false;
  display_->SetTitle(kKeptScreenTitle);
  // A look at the window at each retrace, as while the demo waits for a key.
  // Not SDL's blocking wait: under load its wake-up event could reach the X
  // server after the window was gone, and Xlib ended the program on the error.
  for (;;) {
    display_->Show(screen_);  // redraws only after an expose, a resize or a toggle
    if (display_lost_) return 1;
    if (answered_ || Stopping() || g_signal_exit_code >= 0) return exit_code;
    clock_.SleepUntil(NextRetraceStart(clock_.Peek()));
    PumpEvents();
  }
}

}  // namespace pc
