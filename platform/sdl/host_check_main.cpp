// Measures the real host on this machine. Prints the CPU time the process
// used, the spread of the retrace intervals, and how far the played counter
// lags behind the moment the audio device takes each frame.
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
#include "sequence/shared_state.h"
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

struct Shown {
  std::int64_t retrace;
  Clock::time_point at;
};

// Intervals between retraces shown one after the other; the drift is how
// far the last one is from where the first one and 70.086 Hz put it.
void Report(const std::vector<Shown>& shown, double cpu, double wall) {
  std::vector<double> ms;
  std::size_t skipped = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (shown[i].retrace != shown[i - 1].retrace + 1) {
      skipped += static_cast<std::size_t>(shown[i].retrace - shown[i - 1].retrace - 1);
      continue;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(shown[i].at - shown[i - 1].at).count());
  }
  if (ms.empty()) return;
  const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
  double var = 0;
  for (double v : ms) var += (v - mean) * (v - mean);
  // Each retrace's distance from the 70.086 Hz grid; the drift compares the
  // median of the first and the last tenth, which single late frames do not move.
  std::vector<double> off;
  for (const Shown& s : shown)
    off.push_back(std::chrono::duration<double, std::milli>(s.at - shown.front().at).count() -
                  double(s.retrace - shown.front().retrace) * 1000.0 / 70.086);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const std::size_t tenth = std::max<std::size_t>(1, off.size() / 10);
  const double drift = median({off.end() - tenth, off.end()}) - median({off.begin(), off.begin() + tenth});
  const double total = std::chrono::duration<double>(shown.back().at - shown.front().at).count();
  std::sort(ms.begin(), ms.end());
  std::printf("CPU: %.2f s over %.2f s = %.1f%% of one core\n", cpu, wall, 100 * cpu / wall);
  std::printf("retraces shown: %zu, skipped %zu; interval mean %.4f ms, sd %.4f ms, min %.3f, median %.3f, p99 %.3f, max %.3f ms\n",
              shown.size(), skipped, mean, std::sqrt(var / double(ms.size())), ms.front(), ms[ms.size() / 2],
              ms[ms.size() * 99 / 100], ms.back());
  std::printf("drift: %.3f ms over %.2f s\n", drift, total);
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
// program ends there.
int MeasureShow(pc::SdlHost& host, double from, double seconds) {
  std::vector<Shown> shown;
  double cpu0 = 0, cpu = 0;
  const Clock::time_point start = Clock::now();
  Clock::time_point begun;
  host.on_retrace = [&](std::int64_t retrace) {
    const Clock::time_point now = Clock::now();
    const double t = std::chrono::duration<double>(now - start).count();
    if (t < from) return;
    if (shown.empty()) {
      cpu0 = CpuSeconds();
      begun = now;
    }
    shown.push_back({retrace, now});
    if (t >= from + seconds) {
      cpu = CpuSeconds() - cpu0;
      pc::EndProgram(0);
    }
  };
  const int code = pc::RunProgram(DemoMain);
  host.on_retrace = nullptr;
  if (shown.size() > 1) Report(shown, cpu, std::chrono::duration<double>(shown.back().at - begun).count());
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
  std::vector<Shown> shown;
  double cpu = 0, wall = 0;
  const int code = pc::RunProgram([&] {
    CreateSharedState();
    ResetSavedPalette();
    const bool sound = host->Audio().Open({44100, 2, 16}, [&tone](std::int16_t* out, std::size_t n) { tone.Pull(out, n); });
    std::printf("audio device: %s\n", sound ? SDL_GetCurrentAudioDriver() : "does not respond");
    FillPicture();
    host->on_retrace = [&shown](std::int64_t retrace) { shown.push_back({retrace, Clock::now()}); };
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
    Report(shown, cpu, wall);
    if (sound) MeasureAudioLatency(host->Audio(), tone);
  });
  return code;
}
