/*
 * Asks the X server itself for a window's size, and gives back the caller's assumed size wherever
 * that cannot be had.
 */
#include "platform/sdl/shown_size.h"

#include <SDL_syswm.h>

namespace pc {

SDL_Point ShownWindowSize(SDL_Window* window, SDL_Point assumed) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks the version filled in here and fails without it, so this comes
  // first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return assumed;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height,
                    &border, &depth))
    return assumed;
  return {static_cast<int>(width), static_cast<int>(height)};
#else
  (void)window;
  return assumed;
#endif
}

}  // namespace pc
