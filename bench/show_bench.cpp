// The whole show on the headless host, with no recording, as seconds of show
// per second of work; next to it, libopenmpt rendering the four modules'
// audio alone, the part of the work no faster host can avoid.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "sequence/shared_state.h"

namespace {

struct ShowRun {
  int exit_code = 0;
  double seconds = 0;  // of virtual time
};

ShowRun RunShow(const std::string& script) {
  pc::HeadlessHost host(pc::ParseKeyScript(script));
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

void ModulesAudioOnly(benchmark::State& state) {
  std::vector<std::vector<char>> files;
  for (const char* name : {"Mainmenu.gdm", "deck.gdm", "hark.gdm", "jingle.gdm"}) {
    std::ifstream in(std::filesystem::path(XMAS_RUN_DIR) / name, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  constexpr int kRate = 44100;
  std::vector<std::int16_t> buffer(2 * 1024);
  double audio_seconds = 0;
  for (auto _ : state) {
    for (const auto& bytes : files) {
      std::ostringstream log;
      openmpt::module mod(bytes.data(), bytes.size(), log);
      mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
      std::size_t frames = 0;
      while (const std::size_t n = mod.read_interleaved_stereo(kRate, 1024, buffer.data())) frames += n;
      audio_seconds += static_cast<double>(frames) / kRate;
    }
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(ModulesAudioOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
