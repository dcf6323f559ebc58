#include "platform/sdl/display_loss.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "platform/sdl/sdl_audio.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace pc {
namespace {

char g_error[160] = {};
std::atomic<bool> g_reported{false};
std::atomic<bool> g_end_at_once{false};

// The program's printed lines first, then ours, then the end.
[[noreturn]] void EndNow(const char* line) {
  SdlAudio::StopOpenDevice();
  std::cout.flush();
  if (line) std::cerr << line;
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A failed request: noted, for the host to end the program at its next look
// at the window. Xlib forbids requests here; describing the error is local.
int OnXError(Display* display, XErrorEvent* event) {
  if (g_error[0] == 0) XGetErrorText(display, event->error_code, g_error, sizeof g_error);
  if (g_error[0] == 0) std::snprintf(g_error, sizeof g_error, "X error %d", event->error_code);
  if (g_end_at_once) {
    ReportDisplayLoss();
    EndNow(nullptr);
  }
  return 0;
}

// The connection is gone and Xlib cannot carry on: the audio thread is
// stopped, what the program printed is flushed, and it ends here.
int OnXConnectionLost(Display*) { EndNow("xmasdemo: lost the connection to the display\n"); }

}  // namespace

void CatchDisplayLoss() {
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
}

std::string DisplayError() { return g_error; }
#else
void CatchDisplayLoss() {}
std::string DisplayError() { return {}; }
#endif

void ReportDisplayLoss() {
  if (g_reported.exchange(true)) return;
  std::cerr << "xmasdemo: the window was lost (" << DisplayError() << ")\n";
}

void EndAtOnceOnDisplayLoss(bool at_once) { g_end_at_once = at_once; }

}  // namespace pc
