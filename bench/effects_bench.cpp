// SPDX-License-Identifier: MIT
// One effect frame of each mode, drawing and page flow, without the retrace
// wait and the copy to video memory that the song scene adds. The yardstick
// is Memcpy/64000 of the page benchmarks in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bench/ratios.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "scenes/effects/effects.h"
#include "sequence/demo_main.h"
#include "tests/effect_tables.h"

namespace {

// A machine with the intro's tables, set up as the scene reaches the mode
// (every earlier mode first, as the rotating and band effects rely on), and
// run for a while so the effect is in its steady state.
EffectAngles Prepare(std::int16_t mode) {
  static std::unique_ptr<pc::HeadlessHost> host;
  static std::ostringstream out, err;
  host = std::make_unique<pc::HeadlessHost>();
  pc::BootMachine(*host, std::filesystem::temp_directory_path(), out, err);
  ResetShowState();
  effect_tables::FillIntroTables();
  for (std::int16_t m = 0; m <= mode; ++m) SetupEffect(m);
  EffectAngles angles;
  for (int frame = 0; frame < 200; ++frame) kEffects[mode].frame(angles);
  return angles;
}

void BM_EffectFrame(benchmark::State& state, const Effect& effect) {
  EffectAngles angles = Prepare(effect.mode);
  for (auto _ : state) {
    effect.frame(angles);
    benchmark::ClobberMemory();
  }
  state.SetLabel(effect.name);
}
// Every effect but the fractal, which is measured on its own below.
const bool kEffectFrames = [] {
  for (const Effect& effect : kEffects) {
    if (effect.mode == effect::Fractal) continue;
    benchmark::RegisterBenchmark("BM_EffectFrame", BM_EffectFrame, effect)
        ->ArgName("mode")
        ->Arg(effect.mode)
        ->Unit(benchmark::kMicrosecond);
    CompareWith("BM_EffectFrame/mode:" + std::to_string(effect.mode), "Memcpy/64000");
  }
  return true;
}();

// The fractal's cost depends on its parameters, so each iteration renders
// the same scene frame: the first (every sample escapes early) or frame 200.
void BM_FractalEffectFrame(benchmark::State& state) {
  const auto frame = static_cast<int>(state.range(0));
  EffectAngles angles = Prepare(effect::Fractal);
  SharedState& s = Shared();
  for (auto _ : state) {
    s.FractalParamA = static_cast<std::int16_t>(2 * frame);
    s.FractalParamB = static_cast<std::int16_t>(800 - 6 * frame);
    kEffects[effect::Fractal].frame(angles);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FractalEffectFrame)->ArgName("frame")->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);
const bool kFractalFrames = CompareWith("BM_FractalEffectFrame/frame:0", "Memcpy/64000") &&
                            CompareWith("BM_FractalEffectFrame/frame:200", "Memcpy/64000");

}  // namespace
