#pragma once
// The demo's pictures, each drawn at 320x200.
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"
#include "tools/pictures/quantize.h"
#include "tools/pictures/texts.h"

namespace art {

// Where the lines that tests check were drawn, one `kind number text box`
// entry each.
struct LayoutEntry {
  std::string kind;
  int number;
  std::string text;
  PixelBox box;
};
using Layout = std::vector<LayoutEntry>;

// Keys 1 to 6 with the names of the output devices, and the prompt.
RgbPicture DrawDeviceScreen(const Texts& texts, Layout& layout);
// The group presents.
RgbPicture DrawPresents(const Texts& texts);
// A winter night with a lit tree under the title.
RgbPicture DrawTitle(const Texts& texts);
// The menu with entry `highlighted` (1 to 4) lit up.
RgbPicture DrawMenu(const Texts& texts, int highlighted, Layout& layout);

enum class Credit { Idea, Music, Code, Art };
RgbPicture DrawCredit(const Texts& texts, Credit credit);

}  // namespace art
