// SPDX-License-Identifier: MIT
// SDL's keys and typed text as key texts, with the keypad as a cursor block.
#include "platform/sdl/sdl_keys.h"

#include "platform/keyboard.h"
#include "platform/text_font.h"

namespace pc {
namespace {

// Turns SDL key presses and typed text into the key texts that the host's event loop queues. Keys
// without text of their own are looked up in fixed tables or computed from their key code, while
// typed UTF-8 is decoded one character at a time and mapped to code page 437. An empty string
// means that a press gives no key here. Three predicates sort out the presses that the window or
// the host acts on itself.
struct KeyText {
  SDL_Keycode key;
  std::string text;
};

const std::vector<KeyText>& SpecialKeys() {
  static const std::vector<KeyText> keys = {
      {SDLK_RETURN, "\r"},
      {SDLK_KP_ENTER, "\r"},
      {SDLK_ESCAPE, "\x1b"},
      {SDLK_BACKSPACE, "\b"},
      {SDLK_TAB, "\t"},
      {SDLK_UP, ExtendedKey(scan::kUp)},
      {SDLK_DOWN, ExtendedKey(scan::kDown)},
      {SDLK_LEFT, ExtendedKey(scan::kLeft)},
      {SDLK_RIGHT, ExtendedKey(scan::kRight)},
      {SDLK_HOME, ExtendedKey(scan::kHome)},
      {SDLK_END, ExtendedKey(scan::kEnd)},
      {SDLK_PAGEUP, ExtendedKey(scan::kPageUp)},
      {SDLK_PAGEDOWN, ExtendedKey(scan::kPageDown)},
      {SDLK_INSERT, ExtendedKey(scan::kInsert)},
      {SDLK_DELETE, ExtendedKey(scan::kDelete)},
      {SDLK_F11, ExtendedKey(scan::kF11)},
      {SDLK_F12, ExtendedKey(scan::kF12)},
  };
  return keys;
}

// F1 to F10 have consecutive key codes and scan codes.
std::string FunctionKey(SDL_Keycode key) {
  // The range check keeps the offset within 0 to 9: F3 is two past F1, so it gives scan::kF1 + 2.
  // F11 and F12 fall outside it and come from SpecialKeys.
  if (key < SDLK_F1 || key > SDLK_F10) return {};
  return ExtendedKey(static_cast<char>(scan::kF1 + (key - SDLK_F1)));
}

// With Num Lock off the keypad is a second cursor block, as on the PC.
const std::vector<KeyText>& KeypadCursorKeys() {
  static const std::vector<KeyText> keys = {
      {SDLK_KP_8, ExtendedKey(scan::kUp)},     {SDLK_KP_2, ExtendedKey(scan::kDown)},
      {SDLK_KP_4, ExtendedKey(scan::kLeft)},   {SDLK_KP_6, ExtendedKey(scan::kRight)},
      {SDLK_KP_7, ExtendedKey(scan::kHome)},   {SDLK_KP_1, ExtendedKey(scan::kEnd)},
      {SDLK_KP_9, ExtendedKey(scan::kPageUp)}, {SDLK_KP_3, ExtendedKey(scan::kPageDown)},
      {SDLK_KP_0, ExtendedKey(scan::kInsert)}, {SDLK_KP_PERIOD, ExtendedKey(scan::kDelete)},
  };
  return keys;
}

std::string Find(const std::vector<KeyText>& table, SDL_Keycode key) {
  for (const KeyText& k : table)
    if (k.key == key) return k.text;
  return {};
}

// Decodes one UTF-8 character; U+FFFD for a broken sequence.
char32_t NextCodePoint(const unsigned char*& p) {
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  // The lead byte tells how many bytes follow, and the mask below keeps its payload bits. For E2
  // 82 AC, extra is 2 and the mask 0x0F, so c goes 0x2, 0x82, 0x20AC.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = static_cast<char32_t>(lead & (0x3F >> extra));
  for (int i = 0; i < extra; ++i) {
    // The string's closing zero fails this test too, so a cut-off sequence never reads past the
    // end. The offending byte is not consumed and is decoded next as a lead.
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | static_cast<char32_t>(*p++ & 0x3F);
  }
  return c;
}

}  // namespace

std::string KeyFromKeyDown(SDL_Keycode key, Uint16 modifiers) {
  if (IsFullscreenToggle(key, modifiers)) return {};
  // With Num Lock on, keypad digits match no table and return empty, leaving them to text input.
  if (!(modifiers & KMOD_NUM)) {
    std::string keypad = Find(KeypadCursorKeys(), key);
    if (!keypad.empty()) return keypad;
  }
  std::string function_key = FunctionKey(key);
  return function_key.empty() ? Find(SpecialKeys(), key) : function_key;
}

std::vector<std::string> TextInputKeys(const char* utf8) {
  std::vector<std::string> keys;
  for (auto p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    const char32_t c = NextCodePoint(p);
    // Printable ASCII maps to itself; a result of 0 means no equivalent and is dropped.
    const std::uint8_t character = c >= 0x20 && c < 0x7F ? static_cast<std::uint8_t>(c) : CodePage437FromUnicode(c);
    if (character != 0) keys.emplace_back(1, static_cast<char>(character));
  }
  return keys;
}

bool IsFullscreenToggle(SDL_Keycode key, Uint16 modifiers) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT);
}

bool AnswersExitScreen(SDL_Keycode key, Uint16 modifiers) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return false;
    // Alt+Enter lands here, because Enter is not a modifier.
    default: return !IsFullscreenToggle(key, modifiers);
  }
}

bool IsInterrupt(SDL_Keycode key, Uint16 modifiers) { return key == SDLK_c && (modifiers & KMOD_CTRL); }

}  // namespace pc
