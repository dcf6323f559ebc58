// SPDX-License-Identifier: MIT
// The main menu: one picture per entry, Up and Down to move, Enter to start
// a carol or, on the last entry, the end credits.
#include <string>

#include "carol_list.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "scenes/lyric_file.h"
#include "scenes/scenes.h"
#include "sound/music.h"
#include "video/palette.h"
#include "video/pictures.h"

namespace {

constexpr char kEnter = 13;
constexpr std::int16_t kFirstEntry = 1;
// One entry a carol, then the exit.
constexpr std::int16_t kLastEntry = static_cast<std::int16_t>(kCarols.size() + 1);

struct MenuState {
  std::int16_t MenuChoice = kFirstEntry;
  std::int16_t EffectMode = 0;
  std::int16_t LastLyricOrder = 0;
  bool Start = false;
};

// Only the picture name has the capital M.
std::string MenuPicture(std::int16_t entry) { return "Menu00" + IntToText(entry) + ".bsv"; }
std::string MenuPalette(std::int16_t entry) { return "menu00" + IntToText(entry) + ".pal"; }

void ShowMenuEntry(std::int16_t entry) {
  ShowPicture(MenuPicture(entry), MenuPalette(entry), 2);
  FadePalette(3);
}

// Up and Down swap the picture alone: the palette stays the last shown one.
void MoveChoice(MenuState& menu, int step) {
  menu.MenuChoice = static_cast<std::int16_t>(menu.MenuChoice + step);
  if (menu.MenuChoice < kFirstEntry) menu.MenuChoice = kFirstEntry;
  if (menu.MenuChoice > kLastEntry) menu.MenuChoice = kLastEntry;
  LoadMemoryImage(MenuPicture(menu.MenuChoice), pc::VideoMemory());
  menu.Start = false;
}

// The words are read while the menu picture and music stay on; then the
// menu goes dark and quiet, the carol plays, and the menu comes back with
// its music from the beginning.
void PlayCarol(MenuState& menu) {
  const Carol& carol = kCarols[static_cast<std::size_t>(menu.MenuChoice - kFirstEntry)];
  ReadLyricFile(carol.lyric_file, menu.LastLyricOrder);
  FadeMusicOut();
  FadePalette(2);
  StopSequence();
  PlayModule(carol.module, 1);
  SongScene(menu.EffectMode, menu.LastLyricOrder);
  FadeMusicOut();
  StopSequence();
  PlayModule("Mainmenu.gdm", 1);
  ShowMenuEntry(menu.MenuChoice);
}

}  // namespace

std::string IntToText(std::int16_t n) { return std::to_string(n); }

void MainMenu() {
  MenuState menu;
  ShowMenuEntry(menu.MenuChoice);
  for (;;) {
    // An extended key ends in its scan code, so the plain "H" and "P" move
    // the choice as Up and Down do.
    const char c = pc::PollUntilKey().back();
    if (c == pc::scan::kUp) MoveChoice(menu, -1);
    else if (c == pc::scan::kDown) MoveChoice(menu, +1);
    else menu.Start = c == kEnter;
    if (!menu.Start) continue;
    if (menu.MenuChoice == kLastEntry) EndCredits();
    PlayCarol(menu);
    menu.Start = false;
  }
}
