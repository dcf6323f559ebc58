// SPDX-License-Identifier: MIT
// The demo as a libretro core: the frontend calls retro_run once a frame and
// each call runs the show through one retrace (platform/libretro/
// libretro_host.h). It needs no content file; its data folder is the
// frontend's system or assets folder's xmasdemo/, or xmasdemo/ (or a
// build's run/) beside the core.
#include <dlfcn.h>
#include <libretro.h>

#include <array>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/libretro/libretro_host.h"
#include "sequence/demo_main.h"

namespace {

namespace fs = std::filesystem;

retro_environment_t g_environment = nullptr;
retro_video_refresh_t g_video = nullptr;
retro_audio_sample_batch_t g_audio_batch = nullptr;
retro_input_poll_t g_input_poll = nullptr;
retro_input_state_t g_input_state = nullptr;
retro_log_printf_t g_log = nullptr;

// The demo's printed lines, each to the frontend's log.
class LogLines : public std::stringbuf {
 public:
  explicit LogLines(retro_log_level level) : level_(level) {}
  int sync() override {
    std::string text = str();
    str({});
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      if (g_log) g_log(level_, "xmasdemo: %s\n", text.substr(start, end - start).c_str());
    sputn(text.data() + start, static_cast<std::streamsize>(text.size() - start));
    return 0;
  }

 private:
  retro_log_level level_;
};

// The RetroPad, for a machine with no keyboard. Everywhere the d-pad's Up
// and Down are the arrows, A and Start are Enter and B is Esc. On the device
// screen, whose lines are the devices 1 to 6, the buttons pick them instead:
// A 1, B 2, X 3, Y 4, Select 5, R 6, in the order of their lines; the d-pad
// and Start stay what they are (a key that picks no device ends the show,
// as on the keyboard). Elsewhere X, Y, Select and R do nothing.
struct PadButton {
  unsigned id;      // RETRO_DEVICE_ID_JOYPAD_*
  const char* key;  // its key, or null when it has none
  const char* on_device_screen;
  const char* description;  // for the frontend's list of controls
};
// clang-format off
// One row a button, its key elsewhere and on the device screen side by side.
constexpr PadButton kPadButtons[] = {
    {RETRO_DEVICE_ID_JOYPAD_UP,     "Up",    "Up",    "Up"},
    {RETRO_DEVICE_ID_JOYPAD_DOWN,   "Down",  "Down",  "Down"},
    {RETRO_DEVICE_ID_JOYPAD_A,      "Enter", "1",     "Enter (device 1 on the device screen)"},
    {RETRO_DEVICE_ID_JOYPAD_B,      "Esc",   "2",     "Esc (device 2 on the device screen)"},
    {RETRO_DEVICE_ID_JOYPAD_X,      nullptr, "3",     "Device 3 on the device screen"},
    {RETRO_DEVICE_ID_JOYPAD_Y,      nullptr, "4",     "Device 4 on the device screen"},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, nullptr, "5",     "Device 5 on the device screen"},
    {RETRO_DEVICE_ID_JOYPAD_R,      nullptr, "6",     "Device 6 on the device screen"},
    {RETRO_DEVICE_ID_JOYPAD_START,  "Enter", "Enter", "Enter"},
};
// clang-format on
constexpr std::size_t kPadButtonCount = std::size(kPadButtons);

// The device screen is up from the opening of its picture until the demo
// opens another file (the driver file, once a device is picked).
bool DeviceScreenUp(const pc::LibretroHost& host) {
  std::string name = host.LastOpened();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "sndcard.bsv";
}

struct Core {
  fs::path data;
  LogLines out_lines{RETRO_LOG_INFO}, err_lines{RETRO_LOG_ERROR};
  std::ostream out{&out_lines}, err{&err_lines};
  std::unique_ptr<pc::LibretroHost> host;
  bool ended = false;                                  // the program has ended and its last screen was shown
  int sound_rate = pc::LibretroHost::kFirstSoundRate;  // as the frontend was last told
  std::array<bool, kPadButtonCount> pad_held{};        // as the last frame found the buttons
  bool pad_as_mask = false;                            // the frontend answers with all buttons at once
};
std::optional<Core> g_core;

void Log(retro_log_level level, const std::string& text) {
  if (g_log) g_log(level, "xmasdemo: %s\n", text.c_str());
}

void Start() {
  Core& core = *g_core;
  if (core.host) core.host->Stop();
  core.host = std::make_unique<pc::LibretroHost>();
  core.ended = false;
  core.host->Start(core.data, core.out, core.err, DemoMain);
}

std::optional<fs::path> EnvironmentFolder(unsigned which) {
  const char* dir = nullptr;
  if (!g_environment || !g_environment(which, &dir) || !dir || !*dir) return std::nullopt;
  return fs::path(dir);
}

// The places the data may be, in the order they are tried.
std::vector<fs::path> DataCandidates() {
  std::vector<fs::path> places;
  for (unsigned which : {RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, RETRO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY})
    if (const auto dir = EnvironmentFolder(which)) places.push_back(*dir / "xmasdemo");
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&DataCandidates), &self) && self.dli_fname) {
    const fs::path beside = fs::path(self.dli_fname).parent_path();
    places.push_back(beside / "xmasdemo");
    places.push_back(beside / "run");  // a build's run directory, where the build leaves the core
  }
  return places;
}

// The key text of a key the frontend reports, as the window maps it; empty
// for a key the demo does not take.
std::string KeyText(unsigned keycode, std::uint32_t character) {
  static const struct {
    unsigned keycode;
    const char* name;
  } kNamed[] = {
      {RETROK_RETURN, "Enter"},        {RETROK_KP_ENTER, "Enter"}, {RETROK_ESCAPE, "Esc"},
      {RETROK_BACKSPACE, "Backspace"}, {RETROK_TAB, "Tab"},        {RETROK_UP, "Up"},
      {RETROK_DOWN, "Down"},           {RETROK_LEFT, "Left"},      {RETROK_RIGHT, "Right"},
      {RETROK_HOME, "Home"},           {RETROK_END, "End"},        {RETROK_PAGEUP, "PageUp"},
      {RETROK_PAGEDOWN, "PageDown"},   {RETROK_INSERT, "Insert"},  {RETROK_DELETE, "Delete"},
  };
  for (const auto& named : kNamed)
    if (keycode == named.keycode) return pc::KeyFromName(named.name);
  if (keycode >= RETROK_F1 && keycode <= RETROK_F12)
    return pc::KeyFromName("F" + std::to_string(keycode - RETROK_F1 + 1));
  if (character >= 0x20 && character < 0x7F) return std::string(1, static_cast<char>(character));
  return {};
}

void RETRO_CALLCONV OnKeyboard(bool down, unsigned keycode, std::uint32_t character, std::uint16_t) {
  if (!down || !g_core || !g_core->host) return;
  if (std::string text = KeyText(keycode, character); !text.empty()) g_core->host->Key(std::move(text));
}

// A button gives its key once as it goes down, however long it is held.
// A frontend that can answer with all buttons at once is asked once a frame.
void ReadPad(Core& core) {
  if (!g_input_state) return;
  const bool device_screen = DeviceScreenUp(*core.host);
  const auto mask =
      core.pad_as_mask
          ? static_cast<std::uint16_t>(g_input_state(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK))
          : std::uint16_t{0};
  for (std::size_t b = 0; b < kPadButtonCount; ++b) {
    const PadButton& button = kPadButtons[b];
    const bool held =
        core.pad_as_mask ? (mask >> button.id & 1) != 0 : g_input_state(0, RETRO_DEVICE_JOYPAD, 0, button.id) != 0;
    const bool pressed = held && !core.pad_held[b];
    core.pad_held[b] = held;
    const char* key = device_screen ? button.on_device_screen : button.key;
    if (pressed && key) core.host->Key(pc::KeyFromName(key));
  }
}

void DescribePad() {
  std::vector<retro_input_descriptor> descriptors;
  for (const PadButton& button : kPadButtons)
    descriptors.push_back({0, RETRO_DEVICE_JOYPAD, 0, button.id, button.description});
  descriptors.push_back({});
  g_environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
}

}  // namespace

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t environment) {
  g_environment = environment;
  bool no_game = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t video) { g_video = video; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) { g_audio_batch = batch; }
RETRO_API void retro_set_input_poll(retro_input_poll_t poll) { g_input_poll = poll; }
RETRO_API void retro_set_input_state(retro_input_state_t state) { g_input_state = state; }

RETRO_API void retro_init() {
  retro_log_callback log{};
  g_log = g_environment && g_environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
  g_core.emplace();
}

RETRO_API void retro_deinit() {
  g_core.reset();
  g_log = nullptr;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof *info);
  info->library_name = "xmasdemo";
  info->library_version = XMAS_VERSION;
  info->need_fullpath = false;
  info->valid_extensions = "";
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry.base_width = pc::kScreenWidth;
  info->geometry.base_height = pc::kScreenHeight;
  info->geometry.max_width = pc::kTextPixelWidth;
  info->geometry.max_height = pc::kTextPixelHeight;
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  info->timing.fps = pc::kRetraceRate;
  info->timing.sample_rate = pc::LibretroHost::kFirstSoundRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
  if (!g_core) return false;
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!g_environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "the frontend cannot show XRGB8888 pixels");
    return false;
  }
  retro_keyboard_callback keyboard{OnKeyboard};
  g_environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  DescribePad();
  g_core->pad_as_mask = g_environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr);
  std::string looked;
  for (const fs::path& place : DataCandidates()) {
    std::error_code error;
    if (fs::is_regular_file(place / "DRIVER.MSE", error)) {
      g_core->data = place;
      Start();
      return true;
    }
    looked += (looked.empty() ? "" : ", ") + place.string();
  }
  Log(RETRO_LOG_ERROR, "no data folder with DRIVER.MSE; looked in " + (looked.empty() ? "no folder" : looked));
  return false;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
  if (g_core && g_core->host) g_core->host->Stop();
  if (g_core) g_core->host.reset();
}

RETRO_API void retro_reset() {
  if (g_core && g_core->host) Start();
}

RETRO_API void retro_run() {
  if (g_input_poll) g_input_poll();
  if (!g_core || !g_core->host) return;
  Core& core = *g_core;
  if (core.ended) {
    g_environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    g_video(nullptr, 0, 0, 0);  // the frame stays as it was
    return;
  }
  ReadPad(core);
  core.ended = !core.host->RunFrame();
  const pc::LibretroHost& host = *core.host;
  g_video(host.Picture().data(), static_cast<unsigned>(host.PictureWidth()),
          static_cast<unsigned>(host.PictureHeight()), static_cast<std::size_t>(host.PictureWidth()) * 4);
  if (host.SoundRate() != core.sound_rate) {
    // The device the viewer picked plays at a rate of its own; the frontend
    // resamples it.
    retro_system_av_info av;
    retro_get_system_av_info(&av);
    av.timing.sample_rate = host.SoundRate();
    if (g_environment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &av)) core.sound_rate = host.SoundRate();
  }
  const std::vector<std::int16_t> sound = core.host->TakeSound();
  if (g_audio_batch && !sound.empty()) g_audio_batch(sound.data(), sound.size() / 2);
}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

// No save states: the demo's state is a whole PC and a running thread.
RETRO_API size_t retro_serialize_size() { return 0; }
RETRO_API bool retro_serialize(void*, size_t) { return false; }
RETRO_API bool retro_unserialize(const void*, size_t) { return false; }
RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
