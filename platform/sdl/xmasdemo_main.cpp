// The demo in a window: reads the command line, boots the PC on the real
// host, with the data folder as its DOS directory, and runs the show.
#include <iostream>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/printed_lines.h"
#include "platform/sdl/sdl_host.h"
#include "sequence/demo_main.h"

int main(int argc, char** argv) {
  pc::CommandLine options;
  if (const std::optional<int> exit_code = pc::ReadCommandLine(argc, argv, options, std::cout, std::cerr))
    return *exit_code;
  pc::SdlHost::CatchStopSignals();
  std::string error;
  const std::unique_ptr<pc::SdlHost> host = pc::SdlHost::Create(error, options.window);
  if (!host) {
    std::cerr << "xmasdemo: no display to open a window on (" << error << ")\n";
    return 1;
  }
  pc::PrintedLines printed(std::cout, std::cerr);
  pc::BootMachine(*host, options.data, printed.Out(), printed.Errors());
  const int exit_code = pc::RunProgram(DemoMain);
  return host->KeepExitScreen(exit_code, printed.Unshown());
}
