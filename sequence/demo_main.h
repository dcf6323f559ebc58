// SPDX-License-Identifier: MIT
#pragma once
// The demo's entry, for the programs that run it on a host, and the reset of
// its state, which the tests' machines start with too.

// Resets the show's state and runs the scenes in their fixed order, ending
// the program through the end credits (pc::RunProgram(DemoMain)).
void DemoMain();

// Everything the show keeps from scene to scene back to its start: the shared
// tables with their addresses, the saved palette, the music's and the sound
// device's words, the status a recorder reads. Every program start and every
// test fixture begins with it.
void ResetShowState();
