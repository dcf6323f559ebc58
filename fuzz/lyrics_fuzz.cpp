// SPDX-License-Identifier: MIT
// Arbitrary bytes as a lyric file: the reader stores only records that fit
// the table and keeps the highest position within it.
#include <cstdlib>

#include "fuzz_machine.h"
#include "scenes/lyric_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunOnFile("FUZZ.TXT", data, size, [] {
    std::int16_t last = -1;
    ReadLyricFile("fuzz.txt", last);
    if (last < 0 || last > 12) std::abort();
  });
  return 0;
}
