// SPDX-License-Identifier: MIT
#pragma once
// The loops BlurPage and BlurRows can run between two pages. Each gives
// every byte the same; the tests and benchmarks run each one this CPU has,
// not only the one the blur picks, so no loop goes untested on a machine
// that happens to pick another.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/memory.h"

enum class BlurLoop {
  kPlain,        // the compiler's vector code for the baseline instruction set (and WebAssembly)
  kAvx2,         // AVX2 by hand, the row neighbours loaded one byte either side
  kAvx512,       // AVX-512 by hand, the row neighbours loaded one byte either side
  kBytePermute,  // AVX-512 byte permutes: three rows in registers, the left neighbours permuted from them
};

// The loops this CPU can run, the one the blur picks last.
std::vector<BlurLoop> BlurLoopsThisCpuRuns();
const char* BlurLoopName(BlurLoop loop);

// BlurRows through `loop`, which must be one this CPU runs.
void BlurRowsWith(BlurLoop loop, pc::Address source, pc::Address destination, std::uint16_t n);

// The loop itself, on plain pointers: byte i of `destination` from up[i],
// centre[i - 1], centre[i + 1] and down[i], for i below n. Past 320 bytes,
// up and down must be centre - 320 and centre + 320: the rows of one page.
void BlurSpanWith(BlurLoop loop, const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                  std::uint8_t* destination, std::size_t n);
