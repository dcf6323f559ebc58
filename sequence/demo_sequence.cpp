// SPDX-License-Identifier: MIT
// DemoMain: the show's state reset, then the scenes in their order.
#include "scenes/scenes.h"
#include "scenes/show_status.h"
#include "sequence/demo_main.h"
#include "sound/music.h"
#include "sound/sound_device.h"
#include "tables/shared_state.h"
#include "video/palette.h"

void ResetShowState() {
  CreateSharedState();
  UpdateTableAddresses();
  ResetSavedPalette();
  ResetMusic();
  ResetSoundDevice();
  ResetShowStatus();
}

// The scenes in their fixed order; the menu never returns, its exit entry
// ends the program through the end credits.
void DemoMain() {
  ResetShowState();
  Intro();
  PresentSequence();
  MainMenu();
}
