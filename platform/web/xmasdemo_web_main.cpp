// SPDX-License-Identifier: MIT
// The demo in a web page: boots the PC on the browser host, with the page's
// packed data files as its DOS directory, and runs the show. The page calls
// main again to watch it again: each run boots a fresh machine on a fresh
// host, as at a first start.
#include <emscripten.h>

#include <iostream>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/web/web_host.h"
#include "scenes/show_status.h"
#include "sequence/demo_main.h"

// Tells the page that the program has ended and how.
EM_JS(void, web_program_ended, (int exit_code), { xmasPage.programEnded(exit_code); });

// What the show is doing, for a tool watching the page (the browser test):
// "order row effect words", the position as heard and the words highlighted last.
extern "C" EMSCRIPTEN_KEEPALIVE const char* xmas_web_show_status() {
  static std::string text;
  const ShowStatus status = CurrentShowStatus();
  text = std::to_string(status.order) + ' ' + std::to_string(status.row) + ' ' + std::to_string(status.effect_mode) +
         ' ' + status.words;
  return text.c_str();
}

namespace {
// The page keeps the host after main returns, as the canvas keeps its screen.
std::optional<pc::WebHost>& TheHost() {
  static std::optional<pc::WebHost> host;
  return host;
}
}  // namespace

// The demo's clock in seconds, stalls cut out, for the same tool.
extern "C" EMSCRIPTEN_KEEPALIVE double xmas_web_clock_seconds() {
  return TheHost() ? pc::TicksToSeconds(TheHost()->PeekClock()) : 0;
}

int main() {
  pc::WebHost& host = TheHost().emplace();
  pc::BootMachine(host, "/run", std::cout, std::cerr);
  const int code = pc::RunProgram(DemoMain);
  host.ShowFinalScreen();
  web_program_ended(code);
  return code;
}
