// SPDX-License-Identifier: MIT
#pragma once
// The keyboard as the demo sees it: a queue of keys, each as text. A plain key
// is one character; an extended key is character 0 followed by its scan code.
#include <deque>
#include <string>
#include <string_view>

namespace pc {

namespace scan {
constexpr char kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr char kHome = 71, kEnd = 79, kPageUp = 73, kPageDown = 81;
constexpr char kInsert = 82, kDelete = 83;
constexpr char kF1 = 59;  // F1..F10 are 59..68
constexpr char kF11 = static_cast<char>(133), kF12 = static_cast<char>(134);
}  // namespace scan

inline std::string ExtendedKey(char scan_code) { return std::string{'\0', scan_code}; }

// A key from its name in a key script or a test: one character, or Enter,
// Esc, Space, Tab, Backspace, Up, Down, Left, Right, Home, End, PageUp,
// PageDown, Insert, Delete, F1..F12. Empty when the name is unknown.
std::string KeyFromName(std::string_view name);

using KeyQueue = std::deque<std::string>;

// Reads the next waiting key and never waits; "" when none is waiting.
std::string ReadKey();
// Reads until a key comes, as the demo's key loops do; the empty reads let
// the host wait instead of spinning.
std::string PollUntilKey();
// Pauses for whole seconds; a key that arrives meanwhile ends the pause early
// and stays queued. Keys already waiting do not end it.
void PauseSeconds(int seconds);

}  // namespace pc
