// SPDX-License-Identifier: MIT
// The X server asked for a window's real size and for direct rendering.
#include "platform/sdl/window_system.h"

#include <SDL_syswm.h>

namespace pc {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Asks the X server directly about an SDL window, through SDL's own connection. Both public
// functions get the display from X11Display, and its nullptr, for another driver or a failed
// query, sends them to their fallback answers.
Display* X11Display(SDL_Window* window, ::Window* x_window) {
  SDL_SysWMinfo info;
  // SDL checks this version before filling the structure, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (x_window) *x_window = info.info.x11.window;
  return info.info.x11.display;
}
#endif

}  // namespace

SDL_Point ShownWindowSize(SDL_Window* window, SDL_Point assumed) {
#if defined(SDL_VIDEO_DRIVER_X11)
  ::Window x_window = 0;
  Display* display = X11Display(window, &x_window);
  if (!display) return assumed;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // The size comes from the server itself, not from SDL's record of it.
  if (!XGetGeometry(display, x_window, &root, &x, &y, &width, &height, &border, &depth)) return assumed;
  return {static_cast<int>(width), static_cast<int>(height)};
#else
  (void)window;
  return assumed;
#endif
}

bool MayRenderOnGpu(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = X11Display(window, nullptr);
  if (!display) return true;
  int opcode = 0, event = 0, error = 0;
  // Either extension is enough.
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
         XQueryExtension(display, "DRI2", &opcode, &event, &error);
#else
  (void)window;
  return true;
#endif
}

}  // namespace pc
