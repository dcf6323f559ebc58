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

}  // namespace pc
