// SPDX-License-Identifier: MIT
// The window tests' shared set-up on a private virtual X server.
#include "virtual_display_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/vga.h"

namespace xtest {

void DisplayTest::SetUp() {
  const std::string missing = MissingTools();
  if (!missing.empty()) GTEST_SKIP() << missing << ": the window was not tested";
  StartDisplay();
  ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
}

std::unique_ptr<Program> DisplayTest::StartOnDisplay(const std::vector<std::string>& argv, const std::string& directory,
                                                     const std::vector<std::string>& environment) {
  // The settings apply in order, so the caller's come after the default.
  std::vector<std::string> settings = {"SDL_AUDIODRIVER=dummy"};
  settings.insert(settings.end(), environment.begin(), environment.end());
  // These come last so that they win over the caller's: even kNoDisplay in `environment` would
  // leave the program on this display.
  settings.insert(settings.end(), {"DISPLAY=" + x_->name(), "WAYLAND_DISPLAY="});
  return std::make_unique<Program>(argv, directory, settings);
}

void DisplayTest::StartHost(const pc::WindowOptions& options) {
  // Set before Create, since SDL finds its display through the environment. The change is
  // process-wide and outlives the test.
  setenv("DISPLAY", x_->name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  host_ = pc::SdlHost::Create(error, options);
  ASSERT_TRUE(host_) << error;
  pc::BootMachine(*host_, std::filesystem::temp_directory_path(), out_, err_);
  const auto window = x_->FindWindow(pc::kWindowTitle, 10);
  ASSERT_TRUE(window);
  window_ = *window;
}

std::string DisplayTest::WaitUntilShown(::Window window, const pc::RgbFrame& frame, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string difference;
  // The deadline is checked after a capture, so even zero seconds gives one comparison.
  do {
    difference = CompareWithCapture(x_->Photograph(window), frame);
    if (difference.empty()) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return difference;
}

void HostWindowTest::SetUp() {
  DisplayTest::SetUp();
  // A skip or failed assertion returns only from the base SetUp, and after a skip x_ is still
  // null, which StartHost dereferences.
  if (IsSkipped() || HasFatalFailure()) return;
  StartHost();
}

void SetDacEntry(int entry, int r, int g, int b) {
  // One index write serves all three components, which the DAC takes in the order red, green,
  // blue.
  pc::OutPort(pc::kDacWriteIndex, static_cast<std::uint8_t>(entry));
  for (int c : {r, g, b}) pc::OutPort(pc::kDacData, static_cast<std::uint8_t>(c));
}

void DrawGraphicsPattern() {
  pc::Address video = pc::VideoMemory();
  // Column xor row, cut to a byte: i = 645 is column 5, row 2, giving 7. A step to the next column
  // or row flips bit 0, so adjacent values differ.
  for (int i = 0; i < 64000; ++i) video[i] = static_cast<std::uint8_t>((i % 320) ^ (i / 320));
}

void ShowGraphicsPattern() {
  pc::SetVideoMode(pc::VideoMode::Graphics);
  DrawGraphicsPattern();
  // Entry 100 becomes 36, 60, 27. Colours repeat every 64 entries, but neighbours still differ in
  // red, which keeps bit 0.
  for (int e = 0; e < 256; ++e) SetDacEntry(e, e & 63, (e * 7) & 63, 63 - (e & 63));
}

}  // namespace xtest
