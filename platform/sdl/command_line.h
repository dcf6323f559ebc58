// SPDX-License-Identifier: MIT
#pragma once
// xmasdemo's command line. The options belong to the program around the
// demo, not to the demo: they choose the window and the data folder; the
// show itself is always the same.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/sdl/sdl_display.h"

namespace pc {

inline constexpr char kUsageLine[] =
    "Usage: xmasdemo [--fullscreen | --window] [--scale N] [--data DIR] [--help] [--version]";

struct CommandLine {
  bool help = false;
  bool version = false;
  WindowOptions window;
  std::filesystem::path data;  // empty: DefaultDataDirectory
};

// Fills `options` from the arguments; "" when they are good, else one line
// that names the argument at fault.
std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& options);

// Reads the command line, answers --help and --version and checks the data
// folder. Returns the exit code when the program ends here (0 after an
// answer, 2 for a bad command line), nullopt when the show is to start with
// `options`, whose `data` is then set.
std::optional<int> ReadCommandLine(int argc, const char* const* argv, CommandLine& options, std::ostream& out,
                                   std::ostream& err);

}  // namespace pc
