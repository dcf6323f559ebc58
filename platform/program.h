// SPDX-License-Identifier: MIT
#pragma once
// Program end. Ending the program from anywhere throws ProgramEnd, which
// unwinds to RunProgram; it runs the exit handlers and returns the exit code.
// The standard fatal report is the same mechanism with an error.
#include <functional>
#include <stdexcept>
#include <string>

namespace pc {

// The errors the demo reports with their standard texts; the last two are
// program faults (an index outside a table, any other failure) that end
// through the same report rather than aborting.
enum class RunError { FileNotFound, InputPastEndOfFile, OutOfMemory, RangeCheck, RuntimeFault };

const char* RunErrorText(RunError error);

struct ProgramEnd {
  int exit_code = 0;
};

struct FatalReport {
  RunError error;
  std::string where;
};

// The host cannot go on (a key script that has run out while the demo waits
// for a key, a broken script): the run ends with the message and exit code 2.
struct HostStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void EndProgram(int exit_code);
[[noreturn]] void Fatal(RunError error, std::string where);

// Registers a routine that runs when the program ends, latest first.
void AtProgramExit(std::function<void()> handler);

// Runs `main` on the current machine and returns the exit code: 0 for a
// normal end, 1 for a failure, 2 when the host stopped the run.
int RunProgram(const std::function<void()>& main);

}  // namespace pc
