// SPDX-License-Identifier: MIT
// RunProgram: how the demo ends or fails, its report and the exit handlers.
#include "platform/program.h"

#include <new>
#include <ostream>
#include <stdexcept>

#include "platform/machine.h"
#include "platform/vga.h"

namespace pc {
namespace {

void RunExitHandlers(Machine& m) {
  auto handlers = std::move(m.exit_handlers);
  m.exit_handlers.clear();
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) (*it)();
}

void ShowFatalReport(const FatalReport& report) {
  Machine& m = TheMachine();
  if (m.mode != VideoMode::Text) SetVideoMode(VideoMode::Text);
  PrintErrorLine(RunErrorText(report.error));
  PrintErrorLine("in " + report.where);
  PrintErrorLine("Hit any key to return to system");
  m.host->WaitForAnyKey(m.keys);
}

// Shows the standard fatal report and gives a failure's exit code, however
// the wait for its key ends.
int ReportFailure(const FatalReport& report) {
  try {
    ShowFatalReport(report);
  } catch (const ProgramEnd&) {
    // The window was closed at the report: the failure stands.
  } catch (const HostStop&) {
  }
  return 1;
}

}  // namespace

const char* RunErrorText(RunError error) {
  switch (error) {
    case RunError::FileNotFound: return "File not found";
    case RunError::InputPastEndOfFile: return "Input past end of file";
    case RunError::OutOfMemory: return "Out of memory";
    case RunError::RangeCheck: return "Range check error";
    case RunError::RuntimeFault: return "Runtime error";
  }
  return "Unknown error";
}

void EndProgram(int exit_code) { throw ProgramEnd{exit_code}; }

void Fatal(RunError error, std::string where) { throw FatalReport{error, std::move(where)}; }

void AtProgramExit(std::function<void()> handler) { TheMachine().exit_handlers.push_back(std::move(handler)); }

int RunProgram(const std::function<void()>& main) {
  Machine& m = TheMachine();
  int code = 0;
  try {
    main();
  } catch (const ProgramEnd& end) {
    code = end.exit_code;
  } catch (const FatalReport& report) {
    code = ReportFailure(report);
  } catch (const HostStop& stop) {
    *m.err << "xmasdemo: " << stop.what() << '\n';
    code = 2;
  } catch (const std::bad_alloc& e) {
    code = ReportFailure({RunError::OutOfMemory, e.what()});
  } catch (const std::out_of_range& e) {
    code = ReportFailure({RunError::RangeCheck, e.what()});
  } catch (const std::exception& e) {
    code = ReportFailure({RunError::RuntimeFault, e.what()});
  }
  RunExitHandlers(m);
  return code;
}

}  // namespace pc
