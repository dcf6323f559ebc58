// SPDX-License-Identifier: MIT
#pragma once
// A virtual X server for the window tests, with the few things they do to it:
// start programs on it, find and photograph windows, type keys, move the
// pointer and click, close windows.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture.h"

namespace xtest {

// Why the window tests cannot run here, or "" when they can.
std::string MissingTools();

class XSession {
 public:
  // Starts Xvfb with one screen of the given size; check ok() afterwards.
  XSession(int width, int height);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }  // ":N"

  // The top-level window titled `title`, waiting up to `seconds` for it.
  std::optional<Window> FindWindow(const std::string& title, double seconds);
  // Waits up to `seconds` for the X server to drop the window of a program
  // that has ended, so that the next search cannot find it.
  void WaitUntilGone(Window window, double seconds);
  // The window's title, "" when it has none or is gone.
  std::string Title(Window window);
  // The window's pixels as the X server holds them, rows from the top.
  pc::RgbFrame Photograph(Window window);
  // Gives the window the keyboard focus and types the keys with XTEST
  // (xdotool's key names).
  void Type(Window window, const std::vector<std::string>& keys);
  // Moves the pointer to (x, y) in the window.
  void MovePointer(Window window, int x, int y);
  // Moves the pointer into the window and clicks its first button there.
  void Click(Window window);
  void Resize(Window window, int width, int height);
  // Asks the window to close, as a window manager's close button does.
  void Close(Window window);
  // Destroys the window from this client, under the program that made it.
  void Destroy(Window window);
  // Cuts the connection of the client that made the window.
  void KillClient(Window window);
  // Ends the X server with the signal, as a crash or a logout would.
  void KillServer(int signal);

 private:
  pid_t server_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// Another client on the display that destroys every top-level window as
// soon as it is made, before its program can map it, until it is itself
// destroyed.
class WindowDestroyer {
 public:
  explicit WindowDestroyer(const std::string& display_name);
  ~WindowDestroyer();
  WindowDestroyer(const WindowDestroyer&) = delete;
  WindowDestroyer& operator=(const WindowDestroyer&) = delete;

  int destroyed() const { return destroyed_; }

 private:
  void Run();

  Display* display_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<int> destroyed_{0};
  std::thread thread_;
};

// A program started with DISPLAY set to the session's display; standard
// output and error go to files that the test reads.
class Program {
 public:
  Program(const std::vector<std::string>& argv, const std::string& directory,
          const std::vector<std::string>& environment);
  ~Program();
  // The exit code (128 + signal when killed by one), or nullopt when the
  // program is still running after `seconds`.
  std::optional<int> Wait(double seconds);
  bool Running();
  void Signal(int signal);
  std::string Output() const;
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  std::string out_path_, err_path_;
};

// Where the picture of `source_width` x `source_height` shows a source pixel
// unmixed in a window of the given size, per axis: one window coordinate per
// source coordinate (-1 where none shows unmixed).
std::vector<int> UnmixedSamples(int picture_offset, int picture_size, int sharp_size, int source_size);

// Compares the window's photograph with a capture: every source pixel at an
// unmixed position, and black bars around the 4:3 picture. "" when equal,
// else what differs.
std::string CompareWithCapture(const pc::RgbFrame& photo, const pc::RgbFrame& capture);

bool IsBlank(const pc::RgbFrame& photo);

}  // namespace xtest
