// SPDX-License-Identifier: MIT
// The page primitives against a memcpy of the same number of bytes: one
// between two separately allocated spaces (which may sit at the same offset
// modulo 4 KiB, so stores seem to feed the next loads) and the fastest one,
// between cache-line aligned buffers half of 4 KiB apart; the blurs also
// against a plain loop of vector copies between those buffers.
#include <benchmark/benchmark.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>
#include <memory>
#include <string>

#include "bench/ratios.h"
#include "tables/shared_state.h"
#include "video/blur_loops.h"
#include "video/pages.h"

namespace {

struct Pages {
  std::unique_ptr<pc::Space> a = std::make_unique<pc::Space>();
  std::unique_ptr<pc::Space> b = std::make_unique<pc::Space>();
  Pages() {
    for (std::size_t i = 0; i < pc::kSpaceSize; ++i) a->bytes[i] = static_cast<std::uint8_t>(i * 7);
  }
};

// The demo's own two pages, where the blur runs in the show.
struct SharedPages {
  std::unique_ptr<SharedState> s = std::make_unique<SharedState>();
  SharedPages() {
    for (std::size_t i = 0; i < pc::kSpaceSize; ++i) s->FrontPage.bytes[i] = static_cast<std::uint8_t>(i * 7);
  }
  pc::Address Front() { return {&s->FrontPage, 0}; }
  pc::Address Back() { return {&s->BackPage, 0}; }
};

void Memcpy(benchmark::State& state) {
  Pages p;
  const auto bytes = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::memcpy(p.b->data(), p.a->data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(Memcpy)->Arg(57600)->Arg(64000);

// Cache-line aligned buffers whose source and destination sit 2 KiB apart
// modulo 4 KiB.
struct alignas(64) Buffers {
  std::uint8_t source_bytes[pc::kSpaceSize + 2048];
  std::uint8_t destination[pc::kSpaceSize];
  Buffers() { std::memset(source_bytes, 7, sizeof source_bytes); }
  const std::uint8_t* source() const { return source_bytes + 2048; }
};

void FastestMemcpy(benchmark::State& state) {
  const auto buffers = std::make_unique<Buffers>();
  const auto bytes = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::memcpy(buffers->destination, buffers->source(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(FastestMemcpy)->Arg(57600)->Arg(64000);

#if defined(__x86_64__)
// The same bytes copied by a plain loop of 64-byte vector loads and stores:
// what any loop that stores 64 bytes at a time reaches at best, since the
// library's memcpy moves them with string instructions that are faster here.
[[gnu::target("avx512f")]] void VectorCopyLoop(benchmark::State& state) {
  const auto buffers = std::make_unique<Buffers>();
  const auto bytes = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    for (std::size_t i = 0; i < bytes; i += 64)
      _mm512_store_si512(buffers->destination + i, _mm512_load_si512(buffers->source() + i));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
const bool kVectorCopyLoop = [] {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) {
    benchmark::RegisterBenchmark("VectorCopyLoop", VectorCopyLoop)->Arg(57600)->Arg(64000);
    CompareWith("VectorCopyLoop/57600", "FastestMemcpy/57600");
  }
  return true;
}();
#endif

void BM_BlurRows(benchmark::State& state) {
  SharedPages p;
  for (auto _ : state) {
    BlurRows(p.Front(), p.Back(), 28800);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 57600);
}
BENCHMARK(BM_BlurRows);
const bool kBlurRows = CompareWith("BM_BlurRows", "FastestMemcpy/57600") &&
                       CompareWith("BM_BlurRows", "Memcpy/57600") && CompareWith("BM_BlurRows", "VectorCopyLoop/57600");

void BM_BlurPage(benchmark::State& state) {
  SharedPages p;
  for (auto _ : state) {
    BlurPage(p.Front(), p.Back());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_BlurPage);
const bool kBlurPage = CompareWith("BM_BlurPage", "FastestMemcpy/64000") &&
                       CompareWith("BM_BlurPage", "Memcpy/64000") && CompareWith("BM_BlurPage", "VectorCopyLoop/64000");

// Each blur loop this CPU runs, chosen explicitly: what a CPU with fewer
// vector units than this one would take.
void BlurRowsWithLoop(benchmark::State& state, BlurLoop loop) {
  SharedPages p;
  for (auto _ : state) {
    BlurRowsWith(loop, p.Front(), p.Back(), 28800);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 57600);
}
const bool kBlurLoops = [] {
  for (const BlurLoop loop : BlurLoopsThisCpuRuns()) {
    const std::string name = std::string("BlurRowsWith/") + BlurLoopName(loop);
    benchmark::RegisterBenchmark(name.c_str(), BlurRowsWithLoop, loop);
    CompareWith(name, "FastestMemcpy/57600");
  }
  return true;
}();

void BM_CopyPage(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    CopyPage({p.a.get(), 320}, {p.b.get(), 0});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_CopyPage);
const bool kCopyPage = CompareWith("BM_CopyPage", "Memcpy/64000");

void BM_CopyPageOneRowUpInPlace(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    CopyPage({p.a.get(), 320}, {p.a.get(), 0});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_CopyPageOneRowUpInPlace);
const bool kCopyPageUp = CompareWith("BM_CopyPageOneRowUpInPlace", "Memcpy/64000");

void BM_CopyDwords(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    CopyDwords({p.a.get(), 0}, {p.b.get(), 0}, 14400);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 57600);
}
BENCHMARK(BM_CopyDwords);
const bool kCopyDwords = CompareWith("BM_CopyDwords", "Memcpy/57600");

}  // namespace
