// SPDX-License-Identifier: MIT
// The fractal frame: rows of samples in vector lanes, the lower half mirrored.
#include "video/fractal.h"

#include <array>
#include <cstring>

#include "platform/target_clones.h"
#include "video/pages.h"

namespace {

constexpr int kSamples = 107;  // columns 0, 3, ..., 318
// Lanes padded to whole blocks of the widest vector, so the vector loop
// needs no scalar remainder; the padding lanes are computed and thrown away.
constexpr int kBlock = 16;
constexpr int kLanes = 112;
static_assert(kLanes % kBlock == 0 && kLanes >= kSamples);
constexpr int kMaxIterations = 20;
constexpr std::uint32_t kEscapeSquare = 1000000;
constexpr int kFirstColumnX = -800;

// The escape counts of one row of samples, a block of lanes at a time and
// every lane of a block stepped together, so that the compiler keeps a block
// in registers (one vector of 16 with AVX-512) through all its iterations,
// and a block whose samples have all escaped stops. Products are taken as
// unsigned 32-bit values, as the fixed-point rules say, which also keeps the
// lanes that have already escaped (and run on with garbage) free of overflow.
// A lane's `alive` mask drops to 0 at its first failed test and never comes
// back, so its count is frozen exactly where the scalar loop would stop.
XMAS_TARGET_CLONES("avx512f", "avx2", "default")
void IterateRow(std::int32_t y, std::int32_t a_prime, std::int32_t b, std::array<std::uint32_t, kLanes>& count) {
  const auto ci = static_cast<std::uint32_t>(y - a_prime);
  for (int first = 0; first < kLanes; first += kBlock) {
    std::uint32_t zr[kBlock], zi[kBlock], cr[kBlock], alive[kBlock], n[kBlock];
    for (int k = 0; k < kBlock; ++k) {
      const std::int32_t x = kFirstColumnX + 3 * (first + k);
      zr[k] = static_cast<std::uint32_t>(x);
      zi[k] = static_cast<std::uint32_t>(y);
      cr[k] = static_cast<std::uint32_t>(x - b);
      alive[k] = ~0u;
      n[k] = 1;
    }
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
      std::uint32_t any = 0;
      for (int k = 0; k < kBlock; ++k) {
        const std::uint32_t sr = zr[k] * zr[k];
        const std::uint32_t si = zi[k] * zi[k];
        const std::uint32_t still = alive[k] & (sr + si < kEscapeSquare ? ~0u : 0u);
        alive[k] = still;
        n[k] -= still;  // still is 0 or all ones: adds 1 while the sample lives
        any |= still;
        const std::uint32_t product = zr[k] * zi[k];
        zi[k] = static_cast<std::uint32_t>(static_cast<std::int32_t>(product) >> 8) + ci;
        zr[k] = static_cast<std::uint32_t>(static_cast<std::int32_t>(sr - si) >> 9) + cr[k];
      }
      if (any == 0) break;
    }
    for (int k = 0; k < kBlock; ++k) count[first + k] = n[k];
  }
}

// Each sample widened to three bytes: 321 in all, of which byte 320 is
// written but never shown.
void StoreRowBuffer(pc::Address row_buffer, const std::array<std::uint32_t, kLanes>& count) {
  std::array<std::uint8_t, 3 * kSamples> row;
  for (int k = 0; k < kSamples; ++k) {
    const auto value = static_cast<std::uint8_t>(count[k] * 4);
    row[3 * k] = row[3 * k + 1] = row[3 * k + 2] = value;
  }
  if (row_buffer.Contiguous(row.size())) {
    std::memcpy(row_buffer.Pointer(), row.data(), row.size());
    return;
  }
  for (std::size_t i = 0; i < row.size(); ++i) row_buffer[static_cast<int>(i)] = row[i];
}

}  // namespace

void RenderFractal(pc::Address page, pc::Address row_buffer, std::int16_t a, std::int16_t b) {
  // Only the low 8 bits of a >> 3, read as a signed byte, move the picture.
  const auto a_prime = static_cast<std::int8_t>(static_cast<std::uint16_t>(a) >> 3);
  std::array<std::uint32_t, kLanes> count{};
  for (int y = -99; y <= 0; y += 3) {
    const int r = y + 100;
    const int m = 198 - r;
    IterateRow(y, a_prime, b, count);
    StoreRowBuffer(row_buffer, count);
    for (int row : {r, r + 1, r + 2, m, m + 1, m + 2}) {
      CopyDwords(row_buffer, page + row * kRowBytes, kRowBytes / 4);
    }
  }
}
