#pragma once
// A window destroyed under the program, or an X server gone. Xlib's own
// handlers end the program with exit(1), which tears down the engine while
// the audio thread may still be pulling from it; these end it through the
// program's own path instead.
#include <string>

namespace pc {

// Installs the handlers; called before the window system is opened, so that
// SDL, which wraps whatever handler it finds, hands the errors on to them.
void CatchDisplayLoss();

// The X error seen since the handlers were installed, described in a few
// words; "" while there has been none. A failed request means the window is
// no longer what the program drew into, so the program ends on it.
std::string DisplayError();

// Says on standard error, once, that the window was lost and why.
void ReportDisplayLoss();

// While the window is being made and shown, and while it is torn down, SDL
// carries on after a failed request as if it had succeeded: it reads
// answers that never came, or waits for ever for the window to appear or to
// go. An X error then ends the program at once, with the report and exit
// code 1; at other times it is only noted, for the host to end the program
// at its next look. No sound plays while it is set.
void EndAtOnceOnDisplayLoss(bool at_once);

}  // namespace pc
