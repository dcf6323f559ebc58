// SPDX-License-Identifier: MIT
// The windowed host on a virtual X server: what the window shows against the
// headless host's captures, also after Alt+Enter with no window manager; keys
// typed into the window; the pointer; the text screen kept after the end; a
// display lost under the program; and the real program run end to end on
// real key events.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "carol_list.h"
#include "platform/capture.h"
#include "platform/headless/headless_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sdl/sdl_host.h"
#include "platform/vga.h"
#include "sequence/demo_main.h"
#include "virtual_display_fixture.h"

namespace {

namespace fs = std::filesystem;
using xtest::Program;
using xtest::SetDacEntry;
using xtest::ShowGraphicsPattern;

class Window : public xtest::DisplayTest {
 protected:
  // The demo's program on the virtual display, on the data files of
  // `directory`.
  std::unique_ptr<Program> StartDemo(const std::string& directory = XMAS_RUN_DIR,
                                     const std::vector<std::string>& environment = {}) {
    return StartOnDisplay({XMAS_DEMO_BINARY, "--data", directory}, directory, environment);
  }
};

// A host in this process, on the virtual display.
using HostWindow = xtest::HostWindowTest;

// The show on the headless host with a key script: the screen at each of the
// given seconds, the screen it ended on, and what it printed.
struct HeadlessRun {
  std::vector<pc::RgbFrame> at;
  pc::RgbFrame last;
  int exit_code = -1;
  std::string out, err;
};

HeadlessRun RunHeadless(const std::string& directory, const std::string& script, const std::vector<double>& seconds,
                        bool sound_device_responds = true) {
  pc::HeadlessHost host(pc::ParseKeyScript(script));
  host.HeadlessAudioOutput().available = sound_device_responds;
  std::ostringstream out, err;
  pc::BootMachine(host, directory, out, err);
  HeadlessRun run;
  run.at.resize(seconds.size());
  host.on_retrace = [&](std::int64_t retrace) {
    for (std::size_t i = 0; i < seconds.size(); ++i)
      if (retrace == pc::RetraceIndex(pc::SecondsToTicks(seconds[i]))) run.at[i] = pc::CaptureScreen();
  };
  run.exit_code = pc::RunProgram(DemoMain);
  run.last = pc::CaptureScreen();
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST_F(HostWindow, ShowsTheTextAndGraphicsScreensAsCapturedAt43WithBlackBars) {
  pc::SetTextColour(14);
  pc::PrintLine("Merry Christmas!  \xC4\xC4\xB3 \x82");
  pc::SetTextColour(6);
  pc::PrintLine("brown, through DAC entry 20");
  pc::TheMachine().text.cells[24 * 80 + 79] = {'#', 0x1F};
  SetDacEntry(7, 40, 10, 60);  // a text-mode fade step
  LetRetracesPass(2);
  EXPECT_EQ(xtest::CompareWithCapture(x_->Photograph(window_), pc::CaptureText()), "");

  ShowGraphicsPattern();
  LetRetracesPass(2);
  const pc::RgbFrame graphics_photo = x_->Photograph(window_);
  EXPECT_EQ(xtest::CompareWithCapture(graphics_photo, pc::CaptureGraphics()), "");
  SetDacEntry(5, 0, 0, 0);  // one entry off: the comparison sees it
  EXPECT_NE(xtest::CompareWithCapture(graphics_photo, pc::CaptureGraphics()), "");

  // A wide window: bars left and right; a tall one: bars above and below.
  for (auto [w, h] : {std::pair{1000, 500}, std::pair{700, 900}}) {
    x_->Resize(window_, w, h);
    LetRetracesPass(4);
    const pc::RgbFrame photo = x_->Photograph(window_);
    EXPECT_EQ(photo.width, w);
    EXPECT_EQ(xtest::CompareWithCapture(photo, pc::CaptureGraphics()), "") << w << "x" << h;
  }
}

// Only what changed is drawn again: single pixels, a span, whole rows and a
// DAC entry, at a size where neighbours mix in both directions, give the
// same window as drawing everything afresh (after a toggle there and back).
TEST_F(HostWindow, DrawingOnlyWhatChangedGivesTheWholePicture) {
  x_->Resize(window_, 1000, 700);
  ShowGraphicsPattern();
  LetRetracesPass(4);
  SetDacEntry(3, 63, 63, 0);
  LetRetracesPass(2);
  EXPECT_EQ(xtest::CompareWithCapture(x_->Photograph(window_), pc::CaptureGraphics()), "") << "a DAC entry";
  pc::Address video = pc::VideoMemory();
  video[0] = 200;                                            // the first pixel
  video[64000 - 1] = 201;                                    // the last
  for (int x = 100; x < 140; ++x) video[57 * 320 + x] = 7;   // a span inside a row
  for (int i = 180 * 320; i < 190 * 320; ++i) video[i] = 3;  // whole rows
  LetRetracesPass(2);
  const pc::RgbFrame changed = x_->Photograph(window_);
  EXPECT_EQ(xtest::CompareWithCapture(changed, pc::CaptureGraphics()), "");
  x_->Type(window_, {"alt+Return"});
  LetRetracesPass(4);
  x_->Type(window_, {"alt+Return"});
  LetRetracesPass(4);
  const pc::RgbFrame afresh = x_->Photograph(window_);
  ASSERT_EQ(afresh.width, changed.width);
  EXPECT_TRUE(afresh.rgb == changed.rgb) << "the mixed pixels at the edges of what changed";
}

// With no window manager to honour it, a fullscreen request leaves the
// window as it was, though SDL takes it for the screen's size: the picture
// is laid out for the window's real size, after each toggle.
TEST_F(HostWindow, AltEnterWithoutAWindowManagerKeepsThePictureWhole) {
  ShowGraphicsPattern();
  LetRetracesPass(2);
  for (int toggle = 1; toggle <= 3; ++toggle) {
    x_->Type(window_, {"alt+Return"});
    LetRetracesPass(10);
    EXPECT_EQ(xtest::CompareWithCapture(x_->Photograph(window_), pc::CaptureGraphics()), "")
        << "after toggle " << toggle;
  }
}

// The pointer shows on motion over the window and hides once still for a
// second, and at once in fullscreen. Whether it shows right after a motion is
// only asked when the check came within the second.
TEST_F(HostWindow, ThePointerHidesWhenStillAndInFullscreen) {
  auto shown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
  auto move_and_look = [&](int x, int y) -> std::optional<bool> {
    const auto moved = std::chrono::steady_clock::now();
    x_->MovePointer(window_, x, y);
    LetRetracesPass(3);
    if (std::chrono::steady_clock::now() - moved > std::chrono::milliseconds(800)) return std::nullopt;
    return shown();
  };
  auto still_for = [&](double seconds) { LetRetracesPass(static_cast<int>(seconds * 70)); };

  still_for(1.5);
  EXPECT_FALSE(shown()) << "still since the start";
  EXPECT_NE(move_and_look(100, 100), std::optional<bool>(false)) << "moved";
  still_for(1.5);
  EXPECT_FALSE(shown()) << "still again";
  EXPECT_NE(move_and_look(300, 200), std::optional<bool>(false)) << "moved again";

  x_->Type(window_, {"alt+Return"});
  LetRetracesPass(3);
  EXPECT_FALSE(shown()) << "fullscreen";
  EXPECT_EQ(move_and_look(500, 300).value_or(false), false) << "moved in fullscreen";
  x_->Type(window_, {"alt+Return"});
  EXPECT_NE(move_and_look(200, 100), std::optional<bool>(false)) << "moved in the window";
}

TEST_F(HostWindow, TypedKeysArriveAsKeyTextsAndAltEnterIsNotOne) {
  LetRetracesPass(2);
  x_->Type(window_, {"a", "shift+b", "Up", "Return", "F12", "KP_Enter", "Escape", "alt+Return"});
  pc::KeyQueue keys;
  const pc::Ticks deadline = host_->Now() + pc::SecondsToTicks(3);
  while (keys.size() < 8 && host_->Now() < deadline) host_->WaitForKey(keys, deadline);
  const pc::KeyQueue want = {"a",  "B",   pc::ExtendedKey(pc::scan::kUp), "\r", pc::ExtendedKey(pc::scan::kF12),
                             "\r", "\x1b"};
  EXPECT_EQ(keys, want);
}

// A pull that throws on the audio thread stops the program through the
// host's own path, at its next wait, with one line and exit code 1.
TEST_F(HostWindow, APullThatThrowsStopsTheProgramWithOneLine) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(host_->Audio().Open({44100, 2, 16, 512}, [](std::int16_t*, std::size_t) {
    throw std::runtime_error("the music could not be rendered");
  }));
  ::testing::internal::CaptureStderr();
  int exit_code = -1;
  try {
    LetRetracesPass(70);
  } catch (const pc::ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  host_->Audio().Close();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(err, "xmasdemo: the sound stopped (the music could not be rendered)\n");
}

TEST_F(HostWindow, SpinningOnAnEmptyKeyboardSleepsInsteadOfBurningACore) {
  long polls = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    EXPECT_EQ(pc::ReadKey(), "");
    ++polls;
  }
  // Three polls a retrace at most: about 105 in half a second.
  EXPECT_LT(polls, 1000);
  EXPECT_GT(polls, 10);
}

TEST(WindowlessDemo, SaysInOneLineThatThereIsNoDisplay) {
  Program demo({XMAS_DEMO_BINARY}, XMAS_RUN_DIR, xtest::kNoDisplay);
  EXPECT_EQ(demo.Wait(20), 1);
  const std::string err = demo.Errors();
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(demo.Output(), "");
}

// At the device choice the demo waits for a key for ever: the signals and a
// closed window end it there, cleanly, with their exit codes.
TEST_F(Window, SignalsAndTheClosedWindowEndTheProgramWithTheirCodes) {
  // With no keys the headless run stops where the choice waits.
  const HeadlessRun reference = RunHeadless(XMAS_RUN_DIR, "", {});
  ASSERT_EQ(reference.exit_code, 2);
  ASSERT_FALSE(xtest::IsBlank(reference.last));
  struct Case {
    const char* how;
    int signal;  // 0: close the window
    int exit_code;
  };
  for (const Case c : {Case{"SIGINT", SIGINT, 130}, Case{"SIGTERM", SIGTERM, 143}, Case{"window closed", 0, 0}}) {
    auto demo = StartDemo();
    const auto window = x_->FindWindow(pc::kWindowTitle, 20);
    ASSERT_TRUE(window) << c.how << ": " << demo->Errors();
    EXPECT_EQ(WaitUntilShown(*window, reference.last, 30), "") << c.how;
    if (c.signal) demo->Signal(c.signal);
    else x_->Close(*window);
    EXPECT_EQ(demo->Wait(20), c.exit_code) << c.how << ": " << demo->Errors();
    EXPECT_EQ(demo->Output(), reference.out) << c.how;
    x_->WaitUntilGone(*window, 10);
  }
}

// The line a lost window ends the program with. Which failed request the X
// server answers first depends on timing: one that names the window
// (BadWindow) or one that draws into it (BadDrawable).
bool IsWindowLostLine(const std::string& err) {
  for (const char* error : {"BadWindow", "BadDrawable"})
    if (err.starts_with(std::string("xmasdemo: the window was lost (") + error)) return true;
  return false;
}

bool IsConnectionLostLine(const std::string& err) { return err == "xmasdemo: lost the connection to the display\n"; }

// The window destroyed under the program, its connection cut, the X server
// killed, while the music plays on the audio thread: one line on standard
// error and exit code 1, never a crash (Xlib's own ending raced the audio
// thread through the engine's teardown). A few tries of each, as the race
// is rare.
TEST_F(Window, ALostDisplayEndsTheProgramWithOneLineAndExitCode1) {
  const HeadlessRun reference = RunHeadless(XMAS_RUN_DIR, "", {});
  enum How { kDestroy, kKillClient, kKillServer, kTermServer };
  struct Case {
    const char* what;
    How how;
    bool (*is_line)(const std::string&);
  };
  const Case cases[] = {
      {"window destroyed", kDestroy, IsWindowLostLine},         {"window destroyed again", kDestroy, IsWindowLostLine},
      {"connection cut", kKillClient, IsConnectionLostLine},    {"server killed", kKillServer, IsConnectionLostLine},
      {"server terminated", kTermServer, IsConnectionLostLine},
  };
  for (const Case& c : cases) {
    if (!x_) StartDisplay();
    ASSERT_TRUE(x_->ok()) << c.what << ": Xvfb did not start";
    auto demo = StartDemo();
    const auto window = x_->FindWindow(pc::kWindowTitle, 20);
    ASSERT_TRUE(window) << c.what << ": " << demo->Errors();
    ASSERT_EQ(WaitUntilShown(*window, reference.last, 30), "") << c.what;
    x_->Type(*window, {"5"});  // the title sequence starts the menu music
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    switch (c.how) {
      case kDestroy: x_->Destroy(*window); break;
      case kKillClient: x_->KillClient(*window); break;
      case kKillServer: x_->KillServer(SIGKILL); break;
      case kTermServer: x_->KillServer(SIGTERM); break;
    }
    EXPECT_EQ(demo->Wait(20), 1) << c.what << ": " << demo->Errors();
    const std::string err = demo->Errors();
    EXPECT_TRUE(c.is_line(err)) << c.what << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    if (c.how == kKillServer || c.how == kTermServer) x_.reset();
    else x_->WaitUntilGone(*window, 10);
  }
}

// The window destroyed by another client before the program could map it:
// SDL waits for the window to appear, which it never will. The program ends
// with the one line and exit code 1 all the same, every time.
TEST_F(Window, AWindowDestroyedBeforeItShowsEndsTheProgram) {
  for (int attempt = 1; attempt <= 5; ++attempt) {
    xtest::WindowDestroyer destroyer(x_->name());
    auto demo = StartDemo();
    const std::optional<int> exit_code = demo->Wait(10);
    const std::string err = demo->Errors();
    EXPECT_EQ(exit_code, std::optional<int>(1)) << "attempt " << attempt << ": " << err;
    EXPECT_GE(destroyer.destroyed(), 1) << "attempt " << attempt;
    EXPECT_TRUE(IsWindowLostLine(err)) << "attempt " << attempt << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "attempt " << attempt << ": " << err;
  }
}

// The host check stopped before its end point: it reports the CPU time and
// the pictures put on screen up to the stop, not nothing.
TEST_F(Window, TheHostCheckStoppedEarlyReportsWhatItMeasured) {
  const auto check = StartOnDisplay({XMAS_HOST_CHECK_BINARY, "show", "0", "600"}, XMAS_RUN_DIR);
  ASSERT_TRUE(x_->FindWindow(pc::kWindowTitle, 20)) << check->Errors();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  check->Signal(SIGINT);
  EXPECT_EQ(check->Wait(20), 130) << check->Errors();
  const std::string out = check->Output();
  double cpu = 0, wall = 0;
  const std::size_t at = out.find("CPU: ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "CPU: %lf s over %lf s", &cpu, &wall), 2) << out;
  EXPECT_GT(cpu, 0) << out;
  EXPECT_GT(wall, 1) << out;
  EXPECT_NE(out.find("pictures put on screen: "), std::string::npos) << out;
}

// A run directory without the device screen's picture: the demo ends at
// once with the fatal report.
fs::path DirectoryWithoutTheDeviceScreen() {
  const fs::path directory = fs::temp_directory_path() / ("xmas-fatal-" + std::to_string(getpid()));
  fs::create_directories(directory);
  for (const auto& file : fs::directory_iterator(XMAS_RUN_DIR))
    if (file.path().filename() != "SNDCARD.BSV")
      fs::copy(file.path(), directory / file.path().filename(), fs::copy_options::overwrite_existing);
  return directory;
}

// The text screen a failed run ends on stays in the window, well after the
// program is done, until one answer: the fatal report's own "Hit any key"
// (no second wait after it), and the device refusal's line until a key, a
// click, the window's close or a stop signal, with a title that says so.
// The exit code stays the program's.
TEST_F(Window, TheTextScreenAFailedRunEndsOnStaysUntilAnswered) {
  const fs::path fatal_directory = DirectoryWithoutTheDeviceScreen();
  constexpr const char* kRefusal = "A sound card is required for this demo...";
  struct Case {
    const char* what;
    std::string directory;
    const char* device_key;  // typed at the device screen; null: the run fails before it
    const char* answer;      // a key name, "click", "close" or "SIGTERM"
    const char* line;        // the last line on the screen and on standard error
  };
  const Case cases[] = {
      {"fatal report", fatal_directory, nullptr, "space", "Hit any key to return to system"},
      {"refusal, key", XMAS_RUN_DIR, "7", "Escape", kRefusal},
      {"refusal, click", XMAS_RUN_DIR, "7", "click", kRefusal},
      {"refusal, closed", XMAS_RUN_DIR, "7", "close", kRefusal},
      {"refusal, stopped", XMAS_RUN_DIR, "7", "SIGTERM", kRefusal},
  };
  for (const Case& c : cases) {
    const HeadlessRun reference =
        RunHeadless(c.directory, c.device_key ? std::string("4.5 ") + c.device_key + "\n" : "", {4.0});
    ASSERT_EQ(reference.exit_code, 1) << c.what;
    ASSERT_EQ(reference.last.width, pc::kTextPixelWidth) << c.what;
    ASSERT_NE(reference.err.find(c.line), std::string::npos) << c.what << ": " << reference.err;

    auto demo = StartDemo(c.directory);
    const auto window = x_->FindWindow(pc::kWindowTitle, 20);
    ASSERT_TRUE(window) << c.what << ": " << demo->Errors();
    if (c.device_key) {
      ASSERT_EQ(WaitUntilShown(*window, reference.at[0], 30), "") << c.what << ": the device screen";
      x_->Type(*window, {c.device_key});
    }
    EXPECT_EQ(WaitUntilShown(*window, reference.last, 30), "") << c.what;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(demo->Running()) << c.what;
    EXPECT_EQ(xtest::CompareWithCapture(x_->Photograph(*window), reference.last), "") << c.what;
    // The fatal report still waits for its key inside the program.
    EXPECT_EQ(x_->Title(*window), c.device_key ? pc::kKeptScreenTitle : pc::kWindowTitle) << c.what;
    if (c.answer == std::string("click")) x_->Click(*window);
    else if (c.answer == std::string("close")) x_->Close(*window);
    else if (c.answer == std::string("SIGTERM")) demo->Signal(SIGTERM);
    else x_->Type(*window, {c.answer});
    EXPECT_EQ(demo->Wait(20), 1) << c.what;
    EXPECT_EQ(demo->Errors(), reference.err) << c.what;
    x_->WaitUntilGone(*window, 10);
  }
  fs::remove_all(fatal_directory);
}

// The text screen of a console that has just printed `lines`, in its
// default grey, made cell by cell.
pc::RgbFrame ConsoleWith(const std::vector<std::string>& lines) {
  pc::SetVideoMode(pc::VideoMode::Text);
  for (std::size_t row = 0; row < lines.size(); ++row)
    for (std::size_t column = 0; column < lines[row].size(); ++column)
      pc::TheMachine().text.cells[row * pc::kTextColumns + column] = {static_cast<std::uint8_t>(lines[row][column]),
                                                                      0x07};
  return pc::CaptureText();
}

// A device that does not respond: the demo prints why while its screen is
// in the graphics mode, faded to black, which cannot show it. The window
// shows the line on a text screen instead, says in its title that a key
// closes it, and keeps it until one; the exit code stays the program's.
// ALSA, probed with no sound card, prints lines of its own on standard
// error: only with XMASDEMO_AUDIO_DEBUG set.
TEST_F(Window, AnEndingOnAPictureShowsItsPrintedLinesOnATextScreen) {
  const HeadlessRun reference = RunHeadless(XMAS_RUN_DIR, "4.5 1\n", {4.0}, false);
  ASSERT_EQ(reference.exit_code, 1);
  ASSERT_EQ(reference.err, "Sound device does not respond\n");
  ASSERT_TRUE(xtest::IsBlank(reference.last)) << "the graphics screen faded out";
  const pc::RgbFrame console = ConsoleWith({"Sound device does not respond"});
  // A configuration without a default device: ALSA fails to open one, as
  // on a machine with no sound card.
  const fs::path no_card = fs::temp_directory_path() / ("xmas-alsa-" + std::to_string(getpid()) + ".conf");
  std::ofstream(no_card) << "# no devices\n";
  const std::string alsa_without_card = "ALSA_CONFIG_PATH=" + no_card.string();
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool alsa_lines;
  };
  const Case cases[] = {
      // SDL's file driver, told to write where no file can be made.
      {"a file that cannot be made", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent/audio.raw"}, false},
      {"ALSA without a card", {"SDL_AUDIODRIVER=alsa", alsa_without_card}, false},
      {"ALSA, its lines asked for", {"SDL_AUDIODRIVER=alsa", alsa_without_card, "XMASDEMO_AUDIO_DEBUG=1"}, true},
  };
  for (const Case& c : cases) {
    auto demo = StartDemo(XMAS_RUN_DIR, c.environment);
    const auto window = x_->FindWindow(pc::kWindowTitle, 20);
    ASSERT_TRUE(window) << c.what << ": " << demo->Errors();
    ASSERT_EQ(WaitUntilShown(*window, reference.at[0], 30), "") << c.what << ": the device screen";
    x_->Type(*window, {"1"});
    EXPECT_EQ(WaitUntilShown(*window, console, 10), "") << c.what;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(demo->Running()) << c.what;
    EXPECT_EQ(xtest::CompareWithCapture(x_->Photograph(*window), console), "") << c.what << ", a second on";
    EXPECT_EQ(x_->Title(*window), pc::kKeptScreenTitle) << c.what;
    x_->Type(*window, {"Return"});
    EXPECT_EQ(demo->Wait(20), 1) << c.what;
    const std::string err = demo->Errors();
    if (c.alsa_lines) {
      EXPECT_TRUE(err.starts_with("ALSA lib ")) << c.what << ": " << err;
      EXPECT_TRUE(err.ends_with("\n" + reference.err)) << c.what << ": " << err;
    } else {
      EXPECT_EQ(err, reference.err) << c.what;
    }
    EXPECT_EQ(demo->Output(), reference.out) << c.what;
    x_->WaitUntilGone(*window, 10);
  }
  fs::remove(no_card);
}

// Device "5", the first carol for a few seconds, ESC, the exit entry and the
// greeting, typed as real key events. The static screens match the headless
// host's at the same point of the same key sequence; the moving ones show.
TEST_F(Window, RunsTheShowEndToEndOnRealKeys) {
  // Down from the first carol to the exit entry, past every carol.
  std::string downs;
  for (std::size_t i = 0; i < kCarols.size(); ++i) downs += std::to_string(40 + 0.3 * i) + " Down\n";
  const HeadlessRun reference =
      RunHeadless(XMAS_RUN_DIR, "4.5 5\n20.5 Enter\n28 Esc\n" + downs + "44.5 Enter\n", {4.0, 20.0, 44.0});
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  const pc::RgbFrame &device = reference.at[0], &menu = reference.at[1], &exit_entry = reference.at[2];
  ASSERT_FALSE(xtest::IsBlank(device));
  ASSERT_NE(menu.rgb, exit_entry.rgb);
  const pc::RgbFrame& greeting = reference.last;
  ASSERT_EQ(greeting.width, 640);

  auto demo = StartDemo();
  const auto found = x_->FindWindow(pc::kWindowTitle, 20);
  ASSERT_TRUE(found) << demo->Errors();
  const ::Window window = *found;
  ASSERT_EQ(WaitUntilShown(window, device, 30), "") << "the device screen";
  x_->Type(window, {"5"});
  ASSERT_EQ(WaitUntilShown(window, menu, 40), "") << "the menu";
  x_->Type(window, {"Return"});
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const pc::RgbFrame song = x_->Photograph(window);
  EXPECT_FALSE(xtest::IsBlank(song)) << "the song scene";
  EXPECT_NE(xtest::CompareWithCapture(song, menu), "") << "the song scene";
  x_->Type(window, {"Escape"});
  ASSERT_EQ(WaitUntilShown(window, menu, 40), "") << "the menu after the carol";
  x_->Type(window, std::vector<std::string>(kCarols.size(), "Down"));
  ASSERT_EQ(WaitUntilShown(window, exit_entry, 10), "") << "the exit entry";
  x_->Type(window, {"Return"});

  // The greeting, fully faded in, stays after the program's end until a key,
  // and the title says so.
  EXPECT_EQ(WaitUntilShown(window, greeting, 60), "") << "the greeting";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(demo->Running());
  EXPECT_EQ(xtest::CompareWithCapture(x_->Photograph(window), greeting), "") << "the greeting, a second on";
  EXPECT_EQ(x_->Title(window), pc::kKeptScreenTitle);
  x_->Type(window, {"space"});
  EXPECT_EQ(demo->Wait(20), 0) << demo->Errors();
  EXPECT_EQ(demo->Output(), reference.out);
  EXPECT_NE(demo->Output().find("Merry Christmas"), std::string::npos);
}

}  // namespace
