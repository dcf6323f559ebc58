// SPDX-License-Identifier: MIT
// The whole show on the headless host, with no recording, as seconds of show
// per second of work; next to it, libopenmpt rendering the same stretches of
// music alone, the part of the work no faster host can avoid.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "carol_list.h"
#include "platform/capture.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/recorder/frame_writer.h"
#include "platform/headless/recorder/sink.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sound_engine/engine_state.h"
#include "scenes/show_status.h"
#include "sequence/demo_main.h"

namespace {

struct ShowRun {
  int exit_code = 0;
  double seconds = 0;  // of virtual time
};

ShowRun RunShow(const std::string& script, std::function<void(std::int64_t)> on_retrace = nullptr,
                bool music_ahead = false) {
  pc::HeadlessHost host(pc::ParseKeyScript(script));
  host.on_retrace = std::move(on_retrace);
  host.HeadlessAudioOutput().music_ahead = music_ahead;
  std::ostringstream out, err;
  pc::BootMachine(host, XMAS_RUN_DIR, out, err);
  const int code = pc::RunProgram(DemoMain);
  return {code, pc::TicksToSeconds(host.Now())};
}

std::string Key(double at, const char* name) { return std::to_string(at) + " " + name + "\n"; }

// Device "5", each carol to its end, the exit entry: each key goes in where
// the show, run with the script so far, stopped to wait for one.
const std::string& WholeShowScript() {
  static const std::string script = [] {
    std::string s = Key(0.5, "5");
    s += Key(RunShow(s).seconds + 0.5, "Enter");
    for (int carol = 2; carol <= 4; ++carol) {
      const double waits = RunShow(s).seconds;
      s += Key(waits + 0.5, "Down") + Key(waits + 0.7, "Enter");
    }
    return s;
  }();
  return script;
}

void WholeShow(benchmark::State& state) {
  const std::string& script = WholeShowScript();
  double show_seconds = 0;
  for (auto _ : state) {
    const ShowRun run = RunShow(script);
    if (run.exit_code != 0) state.SkipWithError("the show did not end normally");
    show_seconds += run.seconds;
  }
  state.counters["show_s_per_s"] = benchmark::Counter(show_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(WholeShow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same show recorded as xmasdemo-record records it without PNG, video
// or sound files: every frame converted, hashed and traced, the music read
// ahead on a thread of its own.
void RecordedShow(benchmark::State& state) {
  const std::string& script = WholeShowScript();
  const auto trace_path =
      std::filesystem::temp_directory_path() / ("xmas-bench-trace-" + std::to_string(getpid()) + ".txt");
  double show_seconds = 0;
  for (auto _ : state) {
    const std::unique_ptr<rec::Sink> trace = rec::MakeTraceSink(trace_path);
    std::string error;
    if (!trace->Start(error)) state.SkipWithError(error.c_str());
    rec::FrameWriter frames({trace.get()});
    const ShowRun run = RunShow(
        script, [&](std::int64_t frame) { frames.Add(frame, CurrentShowStatus()); }, /*music_ahead=*/true);
    error = frames.Finish();
    trace->Finish(error);
    if (run.exit_code != 0 || !error.empty()) state.SkipWithError("the recording did not end normally");
    show_seconds += run.seconds;
  }
  std::filesystem::remove(trace_path);
  state.counters["show_s_per_s"] = benchmark::Counter(show_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(RecordedShow)->Unit(benchmark::kMillisecond)->UseRealTime();

// A module played from its start for a while, as the show plays it.
struct Stretch {
  std::string title;
  double seconds = 0;
};

// The show's stretches of music in order (menu, carol, menu, ...), read off
// the engine at every retrace of one run. The menu swaps modules between two
// retraces, so a stretch ends where the title playing changes.
const std::vector<Stretch>& ShowStretches() {
  static const std::vector<Stretch> stretches = [] {
    std::vector<Stretch> found;
    RunShow(WholeShowScript(), [&](std::int64_t) {
      engine::Player& p = engine::Engine().player;
      std::lock_guard lock(p.mutex);
      if (!p.music_on || !p.output_on || !p.module) return;
      if (found.empty() || found.back().title != p.title) found.push_back({p.title, 0});
      found.back().seconds += 1 / pc::kRetraceRate;
    });
    return found;
  }();
  return stretches;
}

void ModulesAudioOnly(benchmark::State& state) {
  std::map<std::string, std::vector<char>> by_title;
  std::vector<std::string> modules = {"Mainmenu.gdm"};
  for (const Carol& carol : kCarols) modules.emplace_back(carol.module);
  for (const std::string& name : modules) {
    std::ifstream in(std::filesystem::path(XMAS_RUN_DIR) / name, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ostringstream log;
    by_title[openmpt::module(bytes.data(), bytes.size(), log).get_metadata("title")] = std::move(bytes);
  }
  const std::vector<Stretch>& stretches = ShowStretches();
  if (stretches.empty()) state.SkipWithError("the show played no music");
  constexpr int kRate = 44100;
  std::vector<std::int16_t> buffer(2 * 1024);
  double audio_seconds = 0;
  for (auto _ : state) {
    for (const Stretch& stretch : stretches) {
      const std::vector<char>& bytes = by_title.at(stretch.title);
      std::ostringstream log;
      openmpt::module mod(bytes.data(), bytes.size(), log);
      mod.set_repeat_count(-1);
      mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
      auto frames = static_cast<std::size_t>(stretch.seconds * kRate);
      while (frames > 0)
        frames -= mod.read_interleaved_stereo(kRate, std::min<std::size_t>(frames, 1024), buffer.data());
      audio_seconds += stretch.seconds;
    }
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
  state.counters["stretches"] = static_cast<double>(stretches.size());
}
BENCHMARK(ModulesAudioOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
// The recorder's work for each changed graphics screen: its 320x200 pixels
// through the DAC into RGB. The yardstick copies as many bytes.
pc::ScreenState PatternedScreen() {
  pc::ScreenState screen;
  screen.mode = pc::VideoMode::Graphics;
  for (std::size_t i = 0; i < screen.video.size(); ++i) screen.video[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (std::size_t i = 0; i < screen.dac.size(); ++i) screen.dac[i] = static_cast<std::uint8_t>(i % 64);
  return screen;
}

void GraphicsToRgb(benchmark::State& state) {
  const pc::ScreenState screen = PatternedScreen();
  pc::RgbFrame frame;
  for (auto _ : state) {
    pc::CaptureInto(screen, frame);
    benchmark::DoNotOptimize(frame.rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GraphicsToRgb);

void CopyRgbFrame(benchmark::State& state) {
  pc::RgbFrame from, to;
  pc::CaptureInto(PatternedScreen(), from);
  to.rgb.resize(from.rgb.size());
  for (auto _ : state) {
    std::memcpy(to.rgb.data(), from.rgb.data(), from.rgb.size());
    benchmark::DoNotOptimize(to.rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyRgbFrame);

const bool kShow = CompareWith("WholeShow/real_time", "ModulesAudioOnly/real_time") &&
                   CompareWith("RecordedShow/real_time", "ModulesAudioOnly/real_time") &&
                   CompareWith("GraphicsToRgb", "CopyRgbFrame");

}  // namespace
