// SPDX-License-Identifier: MIT
// Arbitrary bytes as a memory image and as a palette file.
#include "fuzz_machine.h"
#include "platform/vga.h"
#include "video/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunOnFiles({"FUZZ.BSV", "FUZZ.PAL"}, data, size, [] {
    pc::SetVideoMode(pc::VideoMode::Graphics);
    LoadMemoryImage("fuzz.bsv", {&Shared().FontSheet, 40000});
    ShowPicture("fuzz.bsv", "fuzz.pal", 2);
  });
  return 0;
}
