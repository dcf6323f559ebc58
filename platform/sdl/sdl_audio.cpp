// SPDX-License-Identifier: MIT
// SDL's audio device: the pull on its thread, a failed pull heard as silence.
#include "platform/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace pc {
namespace {

std::atomic<SDL_AudioDeviceID> g_open_device{0};

// ALSA's error handler, as alsa-lib declares it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own complaints ("ALSA lib pcm.c: ... Unknown PCM default")
// on standard error while SDL probes it, eight lines on a machine with no
// sound card, around our own one. They are silenced unless the environment
// asks for them. The library stays loaded, so that its handler stays set
// while SDL loads and unloads it.
void QuietenAlsa() {
  if (const char* keep = std::getenv(kAudioDebugVariable); keep && *keep) return;
  static std::once_flag once;
  std::call_once(once, [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
  });
}

}  // namespace

std::uint64_t PlayClock::PlayedAt(std::chrono::steady_clock::time_point now, int rate) const {
  if (!started) return 0;
  const std::uint64_t ahead = buffer_frames * static_cast<std::uint64_t>(queued_buffers);
  const std::uint64_t base = frames_after > ahead ? frames_after - ahead : 0;
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(now - taken_at).count();
  const auto ran =
      static_cast<std::uint64_t>(std::max<std::int64_t>(0, since)) * static_cast<std::uint64_t>(rate) / 1'000'000'000u;
  // Until the next buffer is taken, at most one buffer more can be heard.
  const std::uint64_t limit = std::min(frames_after, base + buffer_frames);
  return std::min(base + ran, limit);
}

SdlAudio::~SdlAudio() { Close(); }

void SdlAudio::StopOpenDevice() {
  // Closing waits for a callback in progress to return.
  if (const SDL_AudioDeviceID device = g_open_device.exchange(0)) SDL_CloseAudioDevice(device);
}

bool SdlAudio::Open(const AudioFormat& format, AudioPull pull) {
  Close();
  QuietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  format_ = format;
  pull_ = std::move(pull);
  {
    std::lock_guard lock(mutex_);
    clock_ = PlayClock{};
    reported_ = 0;
    failure_.reset();
  }
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(format.channels);
  // About 23 ms a buffer. The words follow the played position, which runs
  // on between buffers, so a buffer's length does not move them; each buffer
  // wakes the audio thread, and a wake costs several times what rendering a
  // 12 ms buffer does.
  want.samples = format.rate > 32000 ? 1024 : 512;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The disk and dummy drivers hand each buffer on at once and wait for it
  // to play out; a sound card holds one more buffer while it plays one.
  const char* driver = SDL_GetCurrentAudioDriver();
  const bool immediate = driver && (!std::strcmp(driver, "disk") || !std::strcmp(driver, "dummy"));
  queued_buffers_ = immediate ? 0 : 2;
  // exit() runs it before it destroys the globals made before it was
  // registered, the engine's among them.
  static std::once_flag stops_at_exit;
  std::call_once(stops_at_exit, [] { std::atexit(StopOpenDevice); });
  g_open_device = device_;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (device_ == 0) return;
  SDL_AudioDeviceID open = device_;
  // Unless the exit step has already closed it; closing waits for the
  // callback to finish.
  if (g_open_device.compare_exchange_strong(open, 0)) SDL_CloseAudioDevice(device_);
  device_ = 0;
  pull_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) { static_cast<SdlAudio*>(self)->Fill(stream, bytes); }

void SdlAudio::Pull(Uint8* stream, std::size_t frames) {
  if (format_.bits == 8) {
    wide_.resize(frames * static_cast<std::size_t>(format_.channels));
    pull_(wide_.data(), frames);
    for (std::size_t i = 0; i < wide_.size(); ++i) stream[i] = static_cast<Uint8>((wide_[i] + 32768) >> 8);
  } else {
    pull_(reinterpret_cast<std::int16_t*>(stream), frames);
  }
}

void SdlAudio::Fill(Uint8* stream, int bytes) {
  const int sample_bytes = format_.bits == 8 ? 1 : 2;
  const auto frames = static_cast<std::size_t>(bytes / (sample_bytes * format_.channels));
  std::optional<std::string> failure;
  if (!Failure()) {
    try {
      Pull(stream, frames);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "an exception of unknown type";
    }
  }
  std::lock_guard lock(mutex_);
  if (failure) failure_ = failure;
  if (failure_) {
    std::memset(stream, obtained_.silence, static_cast<std::size_t>(bytes));
    return;
  }
  clock_.frames_after += frames;
  clock_.buffer_frames = frames;
  clock_.queued_buffers = queued_buffers_;
  clock_.taken_at = std::chrono::steady_clock::now();
  clock_.started = true;
}

std::optional<std::string> SdlAudio::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::uint64_t SdlAudio::FramesPlayed() const {
  std::lock_guard lock(mutex_);
  reported_ = std::max(reported_, clock_.PlayedAt(std::chrono::steady_clock::now(), format_.rate));
  return reported_;
}

}  // namespace pc
