/*
 * Creates the shared state, then puts the saved palette back to its start.
 */
#include "sequence/shared_state.h"
#include "video/palette.h"

void DemoMain() {
  CreateSharedState();
  ResetSavedPalette();
}
