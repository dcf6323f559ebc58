// SPDX-License-Identifier: MIT
// Arbitrary bytes as a module: loaded, and when the engine takes them,
// played for a few seconds and stopped as the demo does. Its mutator changes
// modules field by field (module_mutator.h), starting from the real ones.
#include "fuzz_machine.h"
#include "module_mutator.h"
#include "platform/sound_engine/driver_record.h"
#include "sound/engine.h"
#include "sound/music.h"

namespace {

constexpr int kPlayedRetraces = 3 * 70;  // three seconds

void WriteDriverFile() {
  const auto bytes = engine::DriverFile();
  std::ofstream f(fuzz::Directory() / "DRIVER.MSE", std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool driver_written = (WriteDriverFile(), true);
  (void)driver_written;
  fuzz::RunOnFile("FUZZ.GDM", data, size, [] {
    std::int16_t port = -1;
    std::uint8_t irq = 255, dma = 255;
    // The 8-bit mono card: the cheapest device to render, with quantising.
    if (LoadDriver("DRIVER.MSE", 23414, 44, 4096, port, irq, dma) != 0) return;
    const pc::DosHandle file = pc::OpenDosFileOrFail("fuzz.gdm");
    std::int16_t flags = 0;
    LoadModule(file, 0, flags, Music().ModuleHeader);
    pc::CloseDosFile(file);
    if (flags != 0) return;
    StartOutput(static_cast<std::uint8_t>(CountChannels(Music().ModuleHeader)), 1);
    StartMusic();
    SetMusicVolume(63);
    // Long enough for a small module to reach its end and loop, asking the
    // position every retrace as the song scene does.
    pc::Host& host = *pc::TheMachine().host;
    for (int retrace = 0; retrace < kPlayedRetraces; ++retrace) {
      host.SleepUntil(host.Now() + pc::kTicksPerRetrace);
      CurrentOrder(255);
      CurrentRow();
    }
    StopSequence();
  });
  return 0;
}

// libFuzzer's own byte mutator, when the target runs under libFuzzer; a
// replay of mutants (replay_main.cpp) flips a byte instead.
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                                              std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
  std::minstd_rand flips(seed);
  const fuzz::ByteMutator bytes = [&](std::uint8_t* d, std::size_t n, std::size_t max) -> std::size_t {
    if (LLVMFuzzerMutate) return LLVMFuzzerMutate(d, n, max);
    if (n > 0) d[flips() % n] ^= static_cast<std::uint8_t>(1u << flips() % 8);
    return n;
  };
  return fuzz::ModuleMutator(data, size, max_size, seed, bytes).Run();
}
