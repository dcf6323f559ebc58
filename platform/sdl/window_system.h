#pragma once
// What is asked of the window system itself, where SDL's answer is not the
// one that matters.
#include <SDL.h>

namespace pc {

// The window's size in pixels as the window system has it now, or `assumed`
// where it cannot be asked. SDL takes a fullscreen request as done at once:
// with no window manager to carry it out, an X11 window keeps its size while
// SDL reports the screen's.
SDL_Point ShownWindowSize(SDL_Window* window, SDL_Point assumed);

}  // namespace pc
