// Measures the real host on this machine. Prints the CPU time the process
// used, the spread of the retrace intervals and of the intervals between
// pictures put on screen, and how far the played counter lags behind the
// moment the audio device takes each frame.
//   sdl_host_check [SECONDS]      a picture fading in and out with a tone
//   sdl_host_check show FROM SECONDS
//                                 the show itself (keys come from the window),
//                                 measured from FROM seconds after the start
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sdl/sdl_host.h"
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
  std::printf("pictures put on screen: %zu, %.1f a second; %s\n", pictures.size(),
              double(ms.size()) / seconds, IntervalFigures(ms).c_str());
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
  std::printf("audio (%s, %d frames a buffer): played counter behind the device by min %.2f, median %.2f, max %.2f ms over %zu markers\n",
              SDL_GetCurrentAudioDriver(), dynamic_cast<pc::SdlAudio&>(audio).Obtained().samples, lag.front(), lag[lag.size() / 2], lag.back(), lag.size());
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

}  // namespace

int main(int argc, char** argv) {
  const bool show = argc > 1 && std::string(argv[1]) == "show";
  const double seconds = NumberArgument(argc, argv, show ? 3 : 1, 30.0);
  pc::SdlHost::CatchStopSignals();
  std::string error;
  auto host = pc::SdlHost::Create(error);
  if (!host) {
    std::cerr << "sdl_host_check: no display (" << error << ")\n";
    return 1;
  }
  pc::BootMachine(*host, std::filesystem::current_path(), std::cout, std::cerr);
  if (show) return MeasureShow(*host, NumberArgument(argc, argv, 2, 20.0), seconds);
  Tone tone;
  Timeline timeline;
  double cpu = 0, wall = 0;
  const int code = pc::RunProgram([&] {
    ResetShowState();
    const bool sound = host->Audio().Open({44100, 2, 16}, [&tone](std::int16_t* out, std::size_t n) { tone.Pull(out, n); });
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
