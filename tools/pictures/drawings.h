// SPDX-License-Identifier: MIT
#pragma once
// The demo's pictures, each drawn at 320x200 and composed for itself.
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"
#include "tools/pictures/texts.h"

namespace art {

// Keys 1 to 6 with the names of the output devices, and the prompt.
Drawing DrawDeviceScreen(const Texts& texts);
// The group presents.
Drawing DrawPresents(const Texts& texts);
// A winter night with a lit tree under the title.
Drawing DrawTitle(const Texts& texts);
// The menu's entries: one a carol of the list, then the exit.
std::vector<std::string> MenuEntries(const Texts& texts);
// The menu with entry `highlighted` (counted from 1) lit up.
Drawing DrawMenu(const Texts& texts, const std::vector<std::string>& entries, int highlighted);

enum class Credit { Idea, Music, Code, Art };
Drawing DrawCredit(const Texts& texts, Credit credit);

}  // namespace art
