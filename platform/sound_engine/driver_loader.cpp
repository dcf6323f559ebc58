// LoadDriver: reads one record of the driver file and opens its device.
#include <algorithm>
#include <array>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sound_engine/engine_state.h"
#include "sound/engine.h"

namespace engine {
namespace {

// Codes of LoadDriver.
constexpr std::int16_t kDeviceSilent = 6;  // "does not respond"
constexpr std::int16_t kNoIdentification = 10;
constexpr std::int16_t kShortRead = 11;
constexpr std::int16_t kOpenFailureBase = 40;  // plus the DOS error number
constexpr std::int16_t kDosFileNotFound = 2;

constexpr int kMinRate = 8000;
constexpr int kMinBufferFrames = 256;
constexpr int kMaxBufferFrames = 16384;

std::unique_ptr<EngineState> g_engine = std::make_unique<EngineState>();

// The rate setting is in kHz; 11, 22 and 44 stand for the 11025 Hz family.
int RateFromSetting(std::uint8_t setting) {
  return setting % 11 == 0 ? setting / 11 * 11025 : setting * 1000;
}

int InterpolationTaps(Interpolation i) {
  switch (i) {
    case Interpolation::None: return 1;
    case Interpolation::Linear: return 2;
    case Interpolation::Cubic: return 4;
    case Interpolation::Sinc: return 8;
  }
  return 1;
}

void CloseDevice(Device& device) {
  // Closing waits for a pull in progress, which needs the player's lock:
  // never hold it here.
  device.output->Close();
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  p.module.reset();
  p.output_on = false;
  p.music_on = false;
}

}  // namespace

EngineState& Engine() { return *g_engine; }

void ResetEngine() {
  if (auto device = g_engine->device.lock()) CloseDevice(*device);
  g_engine = std::make_unique<EngineState>();
}

std::shared_ptr<Device> LiveDevice() {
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
  return static_cast<std::uint64_t>(elapsed * format_.rate / pc::kTicksPerSecond);
}

void ClockOutput::CatchUp() {
  if (!open_) return;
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

std::int16_t LoadDriver(const char* file_name, std::int32_t offset, std::uint8_t rate_setting,
                        std::int16_t buffer_size, std::int16_t& /*base_port*/,
                        std::uint8_t& /*interrupt_line*/, std::uint8_t& /*dma_channel*/) {
  using namespace engine;
  ResetEngine();
  const auto file = pc::OpenDosFile(file_name);
  if (!file) return kOpenFailureBase + kDosFileNotFound;
  std::array<std::uint8_t, kDriverRecordSize> record{};
  std::size_t got = 0;
  if (offset >= 0 && static_cast<std::uint32_t>(offset) < pc::DosFileSize(*file)) {
    pc::SeekDosFile(*file, static_cast<std::uint32_t>(offset));
    got = pc::ReadDosFile(*file, record);
  }
  pc::CloseDosFile(*file);
  if (!HasDriverId(std::span(record.data(), got))) return kNoIdentification;
  if (got < record.size()) return kShortRead;

  auto device = std::make_shared<Device>();
  device->settings = DecodeDriverRecord(record);
  const DriverSettings& s = device->settings;
  if (!PlayableSettings(s)) return kDeviceSilent;
  device->format = {std::clamp(RateFromSetting(rate_setting), kMinRate, s.rate), s.channels, s.bits,
                    std::clamp<int>(buffer_size, kMinBufferFrames, kMaxBufferFrames)};
  if (s.silent) {
    device->clock = std::make_unique<ClockOutput>();
    device->output = device->clock.get();
  } else {
    device->output = &pc::TheMachine().host->Audio();
  }
  {
    Player& p = Engine().player;
    std::lock_guard lock(p.mutex);
    p.format = device->format;
    p.interpolation_taps = InterpolationTaps(s.interpolation);
    p.separation = s.separation;
  }
  if (!device->output->Open(device->format, PullAudio)) return kDeviceSilent;
  Engine().device = device;
  pc::AtProgramExit([device] { CloseDevice(*device); });
  return 0;
}
