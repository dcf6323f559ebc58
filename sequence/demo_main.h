#pragma once
// The demo's entry, for the programs that run it on a host: it resets the
// show's state and runs the scenes in their fixed order, ending the program
// through the end credits (pc::RunProgram(DemoMain)).
void DemoMain();
