// The demo in a window: boots the PC on the real host, with the current
// directory as its DOS directory, and runs the show.
#include <filesystem>
#include <iostream>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sdl/sdl_host.h"
#include "sequence/shared_state.h"

int main() {
  pc::SdlHost::CatchStopSignals();
  std::string error;
  const std::unique_ptr<pc::SdlHost> host = pc::SdlHost::Create(error);
  if (!host) {
    std::cerr << "xmasdemo: no display to open a window on (" << error << ")\n";
    return 1;
  }
  pc::BootMachine(*host, std::filesystem::current_path(), std::cout, std::cerr);
  const int exit_code = pc::RunProgram(DemoMain);
  return host->KeepExitScreen(exit_code);
}
