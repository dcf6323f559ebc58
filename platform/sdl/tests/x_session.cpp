// SPDX-License-Identifier: MIT
// The window tests' X session: Xvfb in a child process, Xlib and xdotool on it.
#include "x_session.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sdl/sdl_display.h"

namespace xtest {
namespace {

// Runs a private X server for the tests and works on the windows other programs open there.
// XSession starts Xvfb and keeps one Xlib connection for finding, photographing, resizing and
// closing windows; keyboard and pointer input goes through xdotool, run as a Program. Program
// forks a child whose output lands in temporary files and reaps it by polling. WindowDestroyer
// works from its own connection and thread. The calls that take a Window need the connection open,
// so they belong after a successful ok() and before KillServer. CompareWithCapture checks a
// photograph against the layout the display code itself computes.
bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A window may vanish while the test looks at it (the program ended): the
// call fails and the test sees an empty answer instead of Xlib ending it.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::string TempFile(const char* stem) {
  std::string path = std::string("/tmp/") + stem + "-XXXXXX";
  // mkstemp replaces the X's with a unique name and creates the file, which stays after the close,
  // so the child can later open it without O_CREAT.
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

}  // namespace

std::string MissingTools() {
  if (!OnPath("Xvfb")) return "Xvfb is not installed (Debian package xvfb)";
  if (!OnPath("xdotool")) return "xdotool is not installed (Debian package xdotool)";
  return {};
}

XSession::XSession(int width, int height) {
  int ready[2];
  if (pipe(ready) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(ready[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    // The write end stays open across exec, so its number still means the same pipe inside Xvfb.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, an Xvfb that dies early leaves no writer: poll wakes, read
  // returns 0, and the constructor ends without waiting the full 20 seconds.
  close(ready[1]);
  // Xvfb writes its display number when it is ready for clients.
  pollfd wait{ready[0], POLLIN, 0};
  // Reading one byte less than the array holds keeps a terminating zero for atoi: "99\n" becomes
  // 99 and the name ":99".
  char number[16] = {};
  if (poll(&wait, 1, 20000) == 1 && read(ready[0], number, sizeof number - 1) > 0) {
    name_ = ":" + std::to_string(std::atoi(number));
    display_ = XOpenDisplay(name_.c_str());
    // The handler is process-wide, so it also covers a WindowDestroyer's connection.
    XSetErrorHandler(IgnoreXErrors);
  }
  close(ready[0]);
}

XSession::~XSession() {
  if (display_) XCloseDisplay(display_);
  // After KillServer, or a failed fork, server_ is -1, and kill(-1) would signal every process the
  // user may signal.
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

std::optional<Window> XSession::FindWindow(const std::string& title, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The search runs at least once, even with zero seconds. Only direct children of the root are
  // looked at, so a window reparented into a frame would be missed.
  do {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a{};
        // A window can carry its title before it is mapped; waiting for IsViewable matters because
        // XGetImage fails on a window that is not viewable.
        if (XFetchName(display_, children[i], &name) && name && title == name &&
            XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
        if (name) XFree(name);
      }
      if (children) XFree(children);
    }
    if (found) return found;
    Pause(0.05);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

void XSession::WaitUntilGone(Window window, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Once the window is gone the call returns 0, which ends the loop; a timeout ends it silently,
  // with the window still there.
  XWindowAttributes a{};
  while (XGetWindowAttributes(display_, window, &a) && std::chrono::steady_clock::now() < end) Pause(0.05);
}

std::string XSession::Title(Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display_, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

pc::RgbFrame XSession::Photograph(Window window) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display_, window, &a)) return {};
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return {};
  pc::RgbFrame photo{a.width, a.height, std::vector<std::uint8_t>(std::size_t(a.width) * a.height * 3)};
  // Counts the zero bits below a colour mask: 0xFF0000 gives 16, so pixel 0x123456 yields
  // (0x120000 >> 16) = 0x12 for red. A zero mask gives 0 instead of looping forever.
  auto shift = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
  };
  const int rs = shift(image->red_mask), gs = shift(image->green_mask), bs = shift(image->blue_mask);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      std::uint8_t* out = &photo.rgb[3 * (std::size_t(y) * a.width + x)];
      out[0] = static_cast<std::uint8_t>((p & image->red_mask) >> rs);
      out[1] = static_cast<std::uint8_t>((p & image->green_mask) >> gs);
      out[2] = static_cast<std::uint8_t>((p & image->blue_mask) >> bs);
    }
  XDestroyImage(image);
  return photo;
}

void XSession::Type(Window window, const std::vector<std::string>& keys) {
  // One xdotool process runs both commands in turn: --sync holds back the keys until the focus has
  // arrived, and 40 is the delay between keys in milliseconds.
  std::vector<std::string> argv = {"/usr/bin/env",         "xdotool", "windowfocus", "--sync",
                                   std::to_string(window), "key",     "--delay",     "40"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  Program xdotool(argv, "/", {"DISPLAY=" + name_});
  // Program's destructor kills a child that is still running, so without this wait the keys could
  // be cut off.
  xdotool.Wait(10);
}

void XSession::MovePointer(Window window, int x, int y) {
  Program xdotool({"/usr/bin/env", "xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                   std::to_string(y)},
                  "/", {"DISPLAY=" + name_});
  xdotool.Wait(10);
}

void XSession::Click(Window window) {
  // The click lands wherever the pointer is, so the move has to finish first; MovePointer waits
  // for its xdotool. The window must be larger than 20 pixels each way.
  MovePointer(window, 20, 20);
  Program xdotool({"/usr/bin/env", "xdotool", "click", "1"}, "/", {"DISPLAY=" + name_});
  xdotool.Wait(10);
}

void XSession::Resize(Window window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // XSync returns after the server has handled the request, so a photograph taken next sees the
  // new size.
  XSync(display_, False);
}

void XSession::Close(Window window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events it selected. That program decides how to react.
  XSendEvent(display_, window, False, NoEventMask, &e);
  XSync(display_, False);
}

void XSession::Destroy(Window window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void XSession::KillClient(Window window) {
  XKillClient(display_, window);
  XSync(display_, False);
}

void XSession::KillServer(int signal) {
  // The connection is closed while the server still lives, because Xlib ends the whole process
  // when it finds a connection broken.
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  kill(server_, signal);
  waitpid(server_, nullptr, 0);
  server_ = -1;
}

WindowDestroyer::WindowDestroyer(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str())) {
  if (!display_) return;
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // The selection is in force before the constructor returns, so a program started afterwards
  // cannot make a window unnoticed.
  XSync(display_, False);
  thread_ = std::thread([this] { Run(); });
}

WindowDestroyer::~WindowDestroyer() {
  // The thread uses display_ until it ends, so it is stopped and joined before the connection is
  // closed.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (display_) XCloseDisplay(display_);
}

void WindowDestroyer::Run() {
  pollfd events{ConnectionNumber(display_), POLLIN, 0};
  while (!stop_) {
    // Xlib may already hold events in its own queue while the socket is quiet, so poll is used
    // only when the queue is empty. Its 20 ms limit lets the loop notice stop_.
    if (!XPending(display_)) {
      poll(&events, 1, 20);
      continue;
    }
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type != CreateNotify) continue;
    XDestroyWindow(display_, e.xcreatewindow.window);
    XFlush(display_);
    ++destroyed_;
  }
}

Program::Program(const std::vector<std::string>& argv, const std::string& directory,
                 const std::vector<std::string>& environment)
    : out_path_(TempFile("xmas-out")), err_path_(TempFile("xmas-err")) {
  pid_ = fork();
  // Both paths were made before the fork, so parent and child agree on them. The parent leaves
  // here; everything below runs in the child and must end in exec or _exit.
  if (pid_ != 0) return;
  if (chdir(directory.c_str()) != 0) _exit(126);
  // "NAME=" alone removes NAME from the environment.
  for (const std::string& setting : environment) {
    // The first '=' splits the setting, so "A=b=c" sets A to "b=c".
    const std::size_t eq = setting.find('=');
    const std::string name = setting.substr(0, eq), value = setting.substr(eq + 1);
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  const int out = open(out_path_.c_str(), O_WRONLY | O_TRUNC);
  const int err = open(err_path_.c_str(), O_WRONLY | O_TRUNC);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // execv does not search PATH, so argv[0] must be a path, and a relative one is resolved from the
  // new directory. Callers wanting a search go through /usr/bin/env.
  execv(args[0], args.data());
  _exit(127);
}

Program::~Program() {
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::remove(out_path_.c_str());
  std::remove(err_path_.c_str());
}

std::optional<int> Program::Wait(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // A child can be reaped only once, so its code is kept and later calls answer from it. Zero
  // seconds still polls once.
  while (!exit_code_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A program ended by SIGKILL (9) reports 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    Pause(0.02);
  }
  return exit_code_;
}

// Tests whether a code exists, not its value: an exit code of 0 also means ended. The poll reaps a
// finished child, so Signal and the destructor do not signal a pid already given back.
bool Program::Running() { return pid_ > 0 && !Wait(0); }

void Program::Signal(int signal) {
  if (Running()) kill(pid_, signal);
}

std::string Program::Output() const { return ReadFile(out_path_); }
std::string Program::Errors() const { return ReadFile(err_path_); }

std::vector<int> UnmixedSamples(int picture_offset, int picture_size, int sharp_size, int source_size) {
  const auto taps = pc::SharpTaps(picture_size, sharp_size, sharp_size / source_size);
  std::vector<std::vector<int>> unmixed(static_cast<std::size_t>(source_size));
  for (int i = 0; i < picture_size; ++i) {
    const pc::SharpTap& t = taps[static_cast<std::size_t>(i)];
    // Zero weight means that this position shows one source pixel alone.
    if (t.weight == 0) unmixed[static_cast<std::size_t>(t.first)].push_back(i);
  }
  std::vector<int> samples;
  // The middle position is the farthest from the blended edges: positions 4, 5, 6 with offset 80
  // give 85.
  for (const auto& at : unmixed) samples.push_back(at.empty() ? -1 : picture_offset + at[at.size() / 2]);
  return samples;
}

std::string CompareWithCapture(const pc::RgbFrame& photo, const pc::RgbFrame& capture) {
  if (photo.rgb.empty()) return "no photograph";
  const pc::DisplayLayout layout = pc::LayOutPicture(photo.width, photo.height, capture.width, capture.height);
  const auto xs = UnmixedSamples(layout.picture.x, layout.picture.w, layout.sharp_width, capture.width);
  const auto ys = UnmixedSamples(layout.picture.y, layout.picture.h, layout.sharp_height, capture.height);
  auto at = [](const pc::RgbFrame& f, int x, int y) {
    const std::uint8_t* p = &f.rgb[3 * (std::size_t(y) * f.width + x)];
    return std::array<std::uint8_t, 3>{p[0], p[1], p[2]};
  };
  std::ostringstream why;
  int wrong = 0;
  for (int y = 0; y < capture.height; ++y)
    for (int x = 0; x < capture.width; ++x) {
      // A source pixel that cannot be sampled ends the comparison at once, since equality could
      // not be shown.
      if (xs[x] < 0 || ys[y] < 0)
        return "source pixel " + std::to_string(x) + "," + std::to_string(y) + " shows nowhere unmixed";
      if (at(photo, xs[x], ys[y]) == at(capture, x, y)) continue;
      if (wrong++ == 0) {
        const auto a = at(photo, xs[x], ys[y]), b = at(capture, x, y);
        why << "pixel " << x << "," << y << " shows " << int(a[0]) << "," << int(a[1]) << "," << int(a[2])
            << " instead of " << int(b[0]) << "," << int(b[1]) << "," << int(b[2]);
      }
    }
  if (wrong) why << " (" << wrong << " pixels differ)";
  const std::array<std::uint8_t, 3> black{0, 0, 0};
  // A zero offset means no bar on that axis. Otherwise one pixel at the middle of each outer edge
  // stands for its bar.
  const bool side_bars = layout.picture.x > 0, top_bars = layout.picture.y > 0;
  if ((side_bars &&
       (at(photo, 0, photo.height / 2) != black || at(photo, photo.width - 1, photo.height / 2) != black)) ||
      (top_bars && (at(photo, photo.width / 2, 0) != black || at(photo, photo.width / 2, photo.height - 1) != black)))
    why << " the bars are not black";
  return why.str();
}

// A failed photograph has no bytes and counts as blank too.
bool IsBlank(const pc::RgbFrame& photo) {
  for (std::uint8_t c : photo.rgb)
    if (c != 0) return false;
  return true;
}

}  // namespace xtest
