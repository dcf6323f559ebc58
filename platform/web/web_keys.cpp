// SPDX-License-Identifier: MIT
// The page's key names as key texts, with the keypad as a cursor block.
#include "platform/web/web_keys.h"

#include <array>

#include "platform/keyboard.h"
#include "platform/text_font.h"

namespace pc {
namespace {

struct NamedKey {
  std::string_view name;
  char scan;  // 0: not an extended key
  char text;
};

// Numpad keys arrive with these names when Num Lock is off, so the keypad is
// the second cursor block it is on the PC and in the window.
constexpr std::array<NamedKey, 16> kNamedKeys = {{
    {"Enter", 0, '\r'},
    {"Escape", 0, '\x1b'},
    {"Backspace", 0, '\b'},
    {"Tab", 0, '\t'},
    {"ArrowUp", scan::kUp, 0},
    {"ArrowDown", scan::kDown, 0},
    {"ArrowLeft", scan::kLeft, 0},
    {"ArrowRight", scan::kRight, 0},
    {"Home", scan::kHome, 0},
    {"End", scan::kEnd, 0},
    {"PageUp", scan::kPageUp, 0},
    {"PageDown", scan::kPageDown, 0},
    {"Insert", scan::kInsert, 0},
    {"Delete", scan::kDelete, 0},
    {"F11", scan::kF11, 0},
    {"F12", scan::kF12, 0},
}};

// F1 to F10 have consecutive scan codes.
std::string FunctionKey(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return {};
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return {};
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 10 || (key.size() == 3 && key[1] == '0')) return {};
  return ExtendedKey(static_cast<char>(scan::kF1 + n - 1));
}

// The one character `key` holds, or U+FFFD when it holds more or is broken.
char32_t SingleCodePoint(std::string_view key) {
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  const unsigned char lead = p[0];
  const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || key.size() != static_cast<std::size_t>(extra + 1)) return 0xFFFD;
  char32_t c = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | static_cast<char32_t>(p[i] & 0x3F);
  }
  return c;
}

std::string CharacterKey(std::string_view key) {
  const char32_t c = SingleCodePoint(key);
  const std::uint8_t character = c >= 0x20 && c < 0x7F ? static_cast<std::uint8_t>(c) : CodePage437FromUnicode(c);
  return character == 0 ? std::string{} : std::string(1, static_cast<char>(character));
}

}  // namespace

std::string KeyTextFromWebKey(std::string_view key, int modifiers) {
  if (key.empty() || IsWebFullscreenToggle(key, modifiers)) return {};
  for (const NamedKey& k : kNamedKeys)
    if (k.name == key) return k.scan ? ExtendedKey(k.scan) : std::string(1, k.text);
  if (std::string function_key = FunctionKey(key); !function_key.empty()) return function_key;
  // With Ctrl or Meta a character key is a shortcut, which types nothing in
  // the window either.
  if (modifiers & (web_modifier::kControl | web_modifier::kMeta)) return {};
  return CharacterKey(key);
}

bool IsWebFullscreenToggle(std::string_view key, int modifiers) {
  return key == "Enter" && (modifiers & web_modifier::kAlt);
}

}  // namespace pc
