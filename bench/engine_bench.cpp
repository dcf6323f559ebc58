// SPDX-License-Identifier: MIT
// The engine's audio path (what a host's pull runs: chunked rendering under
// the lock, gain, conversion, position marks) against libopenmpt rendering
// the same module directly with the same settings.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

#include "bench/ratios.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/sound_engine/engine_state.h"
#include "sound/engine.h"
#include "tools/gdm/gdm_writer.h"

namespace {

constexpr std::size_t kPullFrames = 1024;  // a typical host buffer request
constexpr int kRate = 44100;
// Reaches only the two direct benchmarks below; EnginePull never passes it, so a change here
// alters the yardstick alone and the two would no longer render alike.
constexpr int kSincTaps = 8;

// Eight channels of looped samples, a note on every channel every other row,
// so the mixer always has a full load.
std::vector<std::uint8_t> BusyModule() {
  gdm::Module m;
  m.channel_pans = {0, 15, 4, 11, 8, 8, 2, 13};
  for (int s = 0; s < 2; ++s) {
    gdm::Sample sample;
    sample.name = "wave";
    // Sample 0 is one square wave of 60 and -60. Sample 1 is four ramps of 64 steps, each from -64
    // (i % 64 = 0) to 62 (i % 64 = 63), so both fit a signed byte.
    for (int i = 0; i < 256; ++i)
      sample.data.push_back(static_cast<std::int8_t>(s == 0 ? (i < 128 ? 60 : -60) : (i % 64) * 2 - 64));
    sample.loop = true;
    // The loop spans all 256 values, so a note keeps sounding until the next one replaces it.
    sample.loop_end = 256;
    m.samples.push_back(sample);
  }
  m.patterns.resize(2);
  // Pitches differ by channel, row and pattern. For p = 1, row = 2, ch = 4 the note is Note(4,
  // 11), from 3 + 4 % 3 and (2 + 20 + 1) % 12, with sample number 1; odd channels take number 2.
  for (int p = 0; p < 2; ++p)
    for (int row = 0; row < gdm::kRows; row += 2)
      for (int ch = 0; ch < 8; ++ch)
        m.patterns[p].At(row, ch) = {gdm::Note(3 + ch % 3, (row + ch * 5 + p) % 12),
                                     static_cast<std::uint8_t>(1 + ch % 2),
                                     {{{gdm::kVibrato, 0x34}}}};
  m.orders = {0, 1};
  return gdm::Write(m);
}

void LibopenmptDirect(benchmark::State& state) {
  const auto bytes = BusyModule();
  std::ostringstream log;
  openmpt::module mod(bytes, log);
  // Repeats without end; otherwise the module would run out during a long measurement and later
  // reads would render nothing.
  mod.set_repeat_count(-1);
  mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, kSincTaps);
  std::vector<std::int16_t> out(2 * kPullFrames);
  for (auto _ : state) {
    mod.read_interleaved_stereo(kRate, kPullFrames, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // Items are stereo frames, so the reported rate divided by 44100 is how many times faster than
  // playback the rendering runs.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPullFrames));
}
BENCHMARK(LibopenmptDirect);

// The float buffer selects libopenmpt's float overload. No comparison names this benchmark, so it
// shows in the console but gets no ratio.
void LibopenmptDirectFloat(benchmark::State& state) {
  const auto bytes = BusyModule();
  std::ostringstream log;
  openmpt::module mod(bytes, log);
  mod.set_repeat_count(-1);
  mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, kSincTaps);
  std::vector<float> out(2 * kPullFrames);
  for (auto _ : state) {
    mod.read_interleaved_stereo(kRate, kPullFrames, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPullFrames));
}
BENCHMARK(LibopenmptDirectFloat);

// The high-quality stereo device (key "5": 44.1 kHz, sinc, full separation)
// playing the same module at full volume, pulled as a host pulls it.
void EnginePull(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("xmas-bench-engine-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // Each ofstream is a temporary that closes at the end of its statement, so both files are
    // complete before the machine boots on this directory.
    const auto driver = engine::DriverFile();
    std::ofstream(dir / "DRIVER.MSE", std::ios::binary)
        .write(reinterpret_cast<const char*>(driver.data()), static_cast<std::streamsize>(driver.size()));
    const auto module = BusyModule();
    std::ofstream(dir / "BUSY.GDM", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  }
  pc::HeadlessHost host;
  std::ostringstream out, err;
  pc::BootMachine(host, dir, out, err);
  std::int16_t port = -1;
  std::uint8_t irq = 255, dma = 255;
  std::int16_t flags = 0;
  ModuleHeaderRecord header{};
  if (LoadDriver("DRIVER.MSE", 0, 44, 4096, port, irq, dma) != 0) {
    state.SkipWithError("driver did not load");
  } else {
    const pc::DosHandle file = pc::OpenDosFileOrFail("BUSY.GDM");
    LoadModule(file, 0, flags, header);
    pc::CloseDosFile(file);
  }
  // SkipWithError does not return: the timed loop is skipped, but the cleanup at the end still
  // runs. After a failed driver load flags is still 0, so the first message stands.
  if (flags != 0) state.SkipWithError("module did not load");
  StartOutput(8, 1);
  StartMusic();
  SetMusicVolume(63);
  std::vector<std::int16_t> samples(2 * kPullFrames);
  for (auto _ : state) {
    engine::PullAudio(samples.data(), kPullFrames);
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPullFrames));
  // Resets the engine while the host it was booted with still exists; host is destroyed only when
  // the function returns.
  engine::ResetEngine();
  std::filesystem::remove_all(dir);
}
BENCHMARK(EnginePull);
// Both strings must equal the registered benchmark names, or no ratio is printed.
const bool kEnginePull = CompareWith("EnginePull", "LibopenmptDirect");

}  // namespace
