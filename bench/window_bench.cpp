// SPDX-License-Identifier: MIT
// The window's scaling on the CPU, a whole changed picture at the default
// window size of a 1600x1200 desktop, against the fastest ways of writing the
// same output bytes, a fill in the cache and SDL's own fill past it; and the
// palette lookup of a whole screen against a copy of its pixels. In the
// window itself the output is the X server's shared memory, which the server
// reads from another core, so there each store costs several times more than
// here.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "platform/sdl/sharp_scaler.h"

namespace {

constexpr SDL_Point kSource{320, 200}, kSharp{1280, 800}, kOut{1280, 960};
constexpr std::size_t kOutPixels = static_cast<std::size_t>(kOut.x) * kOut.y;

// Page-aligned, as the X server's shared memory is.
struct WindowPixels {
  Uint32* pixels = static_cast<Uint32*>(std::aligned_alloc(4096, kOutPixels * 4));
  WindowPixels() { std::memset(pixels, 0, kOutPixels * 4); }
  ~WindowPixels() { std::free(pixels); }
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;
};

void WindowScaling(benchmark::State& state) {
  std::vector<Uint32> source(static_cast<std::size_t>(kSource.x) * kSource.y);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | static_cast<Uint32>(i * 2654435761u >> 8);
  const std::vector<pc::RowChanges> changed(kSource.y, pc::RowChanges::All(kSource.x));
  pc::SharpScaler scaler(kSource, kSharp, kOut);
  WindowPixels out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scaler.Draw(source.data(), changed, out.pixels, kOut.x * 4));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutPixels * 4));
}
BENCHMARK(WindowScaling);

void FillWindowPixels(benchmark::State& state) {
  WindowPixels out;
  int value = 0;
  for (auto _ : state) {
    std::memset(out.pixels, ++value, kOutPixels * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutPixels * 4));
}
BENCHMARK(FillWindowPixels);

// What the window's yardstick does for each picture: SDL's own fill of the
// same rectangle, written past the cache as the window's widening is.
void SdlFillWindowPixels(benchmark::State& state) {
  WindowPixels out;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(out.pixels, kOut.x, kOut.y, 32, kOut.x * 4, SDL_PIXELFORMAT_RGB888);
  Uint32 value = 0;
  for (auto _ : state) {
    SDL_FillRect(surface, nullptr, ++value);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(surface);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutPixels * 4));
}
BENCHMARK(SdlFillWindowPixels);

// A change of the palette looks every pixel of the screen up again, as in
// a fade, against copying the same pixels.
void WindowRecolouring(benchmark::State& state) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(kSource.x) * kSource.y);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  std::array<Uint32, 256> palette{};
  std::vector<Uint32> pixels(indices.size());
  Uint32 step = 0;
  for (auto _ : state) {
    ++step;
    for (std::size_t e = 0; e < palette.size(); ++e)
      palette[e] = 0xFF000000u | static_cast<Uint32>(e * 0x010101u + step);
    for (int y = 0; y < kSource.y; ++y) {
      const std::size_t row = static_cast<std::size_t>(y * kSource.x);
      benchmark::DoNotOptimize(pc::RecolourRow(&indices[row], nullptr, palette, &pixels[row], kSource.x));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WindowRecolouring);

void CopyScreenPixels(benchmark::State& state) {
  std::vector<Uint32> from(static_cast<std::size_t>(kSource.x) * kSource.y), to(from.size());
  for (auto _ : state) {
    ++from[0];
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyScreenPixels);

const bool kWindow = CompareWith("WindowScaling", "FillWindowPixels");
const bool kRecolour = CompareWith("WindowRecolouring", "CopyScreenPixels");
const bool kWindowSdl = CompareWith("WindowScaling", "SdlFillWindowPixels");

}  // namespace
