// SPDX-License-Identifier: MIT
// The title: the menu music starts and two pictures come and go in white.
#include "platform/keyboard.h"
#include "scenes/scenes.h"
#include "sound/music.h"
#include "video/palette.h"
#include "video/pictures.h"

namespace {

// Faded in from white, held two seconds (less when a key comes), faded out
// to white. A key that ends the hold stays queued for the menu.
void ShowTitlePicture(std::string_view picture, std::string_view palette) {
  ShowPicture(picture, palette, 2);
  FadePalette(3);
  pc::PauseSeconds(2);
  FadePalette(4);
}

}  // namespace

void PresentSequence() {
  PlayModule("Mainmenu.gdm", 1);
  ShowTitlePicture("Present2.bsv", "present2.pal");
  ShowTitlePicture("glim.bsv", "glim.pal");
}
