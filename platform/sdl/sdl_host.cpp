// SPDX-License-Identifier: MIT
// The window's host: SDL's events, keys and stops, showing, the exit screen.
#include "platform/sdl/sdl_host.h"

#include <csignal>
#include <iostream>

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

}  // namespace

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

int SdlHost::StopCode() {
  if (g_signal_exit_code >= 0) RequestStop(g_signal_exit_code);
  return stop_code_;
}

void SdlHost::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: RequestStop(0); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestStop(0);
        else display_->Invalidate();
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: display_->Invalidate(); break;
      case SDL_MOUSEMOTION: last_motion_ms_ = SDL_GetTicks64(); break;
      case SDL_MOUSEBUTTONDOWN: answered_ = true; break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        const Uint16 mod = e.key.keysym.mod;
        if (!e.key.repeat && AnswersExitScreen(key, mod)) answered_ = true;
        if (IsFullscreenToggle(key, mod)) {
          if (!e.key.repeat) display_->ToggleFullscreen();
        } else if (IsInterrupt(key, mod)) {
          RequestStop(128 + SIGINT);
        } else if (std::string text = KeyFromKeyDown(key, mod); !text.empty()) {
          Arrived(std::move(text));
        }
        break;
      }
      case SDL_TEXTINPUT:
        for (std::string& text : TextInputKeys(e.text.text)) Arrived(std::move(text));
        break;
      default: break;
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

void SdlHost::Present(std::int64_t retrace) {
  if (on_retrace) on_retrace(retrace);
  PumpEvents();
  ReadScreenState(screen_);
  if (display_->Show(screen_) && on_picture) on_picture();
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
  else if (AnyKeyAnswered() || CurrentVideoMode() != VideoMode::Text) return exit_code;
  // The program ended right after its last palette step, before a retrace
  // could show it; and what was typed before the end is no answer.
  ReadScreenState(screen_);
  PumpEvents();
  DropPendingKeys();
  answered_ = false;
  display_->SetTitle(kKeptScreenTitle);
  // A look at the window at each retrace, as while the demo waits for a key.
  // Not SDL's blocking wait: under load its wake-up event could reach the X
  // server after the window was gone, and Xlib ended the program on the error.
  for (;;) {
    display_->Show(screen_);  // redraws only after an expose, a resize or a toggle
    if (display_lost_) return 1;
    if (answered_ || Stopping() || g_signal_exit_code >= 0) return exit_code;
    SleepToNextRetrace();
    PumpEvents();
  }
}

}  // namespace pc
