#pragma once
// Sound output on an SDL audio device: the engine's frames are pulled on
// SDL's audio thread, and the played counter takes off what still waits in
// SDL's and the device's buffers, so the reported position is what is heard.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_output.h"

namespace pc {

// Set to anything, it keeps the audio library's own diagnostics on standard
// error, for finding out why a device does not respond.
inline constexpr char kAudioDebugVariable[] = "XMASDEMO_AUDIO_DEBUG";

// Where the listener is, given the last buffer handed to the device: it was
// `frames_after` frames in when `buffer_frames` more were taken at `taken_at`,
// and `queued_buffers` buffers (that one included) lie ahead of the listener
// at that moment. Between buffers the position runs on at the rate.
struct PlayClock {
  std::uint64_t frames_after = 0;
  std::uint64_t buffer_frames = 0;
  int queued_buffers = 0;
  std::chrono::steady_clock::time_point taken_at{};
  bool started = false;

  std::uint64_t PlayedAt(std::chrono::steady_clock::time_point now, int rate) const;
};

class SdlAudio : public AudioOutput {
 public:
  ~SdlAudio() override;
  bool Open(const AudioFormat& format, AudioPull pull) override;
  void Close() override;
  bool IsOpen() const override { return device_ != 0; }
  std::uint64_t FramesPlayed() const override;

  // Stops the device that is open, for ways out that skip the host's
  // destructor: the audio thread must not pull from an engine that exit() is
  // tearing down. Also run at exit; the program opens one device at a time.
  static void StopOpenDevice();

  // The format SDL really plays (SDL converts when the hardware differs).
  const SDL_AudioSpec& Obtained() const { return obtained_; }

  // What a pull threw, nullopt while none has. An exception must not leave
  // SDL's audio thread, where it would end the process: the device plays
  // silence from then on and the host ends the program on its next look.
  std::optional<std::string> Failure() const;

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  void Fill(Uint8* stream, int bytes);
  void Pull(Uint8* stream, std::size_t frames);

  SDL_AudioDeviceID device_ = 0;
  AudioFormat format_;
  AudioPull pull_;
  SDL_AudioSpec obtained_{};
  std::vector<std::int16_t> wide_;  // for 8-bit devices
  int queued_buffers_ = 2;

  mutable std::mutex mutex_;  // guards clock_, reported_ and failure_
  PlayClock clock_;
  mutable std::uint64_t reported_ = 0;  // never goes back
  std::optional<std::string> failure_;
};

}  // namespace pc
