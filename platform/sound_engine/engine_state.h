// SPDX-License-Identifier: MIT
#pragma once
// The engine's state, shared by its driver, module and playback parts. The
// render side runs on the host's audio thread (or from the clock, headless)
// while the demo calls the engine from its own thread, so everything the two
// share lives in Player and is touched only under Player::mutex.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <libopenmpt/libopenmpt_ext.hpp>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/sound_engine/driver_record.h"

namespace engine {

// The output of the silent device: nothing is heard, but frames are due as
// the machine's clock runs, so the music position still advances. The engine
// pulls what is due whenever the demo calls it.
class ClockOutput : public pc::AudioOutput {
 public:
  bool Open(const pc::AudioFormat& format, pc::AudioPull pull) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::uint64_t FramesPlayed() const override;
  void CatchUp();

 private:
  bool open_ = false;
  pc::AudioFormat format_;
  pc::AudioPull pull_;
  pc::Ticks opened_at_ = 0;
  std::uint64_t pulled_ = 0;
  std::vector<std::int16_t> discard_;
};

// The device LoadDriver opened. Its one owner is the exit handler that closes
// it, so when a fresh machine boots (dropping the old machine's handlers) the
// engine finds no device rather than a dangling one.
struct Device {
  DriverSettings settings;
  pc::AudioFormat format;
  pc::AudioOutput* output = nullptr;
  std::unique_ptr<ClockOutput> clock;  // set for the silent device
};

struct Position {
  std::uint8_t order = 0;
  std::uint8_t row = 0;
};

// The heard position. Every rendered chunk leaves a Mark: its last frame and
// the music's position there. The output's FramesPlayed says how far the
// listener has got, and the position heard is the newest mark at or before
// it. The three outputs count that in their own way: the window's device as
// frames pulled less what still sits in its buffers; the headless host as
// frames pulled, since it renders in step with the virtual clock; the silent
// device as frames due by the clock, pulled when CatchUpDevice asks.
//
// The position of the music at the last frame of a rendered chunk.
struct Mark {
  std::uint64_t end_frame = 0;  // frames pulled since the device opened, this chunk included
  Position position;
};

struct Player {
  std::mutex mutex;
  std::unique_ptr<openmpt::module_ext> module;
  std::vector<std::int32_t> middle_channels;  // see channel_pans.h
  bool module_played = false;
  bool output_on = false;
  bool music_on = false;
  pc::AudioFormat format;
  int interpolation_taps = 1;
  int separation = 100;

  // Gain: 0..1, moved toward target in a short linear ramp so that a volume
  // change never steps the waveform.
  float gain = 1.0f;
  float target_gain = 1.0f;
  float gain_step = 0.0f;
  int ramp_left = 0;

  std::uint64_t frames = 0;  // pulled since the device opened
  std::deque<Mark> marks;    // chunks rendered but perhaps not yet heard
  Position heard;            // the position of the last chunk known heard
  std::vector<float> mix;
};

struct EngineState {
  std::weak_ptr<Device> device;
  Player player;
};

EngineState& Engine();
// Closes a device still open and starts from nothing loaded.
void ResetEngine();

// Brings the silent device up to the clock (its due frames pulled) and gives
// the open device, or null if none. Every operation calls it first, so the
// frames due until now are rendered with the state from before its change.
std::shared_ptr<Device> CatchUpDevice();

// The render side: fills `frames` frames of the open device's format.
void PullAudio(std::int16_t* out, std::size_t frames);

}  // namespace engine
