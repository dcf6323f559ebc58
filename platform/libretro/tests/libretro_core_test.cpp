// SPDX-License-Identifier: MIT
// The libretro core under a small frontend of our own: it loads the core as
// a frontend does (dlopen, the callbacks), plays the whole show with the key
// script's keys at retrace starts, and compares every frame and the sound
// with the recorder's for the same keys; then a reset and an unload in the
// middle of a carol, and a core that finds no data.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libretro.h>
#include <sys/wait.h>
#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

namespace fs = std::filesystem;

struct Key {
  std::int64_t retrace;
  std::string name;
};

// The whole show's key script with each key moved to the retrace start at
// or after it: a frontend hands keys over once a frame.
std::vector<Key> WholeShowKeys() {
  std::ifstream in(XMAS_SOURCE_DIR "/docs/whole-show.keys");
  std::vector<Key> keys;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double seconds = 0;
    Key key;
    fields >> seconds >> key.name;
    key.retrace = (pc::SecondsToTicks(seconds) + pc::kTicksPerRetrace - 1) / pc::kTicksPerRetrace;
    keys.push_back(key);
  }
  return keys;
}

// A fresh folder of this test's own: ctest runs the tests side by side.
fs::path ScratchFolder(const std::string& name) {
  const fs::path dir =
      fs::path(XMAS_TEST_WORK_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct Recording {
  std::map<std::int64_t, std::uint64_t> frames;  // retrace and hash
  std::vector<std::int16_t> sound;
  int rate = 0, channels = 0;
};

// The recorder's trace and WAV for the same keys; `exit_code` 2 when the
// keys leave the show waiting for another.
Recording Record(const std::vector<Key>& keys, const fs::path& dir, int exit_code = 0) {
  std::ofstream script(dir / "keys.txt");
  for (const Key& key : keys) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.9f", static_cast<double>(key.retrace) / pc::kRetraceRate);
    script << seconds << ' ' << key.name << '\n';
  }
  script.close();
  const std::string command = std::string(XMAS_RECORDER) + " --keys " + (dir / "keys.txt").string() + " --out " +
                              (dir / "out").string() + " --data " XMAS_RUN_DIR " --wav >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit_code) << command << ": " << status;
  Recording r;
  std::ifstream trace(dir / "out/trace.txt");
  std::string line;
  while (std::getline(trace, line)) {
    std::istringstream fields(line);
    double seconds = 0;
    std::string mode, order, row, effect, hash;
    fields >> seconds >> mode >> order >> row >> effect >> hash;
    r.frames[std::llround(seconds * pc::kRetraceRate)] = std::stoull(hash, nullptr, 16);
  }
  std::ifstream wav(dir / "out/audio.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(wav)), {});
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return r;
  r.channels = static_cast<unsigned char>(bytes[22]);
  r.rate = static_cast<int>(static_cast<unsigned char>(bytes[24]) | static_cast<unsigned char>(bytes[25]) << 8 |
                            static_cast<unsigned char>(bytes[26]) << 16);
  const std::size_t data = bytes.find("data") + 8;
  r.sound.resize((bytes.size() - data) / 2);
  std::memcpy(r.sound.data(), bytes.data() + data, r.sound.size() * 2);
  return r;
}

// The frontend: one at a time, as the callbacks are plain functions.
class Frontend {
 public:
  explicit Frontend(fs::path system_dir, const fs::path& core = XMAS_LIBRETRO_CORE)
      : system_dir_(std::move(system_dir)) {
    the_ = this;
    library_ = dlopen(core.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      ADD_FAILURE() << dlerror();
      return;
    }
    Call<void (*)(retro_environment_t)>("retro_set_environment")(&Environment);
    Call<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(&Video);
    Call<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(&Audio);
    Call<void (*)(retro_input_poll_t)>("retro_set_input_poll")([] {});
    Call<void (*)(retro_input_state_t)>("retro_set_input_state")(&PadState);
    Call<void (*)()>("retro_init")();
  }
  ~Frontend() {
    if (library_) {
      if (loaded_) Call<void (*)()>("retro_unload_game")();
      Call<void (*)()>("retro_deinit")();
      dlclose(library_);
    }
    the_ = nullptr;
  }

  bool Load() { return loaded_ = library_ && Call<bool (*)(const retro_game_info*)>("retro_load_game")(nullptr); }
  void Run() { Call<void (*)()>("retro_run")(); }
  void Reset() { Call<void (*)()>("retro_reset")(); }
  void Unload() {
    Call<void (*)()>("retro_unload_game")();
    loaded_ = false;
  }
  void Press(const std::string& name) {
    ASSERT_TRUE(keyboard_) << "the core took no keyboard";
    const std::map<std::string, unsigned> named = {
        {"Enter", RETROK_RETURN}, {"Esc", RETROK_ESCAPE}, {"Up", RETROK_UP}, {"Down", RETROK_DOWN}};
    const bool is_named = named.count(name) != 0;
    ASSERT_TRUE(is_named || name.size() == 1) << name;
    const unsigned code = is_named ? named.at(name) : static_cast<unsigned>(name[0]);
    const std::uint32_t character = is_named ? (code == RETROK_RETURN ? '\r' : 0) : static_cast<unsigned char>(name[0]);
    keyboard_(true, code, character, 0);
    keyboard_(false, code, 0, 0);
  }

  std::set<unsigned> pad;             // the RetroPad's buttons held down, RETRO_DEVICE_ID_JOYPAD_*
  bool pad_as_mask = true;            // it answers with all buttons at once, as RetroArch does
  std::vector<std::uint64_t> frames;  // each retro_run's picture, hashed as the recorder's
  std::vector<std::int16_t> sound;
  bool shut_down = false;
  double sound_rate = 0;  // as the core last announced it; 0 when it never did
  std::string log;

 private:
  template <typename F>
  F Call(const char* name) {
    void* symbol = dlsym(library_, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
  }

  static bool Environment(unsigned command, void* data) {
    Frontend& f = *the_;
    switch (command) {
      case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        *static_cast<const char**>(data) = f.system_dir_.c_str();
        return true;
      case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
        f.keyboard_ = static_cast<retro_keyboard_callback*>(data)->callback;
        return true;
      case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME: return true;
      case RETRO_ENVIRONMENT_GET_LOG_INTERFACE: static_cast<retro_log_callback*>(data)->log = &Log; return true;
      case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO:
        f.sound_rate = static_cast<const retro_system_av_info*>(data)->timing.sample_rate;
        return true;
      case RETRO_ENVIRONMENT_SHUTDOWN: f.shut_down = true; return true;
      case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: return f.pad_as_mask;
      default: return false;
    }
  }
  static void Log(retro_log_level, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    the_->log += text;
  }
  static void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
    Frontend& f = *the_;
    if (!data) {
      f.frames.push_back(f.frames.empty() ? 0 : f.frames.back());
      return;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(width * height * 3);
    for (unsigned y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(data) + y * pitch;
      for (unsigned x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
      }
    }
    f.frames.push_back(XXH3_64bits(rgb.data(), rgb.size()));
  }
  static int16_t PadState(unsigned port, unsigned device, unsigned index, unsigned id) {
    if (port != 0 || device != RETRO_DEVICE_JOYPAD || index != 0) return 0;
    if (id != RETRO_DEVICE_ID_JOYPAD_MASK) return the_->pad.count(id) != 0;
    if (!the_->pad_as_mask) return 0;
    int mask = 0;
    for (unsigned button : the_->pad) mask |= 1 << button;
    return static_cast<int16_t>(mask);
  }
  static size_t Audio(const int16_t* samples, size_t frames) {
    the_->sound.insert(the_->sound.end(), samples, samples + 2 * frames);
    return frames;
  }

  static inline Frontend* the_ = nullptr;
  std::string system_dir_;
  void* library_ = nullptr;
  bool loaded_ = false;
  retro_keyboard_event_t keyboard_ = nullptr;
};

// A system folder whose xmasdemo/ is the build's data.
fs::path SystemFolder() {
  const fs::path system = ScratchFolder("system");
  fs::create_directory_symlink(XMAS_RUN_DIR, system / "xmasdemo");
  return system;
}

// Runs the frontend until the core shuts down or `frames` have run.
void Play(Frontend& frontend, const std::vector<Key>& keys, std::int64_t frames) {
  std::size_t next = 0;
  for (std::int64_t k = 0; k < frames && !frontend.shut_down; ++k) {
    while (next < keys.size() && keys[next].retrace == k) frontend.Press(keys[next++].name);
    frontend.Run();
  }
}

// A RetroPad button held down for `frames` retro_run calls from `retrace`.
struct PadPress {
  std::int64_t retrace;
  unsigned button;
  std::int64_t frames;
};

void PlayPad(Frontend& frontend, const std::vector<PadPress>& presses, std::int64_t frames) {
  for (std::int64_t k = 0; k < frames && !frontend.shut_down; ++k) {
    frontend.pad.clear();
    for (const PadPress& press : presses)
      if (k >= press.retrace && k < press.retrace + press.frames) frontend.pad.insert(press.button);
    frontend.Run();
  }
}

// The retrace at which the device screen is up and waits for its key.
constexpr std::int64_t kDeviceScreen = 420;

std::vector<std::int16_t> FromFirstSound(const std::vector<std::int16_t>& sound) {
  std::size_t first = 0;
  while (first < sound.size() && sound[first] == 0) ++first;
  return {sound.begin() + static_cast<std::ptrdiff_t>(first & ~std::size_t{1}), sound.end()};
}

TEST(LibretroCore, PlaysTheWholeShowFrameForFrameAndSoundForSoundAsTheRecorder) {
  const std::vector<Key> keys = WholeShowKeys();
  const Recording recording = Record(keys, ScratchFolder("whole_show"));
  ASSERT_FALSE(recording.frames.empty());
  ASSERT_EQ(recording.rate, 44100);
  ASSERT_EQ(recording.channels, 2);

  Frontend frontend(SystemFolder());
  ASSERT_TRUE(frontend.Load()) << frontend.log;
  const std::int64_t last = recording.frames.rbegin()->first;
  Play(frontend, keys, last + 10);
  EXPECT_TRUE(frontend.shut_down) << "the core did not end after the greeting";
  ASSERT_GT(static_cast<std::int64_t>(frontend.frames.size()), last);
  int differing = 0;
  for (const auto& [retrace, hash] : recording.frames) {
    if (frontend.frames[retrace] == hash) continue;
    if (++differing <= 5) ADD_FAILURE() << "frame " << retrace << " differs from the recorder's";
  }
  EXPECT_EQ(differing, 0) << "of " << recording.frames.size() << " frames";
  // The core's sound is the recorder's, from the first sound on.
  const std::vector<std::int16_t> ours = FromFirstSound(frontend.sound);
  const std::vector<std::int16_t> theirs = FromFirstSound(recording.sound);
  EXPECT_EQ(ours.size(), theirs.size());
  EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(std::min(ours.size(), theirs.size())),
                         theirs.begin()));
  // Sound for every frame, in step: a retrace's worth each.
  const double per_frame = static_cast<double>(frontend.sound.size()) / 2 / static_cast<double>(frontend.frames.size());
  EXPECT_NEAR(per_frame, 44100 / pc::kRetraceRate, 1.0);
}

TEST(LibretroCore, AResetInACarolStartsAfreshAndAnUnloadThereEndsCleanly) {
  const std::vector<Key> keys = WholeShowKeys();
  Frontend frontend(SystemFolder());
  ASSERT_TRUE(frontend.Load()) << frontend.log;
  const std::int64_t mid_carol = keys.at(1).retrace + 30 * 70;
  Play(frontend, keys, mid_carol);
  const std::vector<std::uint64_t> first_run(frontend.frames.begin(), frontend.frames.begin() + 900);
  frontend.Reset();
  frontend.frames.clear();
  Play(frontend, keys, 900);
  EXPECT_EQ(frontend.frames, first_run) << "after the reset the show did not start afresh";
  Play(frontend, {{0, "5"}, {1, "Enter"}}, 500);  // into a carol again, and away mid-way
  frontend.Unload();
  EXPECT_FALSE(frontend.shut_down);
}

// A device with a rate of its own: the frontend is told, and each frame
// brings that rate's share of sound.
TEST(LibretroCore, ADeviceOfAnotherRateIsAnnouncedAndItsSoundKeepsInStep) {
  Frontend frontend(SystemFolder());
  ASSERT_TRUE(frontend.Load()) << frontend.log;
  Play(frontend, {{0, "4"}}, 800);  // "8-bit card, 22 kHz", into the intro's music
  ASSERT_NE(frontend.sound_rate, 0) << "no rate announced";
  EXPECT_NE(frontend.sound_rate, 44100);
  const std::size_t before = frontend.sound.size();
  Play(frontend, {}, 700);
  const double per_frame = static_cast<double>(frontend.sound.size() - before) / 2 / 700;
  EXPECT_NEAR(per_frame, frontend.sound_rate / pc::kRetraceRate, 1.0);
}

// The core, copied alone into a folder of its own, with a system folder
// that has no data either.
TEST(LibretroCore, WithoutItsDataSaysWhereItLooked) {
  const fs::path empty = ScratchFolder("empty_system");
  const fs::path alone = ScratchFolder("core_alone");
  fs::copy_file(XMAS_LIBRETRO_CORE, alone / "xmasdemo_libretro.so");
  Frontend frontend(empty, alone / "xmasdemo_libretro.so");
  EXPECT_FALSE(frontend.Load());
  for (const fs::path& place : {empty / "xmasdemo", alone / "xmasdemo", alone / "run"})
    EXPECT_NE(frontend.log.find(place.string()), std::string::npos) << frontend.log;
}

// Unloaded before its first frame, and at once after its first: nothing
// waits for a frame that will not come.
TEST(LibretroCore, AnUnloadBeforeOrJustAfterTheFirstFrameEndsCleanly) {
  for (int frames : {0, 1}) {
    Frontend frontend(SystemFolder());
    ASSERT_TRUE(frontend.Load()) << frontend.log;
    Play(frontend, {}, frames);
    frontend.Unload();
    EXPECT_EQ(static_cast<int>(frontend.frames.size()), frames);
  }
}

// On the device screen each button picks its device, in the order the
// README gives: the show goes on exactly as with that device's key. This
// frontend is asked button by button, the other pad test's all at once.
TEST(LibretroCore, OnTheDeviceScreenEachButtonPicksItsDevice) {
  const struct {
    unsigned button;
    const char* key;
  } kDeviceButtons[] = {
      {RETRO_DEVICE_ID_JOYPAD_A, "1"}, {RETRO_DEVICE_ID_JOYPAD_B, "2"},      {RETRO_DEVICE_ID_JOYPAD_X, "3"},
      {RETRO_DEVICE_ID_JOYPAD_Y, "4"}, {RETRO_DEVICE_ID_JOYPAD_SELECT, "5"}, {RETRO_DEVICE_ID_JOYPAD_R, "6"},
  };
  const fs::path system = SystemFolder();
  constexpr std::int64_t kIntoTheMusic = kDeviceScreen + 900;
  for (const auto& [button, key] : kDeviceButtons) {
    Frontend keyboard(system);
    ASSERT_TRUE(keyboard.Load()) << keyboard.log;
    Play(keyboard, {{kDeviceScreen, key}}, kIntoTheMusic);
    const std::vector<std::uint64_t> frames = keyboard.frames;
    const std::vector<std::int16_t> sound = keyboard.sound;
    keyboard.Unload();

    Frontend pad(system);
    pad.pad_as_mask = false;
    ASSERT_TRUE(pad.Load()) << pad.log;
    PlayPad(pad, {{kDeviceScreen, button, 3}}, kIntoTheMusic);
    EXPECT_FALSE(pad.shut_down) << "button for device " << key << " ended the show";
    EXPECT_EQ(pad.frames, frames) << "button for device " << key;
    EXPECT_TRUE(pad.sound == sound) << "button for device " << key << " played another device's sound";
  }
}

// The pad alone, from the device screen into a carol, back to the menu, the
// next carol and back, with every button held a while: frame for frame the
// recorder's with the keyboard's keys. X, Y, Select, L and R pressed in the
// titles' pause, the menu and a carol give no key, or the pause would end
// early and the frames differ.
TEST(LibretroCore, ThePadAloneGoesIntoACarolAndBackAndItsFaceButtonsPickNothingElsewhere) {
  const std::int64_t menu = kDeviceScreen + 500, carol = menu + 1400, back = carol + 400, second = back + 900;
  const std::vector<PadPress> presses = {
      {kDeviceScreen, RETRO_DEVICE_ID_JOYPAD_SELECT, 20}, {kDeviceScreen + 100, RETRO_DEVICE_ID_JOYPAD_X, 5},
      {kDeviceScreen + 150, RETRO_DEVICE_ID_JOYPAD_Y, 5}, {kDeviceScreen + 200, RETRO_DEVICE_ID_JOYPAD_SELECT, 5},
      {kDeviceScreen + 250, RETRO_DEVICE_ID_JOYPAD_R, 5}, {kDeviceScreen + 300, RETRO_DEVICE_ID_JOYPAD_L, 5},
      {menu, RETRO_DEVICE_ID_JOYPAD_START, 30},           {menu + 700, RETRO_DEVICE_ID_JOYPAD_X, 5},
      {menu + 750, RETRO_DEVICE_ID_JOYPAD_SELECT, 5},     {carol, RETRO_DEVICE_ID_JOYPAD_B, 30},
      {back - 50, RETRO_DEVICE_ID_JOYPAD_Y, 5},           {back, RETRO_DEVICE_ID_JOYPAD_DOWN, 40},
      {back + 100, RETRO_DEVICE_ID_JOYPAD_A, 30},         {second, RETRO_DEVICE_ID_JOYPAD_B, 10},
  };
  const std::vector<Key> keys = {{kDeviceScreen, "5"}, {menu, "Enter"},       {carol, "Esc"},
                                 {back, "Down"},       {back + 100, "Enter"}, {second, "Esc"}};
  // The menu waits for a key after the last, which the recorder ends on.
  const Recording recording = Record(keys, ScratchFolder("pad_path"), 2);
  ASSERT_FALSE(recording.frames.empty());
  const std::int64_t last = recording.frames.rbegin()->first;
  ASSERT_GT(last, second);

  Frontend frontend(SystemFolder());
  ASSERT_TRUE(frontend.Load()) << frontend.log;
  PlayPad(frontend, presses, last + 1);
  ASSERT_EQ(static_cast<std::int64_t>(frontend.frames.size()), last + 1);
  int differing = 0;
  for (const auto& [retrace, hash] : recording.frames) {
    if (frontend.frames[retrace] == hash) continue;
    if (++differing <= 5) ADD_FAILURE() << "frame " << retrace << " differs from the recorder's";
  }
  EXPECT_EQ(differing, 0) << "of " << recording.frames.size() << " frames";
}

}  // namespace
