// SPDX-License-Identifier: MIT
#pragma once
// Page keys as the demo's key texts, as the window host maps its keys: one
// character in code page 437, or character 0 and the scan code for Enter's
// neighbours, the cursor block and the function keys.
#include <string>
#include <string_view>

namespace pc {

// KeyboardEvent modifier bits, as the page passes them.
namespace web_modifier {
constexpr int kShift = 1, kControl = 2, kAlt = 4, kMeta = 8;
}

// The key text for a key press, from the event's `key` value; "" for keys
// the demo never sees (modifiers alone, dead keys, shortcuts with Ctrl or
// Meta, characters code page 437 lacks).
std::string KeyTextFromWebKey(std::string_view key, int modifiers);

// Alt+Enter toggles fullscreen instead of reaching the demo.
bool IsWebFullscreenToggle(std::string_view key, int modifiers);

}  // namespace pc
