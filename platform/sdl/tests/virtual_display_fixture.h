// SPDX-License-Identifier: MIT
#pragma once
// The window tests' shared set-up: a private virtual X server for each test,
// a program or a windowed host in this process on it, and the patterns and
// photographs the tests compare.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/sdl/sdl_host.h"
#include "x_session.h"

namespace xtest {

// The settings that leave a program no display to open a window on.
inline const std::vector<std::string> kNoDisplay = {
    "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="};

// A test with an X server of its own, started afresh for it; skipped where
// the tools are missing. The default screen has room for a 1280x1024 window
// and makes the default window 1280x960, where the graphics screen is
// enlarged four times and the text screen twice, so that every source pixel
// shows unmixed somewhere.
class DisplayTest : public ::testing::Test {
 protected:
  explicit DisplayTest(int width = 1600, int height = 1200) : width_(width), height_(height) {}
  void SetUp() override;
  void TearDown() override { host_.reset(); }

  // A new X server: the first before each test, the next for a test that
  // ended the last one; check x_->ok().
  void StartDisplay() { x_ = std::make_unique<XSession>(width_, height_); }

  // A program on the display, run in `directory`, with a sound device that
  // plays into nothing unless the settings of `environment` choose another.
  std::unique_ptr<Program> StartOnDisplay(const std::vector<std::string>& argv, const std::string& directory,
                                          const std::vector<std::string>& environment = {});

  // A windowed host in this process on the display, the machine booted on it
  // in a folder without data, and its window in window_; a fatal failure
  // when either is missing.
  void StartHost(const pc::WindowOptions& options = {});
  void LetRetracesPass(int n) { host_->SleepUntil(host_->Now() + n * pc::kTicksPerRetrace); }

  // Photographs the window until it shows `frame`; "" once it does, else the
  // last difference.
  std::string WaitUntilShown(::Window window, const pc::RgbFrame& frame, double seconds);

  std::unique_ptr<XSession> x_;
  std::unique_ptr<pc::SdlHost> host_;
  ::Window window_ = 0;
  std::ostringstream out_, err_;

 private:
  int width_, height_;
};

// A test of a windowed host in this process, started before the test.
class HostWindowTest : public DisplayTest {
 protected:
  void SetUp() override;
};

void SetDacEntry(int entry, int r, int g, int b);

// A pattern in the graphics screen whose every pixel differs from its
// neighbours, so that a shifted or cropped picture cannot pass: the pixels
// alone, and with the graphics mode and the pattern's palette.
void DrawGraphicsPattern();
void ShowGraphicsPattern();

}  // namespace xtest
