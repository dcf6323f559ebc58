// SPDX-License-Identifier: MIT
#pragma once
// Window keys as the demo's key texts: one character, or character 0 and the
// scan code for the cursor block and the function keys.
#include <SDL.h>

#include <string>
#include <vector>

namespace pc {

// The key text for a key press that gives no text input of its own (Enter,
// Esc, Backspace, Tab, cursor and function keys); "" for every other key,
// whose characters come through TextInputKeys.
std::string KeyFromKeyDown(SDL_Keycode key, Uint16 modifiers);

// One key per character of typed UTF-8 text, in code page 437; characters
// that it lacks are dropped.
std::vector<std::string> TextInputKeys(const char* utf8);

// Alt+Enter toggles fullscreen instead of reaching the demo.
bool IsFullscreenToggle(SDL_Keycode key, Uint16 modifiers);
// Whether a key press dismisses the screen kept after the program's end:
// every key but the modifiers and locks alone, and the fullscreen toggle.
bool AnswersExitScreen(SDL_Keycode key, Uint16 modifiers);
// Ctrl+C in the window interrupts the program as it does in a terminal.
bool IsInterrupt(SDL_Keycode key, Uint16 modifiers);

}  // namespace pc
