// SPDX-License-Identifier: MIT
// xmasdemo's command line: what it reads, how it refuses, that answers and
// refusals come before any window, and that the window starts as asked.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/sdl/command_line.h"
#include "platform/sdl/sdl_host.h"
#include "virtual_display_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Reading {
  std::optional<int> exit_code;
  std::string out, err;
  pc::CommandLine options;
};

Reading Read(std::vector<std::string> args) {
  args.insert(args.begin(), "xmasdemo");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Reading run;
  std::ostringstream out, err;
  run.exit_code = pc::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), run.options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// The default data folder is the test program's own, which has none: each
// case names the run directory (the default is the program tests' below).
TEST(CommandLine, ReadsEachOptionInBothGnuForms) {
  const std::string data = XMAS_RUN_DIR;
  struct Case {
    std::vector<std::string> args;
    bool fullscreen;
    int scale;
  };
  const Case cases[] = {
      {{"--data", data}, false, 0},
      {{"--data=" + data}, false, 0},
      {{"--fullscreen"}, true, 0},
      {{"--fullscreen", "--window"}, false, 0},  // the last one counts
      {{"--window", "--fullscreen"}, true, 0},
      {{"--scale", "3"}, false, 3},
      {{"--scale=16", "--fullscreen"}, true, 16},
      {{"--scale=1", "--window"}, false, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (args[0].rfind("--data", 0) != 0) args.insert(args.end(), {"--data", data});
    const Reading run = Read(args);
    EXPECT_EQ(run.exit_code, std::nullopt) << Joined(c.args) << ": " << run.err;
    EXPECT_EQ(run.options.window.fullscreen, c.fullscreen) << Joined(c.args);
    EXPECT_EQ(run.options.window.scale, c.scale) << Joined(c.args);
    EXPECT_EQ(fs::canonical(run.options.data), fs::canonical(data)) << Joined(c.args);
    EXPECT_EQ(run.out + run.err, "") << Joined(c.args);
  }
}

// One line that names the fault, then the usage line, and exit code 2.
TEST(CommandLine, RefusesABadArgumentInOneLineThatNamesItThenTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"show"}, "\"show\""},
      {{"--scale"}, "--scale"},
      {{"--scale", "0"}, "\"0\""},
      {{"--scale", "17"}, "\"17\""},
      {{"--scale=2.5"}, "\"2.5\""},
      {{"--scale", "-3"}, "\"-3\""},
      {{"--scale", "3x"}, "\"3x\""},
      {{"--fullscreen=yes"}, "--fullscreen"},
      {{"--data"}, "--data"},
      {{"--data="}, "--data"},
      {{"--data", "/no/such/folder"}, "\"/no/such/folder\""},
      {{"--help", "--bogus"}, "--bogus"},  // a refusal even with --help
  };
  for (const Case& c : cases) {
    const Reading run = Read(c.args);
    EXPECT_EQ(run.exit_code, 2) << Joined(c.args);
    EXPECT_EQ(run.out, "") << Joined(c.args);
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_TRUE(first.starts_with("xmasdemo: ")) << run.err;
    EXPECT_NE(first.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(run.err, first + "\n" + pc::kUsageLine + "\n") << Joined(c.args);
  }
}

// A --data path the system cannot even look at: named with the system's
// reason, exit 2, not an exception out of the file system library.
TEST(CommandLine, ADataPathThatCannotBeExaminedIsNamedWithTheReason) {
  const fs::path dir = fs::temp_directory_path() / ("xmas-cl-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::create_symlink(dir / "loop", dir / "loop");
  std::ofstream(dir / "file") << "not a folder";
  const std::string long_name = "/" + std::string(5000, 'a');
  struct Case {
    std::string path, reason;
  };
  std::vector<Case> cases = {
      {(dir / "loop").string(), "Too many levels of symbolic links"},
      {long_name, "File name too long"},
      {(dir / "file").string(), "Not a directory"},
      {(dir / "file" / "below").string(), "Not a directory"},
  };
  // Root may search any folder; the test needs a user to whom it is closed.
  if (::geteuid() != 0) {
    fs::create_directories(dir / "closed" / "data");
    fs::permissions(dir / "closed", fs::perms::none);
    cases.push_back({(dir / "closed" / "data").string(), "Permission denied"});
  }
  for (const Case& c : cases) {
    const Reading run = Read({"--data", c.path});
    EXPECT_EQ(run.exit_code, 2) << c.path;
    EXPECT_EQ(run.err, "xmasdemo: bad value \"" + c.path + "\" for --data: " + c.reason + "\n" + pc::kUsageLine + "\n");
  }
  std::error_code ignored;  // "closed" exists only for a user other than root
  fs::permissions(dir / "closed", fs::perms::owner_all, ignored);
  fs::remove_all(dir);
}

TEST(CommandLine, HelpTellsTheUsageOptionsKeysAndDataFolderAndVersionTheBuildsVersion) {
  const Reading help = Read({"--help", "--data", XMAS_RUN_DIR});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with(std::string(pc::kUsageLine) + "\n")) << help.out;
  for (const char* word : {"--fullscreen", "--window", "--scale N", "--data DIR", "--version", "Up, Down", "Enter",
                           "Esc", "Alt+Enter", "Ctrl+C", "1 to 6"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  EXPECT_NE(help.out.find("read from " XMAS_RUN_DIR "\n"), std::string::npos) << help.out;
  EXPECT_EQ(Read({"-h", "--data", XMAS_RUN_DIR}).out, help.out);

  const Reading version = Read({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "xmasdemo " XMAS_VERSION "\n");
}

TEST(CommandLine, AScaleThatDoesNotFitTheDesktopShrinksToTheLargestThatDoes) {
  struct Case {
    SDL_Rect usable;
    int scale, width, height;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, 3, 960, 720},  {{0, 0, 1920, 1040}, 4, 1280, 960},  // fits with nothing to spare
      {{0, 0, 1920, 1040}, 5, 1280, 960},                                      // the height limits
      {{0, 0, 1000, 2000}, 4, 960, 720},                                       // the width limits
      {{0, 0, 300, 200}, 2, 320, 240},                                         // never below 320x240
  };
  for (const Case& c : cases) {
    const SDL_Point size = pc::ScaledWindowSize(c.usable, c.scale);
    EXPECT_EQ(size.x, c.width) << c.usable.w << "x" << c.usable.h << " at " << c.scale;
    EXPECT_EQ(size.y, c.height) << c.usable.w << "x" << c.usable.h << " at " << c.scale;
  }
}

// With no display at all a window cannot open: a run that tried one would
// end with "no display" and code 1, so these answers and refusals come first.
TEST(CommandLineProgram, AnswersAndRefusesWithoutOpeningAWindow) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* out;  // the start of standard output
    const char* err;  // a part of standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: xmasdemo", ""},  // the default data folder: below
      {{"--version"}, 0, "xmasdemo " XMAS_VERSION "\n", ""},
      {{"--scale", "0"}, 2, "", "Usage: xmasdemo"},
      {{"--fullscreen", "--bogus"}, 2, "", "Usage: xmasdemo"},
      {{"--data", "/no/such/folder"}, 2, "", "Usage: xmasdemo"},
      {{}, 1, "", "no display"},  // the check itself: a run that does try
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), XMAS_DEMO_BINARY);
    xtest::Program demo(argv, fs::temp_directory_path(), xtest::kNoDisplay);
    EXPECT_EQ(demo.Wait(20), c.exit_code) << Joined(c.args) << ": " << demo.Errors();
    EXPECT_TRUE(demo.Output().starts_with(c.out)) << Joined(c.args) << ": " << demo.Output();
    EXPECT_NE(demo.Errors().find(c.err), std::string::npos) << Joined(c.args) << ": " << demo.Errors();
    // Run from elsewhere, the program in the build reads the run directory
    // beside it.
    if (c.args == std::vector<std::string>{"--help"}) {
      EXPECT_NE(demo.Output().find("read from " + fs::canonical(XMAS_RUN_DIR).string() + "\n"), std::string::npos)
          << demo.Output();
    }
  }
}

// The window tests below: on a virtual screen where the default window is
// twice 320x240, three times fits, four times does not.
class CommandLineWindow : public xtest::DisplayTest {
 protected:
  CommandLineWindow() : DisplayTest(1000, 800) {}
};

TEST_F(CommandLineWindow, TheProgramOpensItsWindowAtTheScaleAsked) {
  struct Case {
    std::vector<std::string> args;
    int width, height;
  };
  const Case cases[] = {
      {{}, 640, 480},
      {{"--scale", "1"}, 320, 240},
      {{"--scale=3"}, 960, 720},
      {{"--scale", "9"}, 960, 720},  // the largest that fits
      {{"--fullscreen", "--window", "--scale", "1"}, 320, 240},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), XMAS_DEMO_BINARY);
    const auto demo = StartOnDisplay(argv, fs::temp_directory_path());
    const auto window = x_->FindWindow(pc::kWindowTitle, 20);
    ASSERT_TRUE(window) << Joined(c.args) << ": " << demo->Errors();
    const pc::RgbFrame photo = x_->Photograph(*window);
    EXPECT_EQ(photo.width, c.width) << Joined(c.args);
    EXPECT_EQ(photo.height, c.height) << Joined(c.args);
    demo->Signal(SIGTERM);
    EXPECT_EQ(demo->Wait(20), 143) << Joined(c.args);
    x_->WaitUntilGone(*window, 10);
  }
}

// Started in fullscreen, the window is so from the first, and Alt+Enter
// leaves it. (What size it comes back at is the window manager's doing; the
// virtual X server has none.)
TEST_F(CommandLineWindow, AFullscreenStartIsLeftWithAltEnter) {
  ASSERT_NO_FATAL_FAILURE(StartHost({.fullscreen = true, .scale = 1}));
  // The pointer over the window makes it SDL's mouse focus: the SDL window.
  x_->MovePointer(window_, 10, 10);
  LetRetracesPass(5);
  SDL_Window* sdl_window = SDL_GetMouseFocus();
  ASSERT_TRUE(sdl_window);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN_DESKTOP);

  x_->Type(window_, {"alt+Return"});
  LetRetracesPass(10);
  EXPECT_FALSE(SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace
