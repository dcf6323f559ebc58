// SPDX-License-Identifier: MIT
// Measures the real host on this machine. Prints the CPU time the process
// used, the spread of the retrace intervals and of the intervals between
// pictures put on screen, and how far the played counter lags behind the
// moment the audio device takes each frame.
//   sdl_host_check [SECONDS]      a picture fading in and out with a tone
//   sdl_host_check show FROM SECONDS
//                                 the show itself (keys come from the window),
//                                 measured from FROM seconds after the start
//   sdl_host_check compare KEYS [SECONDS]
//                                 the show with the keys of a key script, then
//                                 the window's yardstick replaying what it put
//                                 on screen and played, each in a process of
//                                 its own: peak memory, launch to first picture
//                                 and CPU of each, and the window's ratios
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sound_engine/engine_state.h"
#include "platform/vga.h"
#include "sequence/demo_main.h"
#include "tables/shared_state.h"
#include "video/palette.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A tone whose frames are counted; each frame that is a multiple of
// `marker_every` is a marker whose hand-over time to the device is noted.
struct Tone {
  int rate = 44100;
  std::uint64_t rendered = 0;
  std::uint64_t marker_every = 22050;
  std::vector<std::pair<std::uint64_t, Clock::time_point>> markers;
  std::atomic<bool> recording{false};
  std::mutex mutex;

  void Pull(std::int16_t* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
      const auto v = static_cast<std::int16_t>(3000 * std::sin(2 * M_PI * 440.0 * double(rendered + i) / rate));
      out[2 * i] = out[2 * i + 1] = v;
    }
    const std::uint64_t first = rendered, last = rendered + frames;
    rendered = last;
    if (!recording) return;
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex);
    for (std::uint64_t m = (first + marker_every - 1) / marker_every * marker_every; m < last; m += marker_every)
      markers.emplace_back(m, now);
  }
};

void FillPicture() {
  pc::SetVideoMode(pc::VideoMode::Graphics);
  pc::Address video = pc::VideoMemory();
  for (int y = 0; y < pc::kScreenHeight; ++y)
    for (int x = 0; x < pc::kScreenWidth; ++x) video[y * pc::kScreenWidth + x] = static_cast<std::uint8_t>(x + y);
}

struct Retrace {
  std::int64_t index;
  Clock::time_point at;  // on waking for it, before its picture is made
};

// What was measured: the retraces as they started and the moments their
// pictures were on screen (a retrace whose screen did not change puts none).
struct Timeline {
  std::vector<Retrace> retraces;
  std::vector<Clock::time_point> pictures;
};

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Mean, median, 99th percentile and maximum of the intervals, in ms.
std::string IntervalFigures(std::vector<double> ms) {
  const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
  double var = 0;
  for (double v : ms) var += (v - mean) * (v - mean);
  std::sort(ms.begin(), ms.end());
  char text[160];
  std::snprintf(text, sizeof text, "interval mean %.4f ms, sd %.4f ms, min %.3f, median %.3f, p99 %.3f, max %.3f ms",
                mean, std::sqrt(var / double(ms.size())), ms.front(), ms[ms.size() / 2], ms[ms.size() * 99 / 100],
                ms.back());
  return text;
}

// Intervals between retraces shown one after the other; the drift is how
// far the last one is from where the first one and 70.086 Hz put it.
void ReportRetraces(const std::vector<Retrace>& shown) {
  std::vector<double> ms;
  std::size_t skipped = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (shown[i].index != shown[i - 1].index + 1) {
      skipped += static_cast<std::size_t>(shown[i].index - shown[i - 1].index - 1);
      continue;
    }
    ms.push_back(Millis(shown[i].at - shown[i - 1].at));
  }
  if (ms.empty()) return;
  // Each retrace's distance from the 70.086 Hz grid; the drift compares the
  // median of the first and the last tenth, which single late frames do not move.
  std::vector<double> off;
  for (const Retrace& s : shown)
    off.push_back(Millis(s.at - shown.front().at) - double(s.index - shown.front().index) * 1000.0 / 70.086);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const std::size_t tenth = std::max<std::size_t>(1, off.size() / 10);
  const double drift = median({off.end() - tenth, off.end()}) - median({off.begin(), off.begin() + tenth});
  const double total = std::chrono::duration<double>(shown.back().at - shown.front().at).count();
  std::printf("retraces shown: %zu, skipped %zu; %s\n", shown.size(), skipped, IntervalFigures(ms).c_str());
  std::printf("drift: %.3f ms over %.2f s\n", drift, total);
}

// The intervals between pictures as they reached the screen: what a viewer
// sees of the timing, presenting included.
void ReportPictures(const std::vector<Clock::time_point>& pictures) {
  std::vector<double> ms;
  for (std::size_t i = 1; i < pictures.size(); ++i) ms.push_back(Millis(pictures[i] - pictures[i - 1]));
  if (ms.empty()) return;
  const double seconds = std::chrono::duration<double>(pictures.back() - pictures.front()).count();
  std::printf("pictures put on screen: %zu, %.1f a second; %s\n", pictures.size(), double(ms.size()) / seconds,
              IntervalFigures(ms).c_str());
}

void Report(const Timeline& timeline, double cpu, double wall) {
  std::printf("CPU: %.2f s over %.2f s = %.1f%% of one core\n", cpu, wall, 100 * cpu / wall);
  ReportRetraces(timeline.retraces);
  ReportPictures(timeline.pictures);
}

void MeasureAudioLatency(pc::AudioOutput& audio, Tone& tone) {
  tone.recording = true;
  std::vector<std::pair<std::uint64_t, Clock::time_point>> reported;
  std::uint64_t next = (audio.FramesPlayed() / tone.marker_every + 1) * tone.marker_every;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < end) {
    if (audio.FramesPlayed() > next) {
      reported.emplace_back(next, Clock::now());
      next += tone.marker_every;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  tone.recording = false;
  std::lock_guard lock(tone.mutex);
  std::vector<double> lag;
  for (const auto& [frame, at] : reported)
    for (const auto& [m, taken] : tone.markers)
      if (m == frame) lag.push_back(std::chrono::duration<double, std::milli>(at - taken).count());
  if (lag.empty()) {
    std::printf("audio: no markers measured\n");
    return;
  }
  std::sort(lag.begin(), lag.end());
  std::printf(
      "audio (%s, %d frames a buffer): played counter behind the device by min %.2f, median %.2f, max %.2f ms over %zu "
      "markers\n",
      SDL_GetCurrentAudioDriver(), dynamic_cast<pc::SdlAudio&>(audio).Obtained().samples, lag.front(),
      lag[lag.size() / 2], lag.back(), lag.size());
}

// The show with the retraces from `from` to `from + seconds` recorded; the
// program ends there. Ended before (its own end, a closed window, Ctrl+C),
// what was measured up to then is reported.
int MeasureShow(pc::SdlHost& host, double from, double seconds) {
  Timeline timeline;
  double cpu0 = 0, cpu = -1, wall = 0;
  const Clock::time_point start = Clock::now();
  Clock::time_point begun;
  auto measured_to_now = [&] {
    cpu = CpuSeconds() - cpu0;
    wall = std::chrono::duration<double>(Clock::now() - begun).count();
  };
  host.on_retrace = [&](std::int64_t retrace) {
    const Clock::time_point now = Clock::now();
    const double t = std::chrono::duration<double>(now - start).count();
    if (t < from) return;
    if (timeline.retraces.empty()) {
      cpu0 = CpuSeconds();
      begun = now;
    }
    timeline.retraces.push_back({retrace, now});
    if (t >= from + seconds) {
      measured_to_now();
      pc::EndProgram(0);
    }
  };
  host.on_picture = [&] {
    if (!timeline.retraces.empty()) timeline.pictures.push_back(Clock::now());
  };
  const int code = pc::RunProgram(DemoMain);
  host.on_retrace = nullptr;
  host.on_picture = nullptr;
  if (timeline.retraces.size() < 2) return code;
  if (cpu < 0) measured_to_now();
  Report(timeline, cpu, wall);
  return code;
}

// Argument i as a number, or `fallback` when it is not given.
double NumberArgument(int argc, char** argv, int i, double fallback) {
  return i < argc ? std::atof(argv[i]) : fallback;
}

// A scripted key as the window's own event: text for a character, a key
// press for the named keys.
bool PushKey(const std::string& key) {
  SDL_Event e{};
  if (key.size() == 1 && key[0] >= ' ' && key[0] < 127) {
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = key[0];
    return SDL_PushEvent(&e) == 1;
  }
  static const std::vector<std::pair<std::string, SDL_Keycode>> named = {
      {"\r", SDLK_RETURN},
      {"\x1b", SDLK_ESCAPE},
      {pc::ExtendedKey(pc::scan::kUp), SDLK_UP},
      {pc::ExtendedKey(pc::scan::kDown), SDLK_DOWN},
      {pc::ExtendedKey(pc::scan::kLeft), SDLK_LEFT},
      {pc::ExtendedKey(pc::scan::kRight), SDLK_RIGHT}};
  for (const auto& [text, sym] : named) {
    if (text != key) continue;
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return SDL_PushEvent(&e) == 1;
  }
  return false;
}

// Whole microseconds: the log is written as the show plays, and numbers
// with a fraction cost the window several times more to print.
std::int64_t MicrosSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// The show from its start, each key of the script pushed at its retrace, up
// to the program's end or `seconds`. Written to `log`, with microseconds
// since the start, for the yardstick to replay:
//   P us n x y w h ...   the window's areas a picture put on screen
//   A us rate channels taps separation   the audio device opened
//   M us title           the music started ("-": stopped)
// The first picture is also told on standard output, for the launch time.
int PlayShow(pc::SdlHost& host, const std::vector<pc::ScriptedKey>& keys, const std::string& log_path, double seconds,
             Clock::time_point start) {
  std::ofstream log(log_path);
  std::size_t next_key = 0;
  bool audio_told = false, first_told = false;
  const openmpt::module* playing = nullptr;
  host.on_retrace = [&](std::int64_t retrace) {
    const pc::Ticks now = retrace * pc::kTicksPerRetrace;
    for (; next_key < keys.size() && keys[next_key].at <= now; ++next_key)
      if (!PushKey(keys[next_key].key)) std::cerr << "sdl_host_check: a key it cannot type\n";
    engine::Player& p = engine::Engine().player;
    std::lock_guard lock(p.mutex);
    if (!audio_told && host.Audio().IsOpen()) {
      log << "A " << MicrosSince(start) << ' ' << p.format.rate << ' ' << p.format.channels << ' '
          << p.interpolation_taps << ' ' << p.separation << '\n';
      audio_told = true;
    }
    const openmpt::module* now_playing = p.music_on ? p.module.get() : nullptr;
    if (now_playing != playing) log << "M " << MicrosSince(start) << ' ' << (now_playing ? p.title : "-") << '\n';
    playing = now_playing;
    if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds) pc::EndProgram(0);
  };
  host.Display().on_put = [&](const SDL_Rect* areas, int count) {
    log << "P " << MicrosSince(start) << ' ' << count;
    for (int i = 0; i < count; ++i)
      log << ' ' << areas[i].x << ' ' << areas[i].y << ' ' << areas[i].w << ' ' << areas[i].h;
    log << '\n';
    if (!first_told) std::printf("first picture\n"), std::fflush(stdout);
    first_told = true;
  };
  const int code = pc::RunProgram(DemoMain);
  host.on_retrace = nullptr;
  host.Display().on_put = nullptr;
  return code;
}

// What a child process took: its peak memory, the time from its launch to
// the first picture it told of, and its CPU over its whole run.
struct ChildFigures {
  double peak_mb = 0, first_picture_ms = -1, cpu_percent = 0;
  int exit_code = -1;
};

ChildFigures RunChild(const std::vector<std::string>& argv) {
  ChildFigures figures;
  int out[2];
  if (pipe(out) != 0) return figures;
  const Clock::time_point launched = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line == "first picture" && figures.first_picture_ms < 0)
      figures.first_picture_ms = Millis(Clock::now() - launched);
    else std::printf("%s\n", line.c_str());
    line.clear();
  }
  close(out[0]);
  int status = 0;
  rusage used{};
  wait4(pid, &status, 0, &used);
  const double wall = std::chrono::duration<double>(Clock::now() - launched).count();
  const double cpu = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  figures.peak_mb = static_cast<double>(used.ru_maxrss) / 1024.0;
  figures.cpu_percent = 100 * cpu / wall;
  figures.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return figures;
}

// The window playing the show, then its yardstick replaying that run, one
// after the other on the same display.
int Compare(const std::string& keys_path, const std::string& seconds) {
#if defined(XMAS_WINDOW_YARDSTICK)
  char folder[] = "/tmp/sdl_host_check.XXXXXX";
  if (!mkdtemp(folder)) {
    std::cerr << "sdl_host_check: no scratch folder\n";
    return 1;
  }
  const std::string log = std::string(folder) + "/puts.txt";
  const std::string self_path = std::filesystem::canonical("/proc/self/exe").string();
  const ChildFigures window = RunChild({self_path, "play", keys_path, log, seconds});
  if (window.exit_code != 0) {
    std::filesystem::remove_all(folder);
    std::cerr << "sdl_host_check: the window's run ended with " << window.exit_code << "\n";
    return 1;
  }
  const ChildFigures yardstick = RunChild({XMAS_WINDOW_YARDSTICK, log, std::filesystem::current_path().string()});
  std::filesystem::remove_all(folder);
  if (yardstick.exit_code != 0) {
    std::cerr << "sdl_host_check: the yardstick's run ended with " << yardstick.exit_code << "\n";
    return 1;
  }
  std::printf("%-30s %10s %10s %8s\n", "", "window", "yardstick", "ratio");
  auto row = [](const char* what, double a, double b) {
    std::printf("%-30s %10.2f %10.2f %7.2fx\n", what, a, b, a / b);
  };
  row("peak RSS, MB", window.peak_mb, yardstick.peak_mb);
  row("launch to first picture, ms", window.first_picture_ms, yardstick.first_picture_ms);
  row("CPU, % of a core", window.cpu_percent, yardstick.cpu_percent);
  return 0;
#else
  (void)keys_path, (void)seconds;
  std::cerr << "sdl_host_check: built without the window's yardstick (bench/)\n";
  return 1;
#endif
}

std::vector<pc::ScriptedKey> ReadKeyScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::invalid_argument("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return pc::ParseKeyScript(text.str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "compare") {
    if (argc < 3) {
      std::cerr << "usage: sdl_host_check compare KEYS [SECONDS]\n";
      return 2;
    }
    return Compare(argv[2], argc > 3 ? argv[3] : "1e9");
  }
  if (mode == "play" && argc < 5) {
    std::cerr << "usage: sdl_host_check play KEYS LOG SECONDS\n";
    return 2;
  }
  const bool show = mode == "show";
  const double seconds = NumberArgument(argc, argv, show ? 3 : 1, 30.0);
  const Clock::time_point launched = Clock::now();
  std::vector<pc::ScriptedKey> keys;
  try {
    if (mode == "play") keys = ReadKeyScript(argv[2]);
  } catch (const std::invalid_argument& e) {
    std::cerr << "sdl_host_check: " << e.what() << "\n";
    return 2;
  }
  pc::SdlHost::CatchStopSignals();
  std::string error;
  auto host = pc::SdlHost::Create(error);
  if (!host) {
    std::cerr << "sdl_host_check: no display (" << error << ")\n";
    return 1;
  }
  pc::BootMachine(*host, std::filesystem::current_path(), std::cout, std::cerr);
  if (mode == "play") return PlayShow(*host, keys, argv[3], std::atof(argv[4]), launched);
  if (show) return MeasureShow(*host, NumberArgument(argc, argv, 2, 20.0), seconds);
  Tone tone;
  Timeline timeline;
  double cpu = 0, wall = 0;
  const int code = pc::RunProgram([&] {
    ResetShowState();
    const bool sound =
        host->Audio().Open({44100, 2, 16}, [&tone](std::int16_t* out, std::size_t n) { tone.Pull(out, n); });
    std::printf("audio device: %s\n", sound ? SDL_GetCurrentAudioDriver() : "does not respond");
    FillPicture();
    host->on_retrace = [&timeline](std::int64_t retrace) { timeline.retraces.push_back({retrace, Clock::now()}); };
    host->on_picture = [&timeline] { timeline.pictures.push_back(Clock::now()); };
    const double cpu0 = CpuSeconds();
    const Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
      GrabPalette(0);
      FadePalette(1);
      FadePalette(2);
    }
    cpu = CpuSeconds() - cpu0;
    wall = std::chrono::duration<double>(Clock::now() - start).count();
    host->on_retrace = nullptr;
    host->on_picture = nullptr;
    Report(timeline, cpu, wall);
    if (sound) MeasureAudioLatency(host->Audio(), tone);
  });
  return code;
}
