// SPDX-License-Identifier: MIT
// The end of the show: four credit pictures, then the greeting on the text
// screen and a normal program end.
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "scenes/scenes.h"
#include "sound/music.h"
#include "video/palette.h"
#include "video/pictures.h"

namespace {

struct CreditPicture {
  const char* picture;
  const char* palette;
  std::int16_t fade_out;
};

// The first picture shares the second one's palette; the last goes to black
// for the text screen.
constexpr CreditPicture kCreditPictures[] = {
    {"idea.bsv", "music.pal", 4},
    {"music.bsv", "music.pal", 4},
    {"code.bsv", "code.pal", 4},
    {"art.bsv", "art.pal", 2},
};

}  // namespace

void CreditPictures() {
  for (const CreditPicture& credit : kCreditPictures) {
    ShowPicture(credit.picture, credit.palette, 2);
    FadePalette(3);
    pc::PauseSeconds(2);
    FadePalette(credit.fade_out);
  }
}

void EndCredits() {
  CreditPictures();
  FadeMusicOut();
  pc::SetVideoMode(pc::VideoMode::Text);
  GrabPalette(0);
  pc::SetTextWidth(80);
  pc::ClearTextScreen();
  pc::SetTextColour(2);
  pc::PrintLine("Merry Christmas from Quaro!");
  FadePalette(1);
  pc::EndProgram(0);
}
