// SPDX-License-Identifier: MIT
// LoadDriver: reads one record of the driver file and opens its device.
#include <algorithm>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sound_engine/driver_reader.h"
#include "platform/sound_engine/engine_state.h"
#include "sound/engine.h"

namespace engine {
namespace {

// Holds the one engine state and connects it to an output device. LoadDriver discards the previous
// state, reads the settings, prepares the player and opens either the host's audio or, for a
// silent device, a ClockOutput, which pulls and discards music as time passes. That clock moves
// only when CatchUpDevice is called.
std::unique_ptr<EngineState> g_engine = std::make_unique<EngineState>();

void CloseDevice(Device& device) {
  // Closing waits for a pull in progress, which needs the player's lock:
  // never hold it here.
  device.output->Close();
  Player& p = Engine().player;
  StopReader(p);
  std::lock_guard lock(p.mutex);
  p.module.reset();
  p.title.clear();
  DropBlocks(p);
  p.output_on = false;
  p.music_on = false;
}

}  // namespace

EngineState& Engine() { return *g_engine; }

void ResetEngine() {
  // The old device is closed before the state is replaced, because CloseDevice reaches the player
  // through Engine().
  if (auto device = g_engine->device.lock()) CloseDevice(*device);
  g_engine = std::make_unique<EngineState>();
}

std::shared_ptr<Device> CatchUpDevice() {
  auto device = Engine().device.lock();
  if (device && device->clock) device->clock->CatchUp();
  return device;
}

bool ClockOutput::Open(const pc::AudioFormat& format, pc::AudioPull pull) {
  format_ = format;
  pull_ = std::move(pull);
  opened_at_ = pc::TheMachine().host->Now();
  pulled_ = 0;
  open_ = true;
  return true;
}

void ClockOutput::Close() {
  open_ = false;
  pull_ = nullptr;
}

std::uint64_t ClockOutput::FramesPlayed() const {
  if (!open_) return pulled_;
  const pc::Ticks elapsed = pc::TheMachine().host->Now() - opened_at_;
  // Half a second at 44100 frames per second gives 22050.
  return static_cast<std::uint64_t>(elapsed * format_.rate / pc::kTicksPerSecond);
}

void ClockOutput::CatchUp() {
  if (!open_) return;
  // The target is fixed once, so time passing during the pulls is left to the next call. With
  // 10000 frames due, the pulls are 4096, 4096 and 1808.
  const std::uint64_t due = FramesPlayed();
  while (pulled_ < due) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(due - pulled_, 4096));
    discard_.resize(n * static_cast<std::size_t>(format_.channels));
    pull_(discard_.data(), n);
    pulled_ += n;
  }
}

}  // namespace engine

std::int16_t EmsPresent() { return 0; }

std::int16_t LoadDriver(const char* file_name, std::int32_t offset, std::uint8_t rate_setting, std::int16_t buffer_size,
                        std::int16_t& /*base_port*/, std::uint8_t& /*interrupt_line*/, std::uint8_t& /*dma_channel*/) {
  using namespace engine;
  ResetEngine();
  auto device = std::make_shared<Device>();
  if (const std::int16_t code = ReadDriverRecord(file_name, offset, device->settings); code != 0) return code;
  const DriverSettings& s = device->settings;
  device->format = DeviceFormat(s, rate_setting, buffer_size);
  if (s.silent) {
    device->clock = std::make_unique<ClockOutput>();
    device->output = device->clock.get();
  } else {
    device->output = &pc::TheMachine().host->Audio();
  }
  {
    // The player gets its format before Open, which hands PullAudio to the output.
    Player& p = Engine().player;
    std::lock_guard lock(p.mutex);
    p.format = device->format;
    p.interpolation_taps = InterpolationTaps(s.interpolation);
    p.separation = s.separation;
  }
  if (!device->output->Open(device->format, PullAudio)) return kDeviceSilent;
  if (device->output->WantsMusicAhead()) StartReader(Engine().player);
  Engine().device = device;
  // The engine holds the device weakly; the copy in this exit handler keeps it alive after
  // LoadDriver returns.
  pc::AtProgramExit([device] { CloseDevice(*device); });
  return 0;
}
