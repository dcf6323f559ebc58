// SPDX-License-Identifier: MIT
// The window's yardstick: the least a program can do to show what the window
// showed and play what it played. A bare SDL2 window puts the same areas at
// the same times, each a plain fill, and libopenmpt plays the same music
// with the same settings on an SDL audio device opened as the window's is.
// It wakes at each retrace (70.086 Hz) and looks at its events, as a program
// showing pictures at that rate must.
//   window_yardstick LOG MUSIC_FOLDER
// LOG is what `sdl_host_check play` wrote; the music's files are found in
// MUSIC_FOLDER by their titles. The first picture is told on standard output.
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Event {
  char kind = 0;  // P, A or M, as in the log
  std::int64_t us = 0;
  std::vector<SDL_Rect> areas;                           // P
  int rate = 0, channels = 0, taps = 0, separation = 0;  // A
  std::string title;                                     // M; "-" stops the music
};

// The log, read as it is replayed, so that it takes no memory of note. Its
// numbers are read straight from the line: a string stream a line would cost
// more than the puts themselves and raise the floor the window is held to.
class LogReader {
 public:
  explicit LogReader(const std::string& path) : in_(path) {
    if (!in_) throw std::runtime_error("cannot read " + path);
  }
  bool Next(Event& e) {
    if (!std::getline(in_, line_)) return false;
    at_ = line_.data();
    end_ = line_.data() + line_.size();
    e = Event{};
    bool ok = at_ != end_;
    if (ok) e.kind = *at_++;
    ok = ok && Number(e.us);
    if (e.kind == 'P') {
      int count = 0;
      ok = ok && Number(count) && count >= 1;
      if (ok) e.areas.resize(static_cast<std::size_t>(count));
      for (SDL_Rect& r : e.areas) ok = ok && Number(r.x) && Number(r.y) && Number(r.w) && Number(r.h);
    } else if (e.kind == 'A') {
      ok = ok && Number(e.rate) && Number(e.channels) && Number(e.taps) && Number(e.separation);
    } else if (e.kind == 'M') {
      while (ok && at_ != end_ && *at_ == ' ') ++at_;
      e.title.assign(at_, end_);
      ok = ok && !e.title.empty();
    } else {
      ok = false;
    }
    if (!ok) throw std::runtime_error("a line it cannot read: " + line_);
    return true;
  }

 private:
  // A number after one space.
  template <typename T>
  bool Number(T& value) {
    if (at_ == end_ || *at_ != ' ') return false;
    const auto [next, error] = std::from_chars(at_ + 1, end_, value);
    if (error != std::errc{}) return false;
    at_ = next;
    return true;
  }

  std::ifstream in_;
  std::string line_;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
};

// The module file in `folder` whose header holds `title` (a GDM file's
// title is the 32 bytes after its four-byte signature).
std::vector<std::uint8_t> ModuleTitled(const std::string& folder, const std::string& title) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".gdm") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 36) continue;
    const std::string name(reinterpret_cast<const char*>(&bytes[4]), 32);
    if (name.substr(0, name.find('\0')) == title) return bytes;
  }
  throw std::runtime_error("no module titled " + title + " in " + folder);
}

struct Music {
  std::mutex mutex;
  std::unique_ptr<openmpt::module> module;
  int rate = 44100, channels = 2, taps = 8, separation = 100;

  static void Pull(void* self, Uint8* stream, int bytes) {
    auto& music = *static_cast<Music*>(self);
    std::lock_guard lock(music.mutex);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const auto frames = static_cast<std::size_t>(bytes) / 2 / static_cast<std::size_t>(music.channels);
    if (!music.module) {
      std::fill(out, out + frames * static_cast<std::size_t>(music.channels), std::int16_t{0});
    } else if (music.channels == 2) {
      music.module->read_interleaved_stereo(music.rate, frames, out);
    } else {
      music.module->read(music.rate, frames, out);
    }
  }
};

int Run(const std::string& log_path, const std::string& folder) {
  const Clock::time_point start = Clock::now();
  // The window's size: the first picture puts the whole of it.
  LogReader log(log_path);
  std::deque<Event> ahead;  // read, not yet replayed
  for (Event e; ahead.empty() || ahead.back().kind != 'P';) {
    if (!log.Next(e)) throw std::runtime_error("no picture in the log");
    ahead.push_back(std::move(e));
  }
  const SDL_Point size{ahead.back().areas[0].w, ahead.back().areas[0].h};
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  SDL_Window* window =
      SDL_CreateWindow("window yardstick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, 0);
  if (!window) throw std::runtime_error(SDL_GetError());
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) throw std::runtime_error(SDL_GetError());

  Music music;
  SDL_AudioDeviceID device = 0;
  Uint32 fill = 0;
  constexpr double kRetraceUs = 1e6 / 70.086;
  auto put = [&](const std::vector<SDL_Rect>& areas) {
    fill = fill * 1664525u + 1013904223u;
    for (const SDL_Rect& r : areas) SDL_FillRect(surface, &r, fill);
    SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size()));
  };
  // The first picture goes up as soon as the window is there, the launch's
  // floor; the rest follow at the window's times.
  put(ahead.back().areas);
  std::printf("first picture\n");
  std::fflush(stdout);
  ahead.pop_back();
  auto next = [&](Event& e) {
    if (ahead.empty()) return log.Next(e);
    e = std::move(ahead.front());
    ahead.pop_front();
    return true;
  };
  Event e;
  bool more = next(e);
  for (std::int64_t retrace = 0; more; ++retrace) {
    const double now_us = static_cast<double>(retrace) * kRetraceUs;
    std::this_thread::sleep_until(
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(now_us)));
    SDL_Event ignored;
    while (SDL_PollEvent(&ignored)) {
    }
    for (; more && static_cast<double>(e.us) <= now_us; more = next(e)) {
      if (e.kind == 'P') {
        put(e.areas);
      } else if (e.kind == 'A') {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
        music.rate = e.rate;
        music.channels = e.channels;
        SDL_AudioSpec want{}, got{};
        want.freq = e.rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(e.channels);
        want.samples = e.rate > 32000 ? 1024 : 512;
        want.callback = &Music::Pull;
        want.userdata = &music;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (!device) throw std::runtime_error(SDL_GetError());
        SDL_PauseAudioDevice(device, 0);
        music.taps = e.taps;
        music.separation = e.separation;
      } else {
        std::unique_ptr<openmpt::module> module;
        if (e.title != "-") {
          std::ostringstream quiet;
          module = std::make_unique<openmpt::module>(ModuleTitled(folder, e.title), quiet);
          module->set_repeat_count(-1);
          module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, music.taps);
          module->set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, music.separation);
        }
        std::lock_guard lock(music.mutex);
        music.module.swap(module);
      }
    }
  }
  if (device) SDL_CloseAudioDevice(device);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: window_yardstick LOG MUSIC_FOLDER\n";
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "window_yardstick: " << e.what() << "\n";
    return 1;
  }
}
