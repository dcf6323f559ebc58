// SPDX-License-Identifier: MIT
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

// False when the window's X server offers no direct rendering (neither DRI3
// nor DRI2), as a virtual or a remote server does: OpenGL there can only
// rasterise in software. True where it cannot be asked (not X11), so that an
// OpenGL renderer is tried and looked at.
bool MayRenderOnGpu(SDL_Window* window);

}  // namespace pc
