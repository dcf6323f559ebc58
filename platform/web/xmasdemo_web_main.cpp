// The demo in a web page: boots the PC on the browser host, with the page's
// packed data files as its DOS directory, and runs the show.
#include <emscripten.h>

#include <iostream>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/web/web_host.h"
#include "sequence/shared_state.h"

// Tells the page that the program has ended and how.
EM_JS(void, web_program_ended, (int exit_code), { xmasPage.programEnded(exit_code); });

int main() {
  // Static: the page keeps the host after main returns, as the canvas keeps its screen.
  static pc::WebHost host;
  pc::BootMachine(host, "/run", std::cout, std::cerr);
  const int code = pc::RunProgram(DemoMain);
  host.ShowFinalScreen();
  web_program_ended(code);
  return code;
}
