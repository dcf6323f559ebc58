// The page primitives against a memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "video/pages.h"

namespace {

struct Pages {
  std::unique_ptr<pc::Space> a = std::make_unique<pc::Space>();
  std::unique_ptr<pc::Space> b = std::make_unique<pc::Space>();
  Pages() {
    for (std::size_t i = 0; i < pc::kSpaceSize; ++i) a->bytes[i] = static_cast<std::uint8_t>(i * 7);
  }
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

void BM_BlurRows(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    BlurRows({p.a.get(), 0}, {p.b.get(), 0}, 28800);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 57600);
}
BENCHMARK(BM_BlurRows);

void BM_BlurPage(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    BlurPage({p.a.get(), 0}, {p.b.get(), 0});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_BlurPage);

void BM_CopyPage(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    CopyPage({p.a.get(), 320}, {p.b.get(), 0});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_CopyPage);

void BM_CopyPageOneRowUpInPlace(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    CopyPage({p.a.get(), 320}, {p.a.get(), 0});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_CopyPageOneRowUpInPlace);

void BM_CopyDwords(benchmark::State& state) {
  Pages p;
  for (auto _ : state) {
    CopyDwords({p.a.get(), 0}, {p.b.get(), 0}, 14400);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 57600);
}
BENCHMARK(BM_CopyDwords);

}  // namespace
