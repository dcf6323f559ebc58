// SPDX-License-Identifier: MIT
// The device choice screen, its keys' drivers, and the driver's error messages.
#include "sound/sound_device.h"

#include <array>

#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "sound/engine.h"
#include "video/palette.h"
#include "video/pictures.h"

namespace {

SoundDeviceState g_sound_device;

struct DeviceKey {
  std::string_view key;
  std::int32_t offset;
};

// The keys of the choice screen and the drivers they pick. The records lie
// in the file in the order 5, 6, 4, 1, 2, 3.
constexpr std::array<DeviceKey, 6> kDeviceKeys = {{
    {"1", 34830},
    {"2", 45260},
    {"3", 55707},
    {"4", 23414},
    {"5", 0},
    {"6", 12278},
}};

constexpr std::string_view kDriverFile = "DRIVER.MSE";
constexpr std::int16_t kRateSetting = 44;
constexpr std::int16_t kBufferSize = 4096;
constexpr std::int16_t kDetect = -1;       // base port: let the driver find it
constexpr std::int16_t kDetectByte = 255;  // interrupt line and DMA channel

struct DriverError {
  std::int16_t code;
  const char* text;
};

constexpr std::array<DriverError, 11> kDriverErrors = {{
    {1, "Base I/O address autodetection failure"},
    {2, "IRQ level autodetection failure"},
    {3, "DMA channel autodetection failure"},
    {4, "DMA channel not supported"},
    {6, "Sound device does not respond"},
    {7, "Memory control blocks destroyed"},
    {8, "Insufficient memory for mixing buffers"},
    {9, "Insufficient memory for MSE file"},
    {10, "MSE has invalid identification string (corrupt/non-existant)"},
    {11, "MSE disk read failure"},
    {12, "MVSOUND.SYS not loaded (required for PAS use)"},
}};

}  // namespace

SoundDeviceState& SoundDevice() { return g_sound_device; }
void ResetSoundDevice() { g_sound_device = {}; }

std::string DriverErrorMessage(std::int16_t code) {
  for (const DriverError& e : kDriverErrors)
    if (e.code == code) return e.text;
  return "Unknown error on MSE startup" + std::string(code >= 0 ? " " : "") + std::to_string(code);
}

void SelectSoundCard() {
  // The steps of ShowPicture without its clearing of video memory: the mode
  // switch before this has just cleared it.
  BlankPalette();
  SendPaletteFile("SNDCARD.PAL");
  GrabPalette(2);
  LoadMemoryImage("SNDCARD.BSV", pc::VideoMemory());
  FadePalette(3);

  // A key pressed before the screen came up is taken at once.
  const std::string key = pc::PollUntilKey();
  for (const DeviceKey& k : kDeviceKeys) {
    if (key == k.key) {
      SoundDevice().DriverOffset = k.offset;
      FadePalette(2);
      return;
    }
  }
  pc::SetVideoMode(pc::VideoMode::Text);
  pc::PrintErrorLine("A sound card is required for this demo...");
  pc::EndProgram(1);
}

// The memory the program would give back to DOS before the engine takes its
// share has no counterpart here: the engine does not share our memory.
void LoadSoundDriver() {
  std::int16_t base_port = kDetect, interrupt_line = kDetectByte, dma_channel = kDetectByte;
  const std::int16_t code = EngineLoadDriver(kDriverFile, SoundDevice().DriverOffset, kRateSetting, kBufferSize,
                                             base_port, interrupt_line, dma_channel);
  if (code == 0) return;
  pc::PrintErrorLine(DriverErrorMessage(code));
  pc::EndProgram(1);
}

std::int16_t EngineLoadDriver(std::string_view file_name, std::int32_t offset, std::int16_t rate_setting,
                              std::int16_t buffer_size, std::int16_t& base_port, std::int16_t& interrupt_line,
                              std::int16_t& dma_channel) {
  const std::string name(file_name);  // c_str() is the zero-terminated copy
  auto irq = static_cast<std::uint8_t>(interrupt_line);
  auto dma = static_cast<std::uint8_t>(dma_channel);
  const std::int16_t code =
      LoadDriver(name.c_str(), offset, static_cast<std::uint8_t>(rate_setting), buffer_size, base_port, irq, dma);
  interrupt_line = irq;
  dma_channel = dma;
  return code;
}
