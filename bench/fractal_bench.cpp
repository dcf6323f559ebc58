// SPDX-License-Identifier: MIT
// One fractal frame: the song scene's first frame, where every sample
// escapes within 9 iterations, and a later one where most samples run all 20.
// The Memcpy/64000 yardstick of the page benchmarks moves about as many bytes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ratios.h"
#include "video/fractal.h"

namespace {

void BM_RenderFractal(benchmark::State& state) {
  auto page = std::make_unique<pc::Space>();
  auto buffer = std::make_unique<pc::Space>();
  const auto frame = static_cast<int>(state.range(0));
  // The scene moves a by 2 and b by -6 a frame, from 0 and 800.
  const auto a = static_cast<std::int16_t>(2 * frame);
  const auto b = static_cast<std::int16_t>(800 - 6 * frame);
  for (auto _ : state) {
    RenderFractal({page.get(), 0}, {buffer.get(), 0}, a, b);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 3638);  // samples
}
BENCHMARK(BM_RenderFractal)->ArgName("frame")->Arg(0)->Arg(200);
const bool kRenderFractal = CompareWith("BM_RenderFractal/frame:0", "Memcpy/64000") &&
                            CompareWith("BM_RenderFractal/frame:200", "Memcpy/64000");

}  // namespace
