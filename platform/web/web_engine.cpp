// SPDX-License-Identifier: MIT
// The sound engine behind sound/engine.h in the browser. The driver file and
// the module files are read and checked here exactly as in the native engine,
// with the same codes; the music itself renders in the page's AudioWorklet
// (libopenmpt compiled to WebAssembly), which these operations drive by
// messages, and the position comes back from it as heard.
#include <emscripten.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/sound_engine/driver_reader.h"
#include "platform/sound_engine/module_file.h"
#include "sound/engine.h"

// The page's side, in page.js: each returns at once; the worklet answers
// through the page's message queue.
EM_JS(void, web_music_open, (int rate, int channels, int bits, int taps, int separation, int silent), {
  xmasMusic.open(
      {rate : rate, channels : channels, bits : bits, taps : taps, separation : separation, silent : silent != 0});
});
// 1 once the device plays, -1 when it cannot, 0 while it is starting.
EM_JS(int, web_music_open_state, (), { return xmasMusic.openState(); });
EM_JS(void, web_music_close, (), { xmasMusic.close(); });
EM_JS(void, web_music_load, (const std::uint8_t* bytes, int size),
      { xmasMusic.load(HEAPU8.slice(bytes, bytes + size)); });
// 1 once the worklet has the module, -1 when its library refused it, 0 while waiting.
EM_JS(int, web_music_load_state, (), { return xmasMusic.loadState(); });
EM_JS(void, web_music_send, (const char* command, double value), { xmasMusic.send(UTF8ToString(command), value); });
// The order and row being heard now, as order * 256 + row.
EM_JS(int, web_music_heard_position, (), { return xmasMusic.heardPosition(); });

namespace engine {
namespace {

// Starting the page's audio and handing it a module take a few messages to
// the audio thread and back; a worklet silent for longer has failed.
constexpr pc::Ticks kAnswerTimeout = 10 * pc::kTicksPerSecond;
constexpr int kFullVolume = 63;

struct WebEngine {
  bool device_open = false;
  bool module_loaded = false;
};

WebEngine g_engine;

// Lets the demo's clock run, showing every retrace, until `state` answers.
int WaitForAnswer(int (*state)()) {
  pc::Host& host = *pc::TheMachine().host;
  const pc::Ticks deadline = host.Now() + kAnswerTimeout;
  int answer = state();
  while (answer == 0 && host.Now() < deadline) {
    host.SleepUntil(host.Now() + pc::kTicksPerRetrace);
    answer = state();
  }
  return answer;
}

void CloseDevice() {
  if (!g_engine.device_open) return;
  web_music_close();
  g_engine = {};
}

LoadCode Load(pc::DosHandle handle, std::int32_t offset, ModuleHeaderRecord& header) {
  std::vector<std::uint8_t> bytes;
  if (const LoadCode code = ReadModuleFile(handle, offset, header, bytes); code != kLoaded) return code;
  if (!g_engine.device_open) return kCorrupt;
  web_music_load(bytes.data(), static_cast<int>(bytes.size()));
  // The library in the worklet may still refuse what the check let through.
  if (WaitForAnswer(web_music_load_state) != 1) return kCorrupt;
  g_engine.module_loaded = true;
  return kLoaded;
}

void Send(const char* command, double value = 0) {
  if (g_engine.device_open) web_music_send(command, value);
}

}  // namespace
}  // namespace engine

std::int16_t EmsPresent() { return 0; }

std::int16_t LoadDriver(const char* file_name, std::int32_t offset, std::uint8_t rate_setting, std::int16_t buffer_size,
                        std::int16_t& /*base_port*/, std::uint8_t& /*interrupt_line*/, std::uint8_t& /*dma_channel*/) {
  using namespace engine;
  CloseDevice();
  DriverSettings s;
  if (const std::int16_t code = ReadDriverRecord(file_name, offset, s); code != 0) return code;
  const pc::AudioFormat format = DeviceFormat(s, rate_setting, buffer_size);
  web_music_open(format.rate, format.channels, format.bits, InterpolationTaps(s.interpolation), s.separation,
                 s.silent ? 1 : 0);
  if (WaitForAnswer(web_music_open_state) != 1) {
    web_music_close();
    return kDeviceSilent;
  }
  g_engine.device_open = true;
  pc::AtProgramExit(CloseDevice);
  return 0;
}

void LoadModule(pc::DosHandle handle, std::int32_t offset, std::int16_t& flags, ModuleHeaderRecord& header) {
  try {
    flags = engine::Load(handle, offset, header);
  } catch (const std::bad_alloc&) {
    flags = engine::kOutOfMemory;
  }
}

std::int32_t StartOutput(std::uint8_t /*channels*/, std::uint8_t /*setting*/) {
  constexpr std::int32_t kNoDevice = 6;
  if (!engine::g_engine.device_open) return kNoDevice;
  engine::Send("output", 1);
  return 0;
}

void StartMusic() {
  if (engine::g_engine.module_loaded) engine::Send("start");
}

void SetMusicVolume(std::uint8_t volume) {
  engine::Send("volume", std::min<int>(volume, engine::kFullVolume) / double{engine::kFullVolume});
}

// Any argument only asks: the position is never moved from here.
std::uint8_t CurrentOrder(std::uint8_t /*query*/) {
  return engine::g_engine.device_open ? static_cast<std::uint8_t>(web_music_heard_position() >> 8) : 0;
}

std::uint8_t CurrentRow() {
  return engine::g_engine.device_open ? static_cast<std::uint8_t>(web_music_heard_position() & 0xFF) : 0;
}

void StopMusic() { engine::Send("stop"); }

void StopOutput() { engine::Send("output", 0); }

void FreeModule() {
  engine::Send("free");
  engine::g_engine.module_loaded = false;
}
