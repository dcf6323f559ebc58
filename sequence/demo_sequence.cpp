#include "scenes/scenes.h"
#include "sequence/shared_state.h"
#include "video/palette.h"

// The scenes in their fixed order; the menu never returns, its exit entry
// ends the program through the end credits.
void DemoMain() {
  CreateSharedState();
  ResetSavedPalette();
  Intro();
  PresentSequence();
  MainMenu();
}
