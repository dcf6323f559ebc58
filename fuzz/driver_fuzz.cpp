// SPDX-License-Identifier: MIT
// Arbitrary bytes as DRIVER.MSE, read at each device's offset and at the
// offset the input's first four bytes name; a driver that loads plays a
// moment of silence.
#include <cstring>

#include "fuzz_machine.h"
#include "platform/sound_engine/device_table.h"
#include "sound/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::int32_t> offsets;
  for (const auto& d : engine::kOutputDevices) offsets.push_back(static_cast<std::int32_t>(d.offset));
  if (size >= 4) {
    std::int32_t own = 0;
    std::memcpy(&own, data, 4);
    offsets.push_back(own);
  }
  fuzz::RunOnFile("DRIVER.MSE", data, size, [&offsets] {
    for (std::int32_t offset : offsets) {
      std::int16_t port = -1;
      std::uint8_t irq = 255, dma = 255;
      if (LoadDriver("DRIVER.MSE", offset, 44, 4096, port, irq, dma) != 0) continue;
      StartOutput(4, 1);
      pc::Host& host = *pc::TheMachine().host;
      host.SleepUntil(host.Now() + pc::kTicksPerRetrace);
      CurrentRow();
      StopOutput();
    }
  });
  return 0;
}
