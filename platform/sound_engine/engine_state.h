// SPDX-License-Identifier: MIT
#pragma once
// The engine's state, shared by its driver, module and playback parts. The
// render side runs on the host's audio thread (or from the clock, headless)
// while the demo calls the engine from its own thread, so everything the two
// share lives in Player and is touched only under Player::mutex. The one
// exception is the module while the reader ahead reads it (see Player).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// The heard position. Every block read from the module leaves a Mark once
// its last frame is delivered: that frame's count and the music's position
// there. The output's FramesPlayed says how far the listener has got, and
// the position heard is the newest mark at or before it. The three outputs
// count that in their own way: the window's device as frames pulled less
// what still sits in its buffers; the headless host as frames pulled, since
// it renders in step with the virtual clock; the silent device as frames due
// by the clock, pulled when CatchUpDevice asks.
struct Mark {
  std::uint64_t end_frame = 0;  // frames delivered since the device opened, this block's last included
  Position position;
};

// The music as read from the module, a fixed number of frames at a time
// from the music's start: the library's samples depend on the sizes it is
// asked for, so reading in blocks of one size makes the music the same
// however the host slices its pulls. Gain and quantising come at delivery.
struct Block {
  // Where a host's frame count falls inside a block the position is at
  // most one block (6 ms at 44.1 kHz) behind: twice that puts a few words
  // past 20 ms of their notes, and smaller blocks cost the library's
  // per-call overhead.
  static constexpr std::size_t kFrames = 256;

  std::vector<float> samples;  // interleaved, in the device's channels
  Position end;                // the music's position after the block
};

struct Player {
  std::mutex mutex;
  std::unique_ptr<openmpt::module_ext> module;
  std::string title;  // the module's, for whoever watches the engine: asking the module could meet the reader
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

  std::uint64_t frames = 0;               // delivered since the device opened
  std::deque<Mark> marks;                 // blocks delivered but perhaps not yet heard
  Position heard;                         // the position of the last block known heard
  std::deque<Block> blocks;               // read but not yet wholly delivered, in order
  std::size_t delivered = 0;              // frames of the front block already delivered
  std::vector<std::vector<float>> spare;  // the samples of delivered blocks, to read into again

  // Reading ahead, for an output that asks for it: a thread of its own
  // reads up to `ahead_blocks` blocks before they are pulled, while the demo
  // runs. It reads the module without the lock while `reading`, so anything
  // else that touches the module first waits for that to end (SettleReader).
  // It reads only a module already heard from, with its music on: before
  // that the demo's next operation may still change how the music starts.
  std::size_t ahead_blocks = 0;
  bool reading = false;
  // Someone waits for the reader: for `awaited` blocks to be ready, or
  // (with 0) only for its read to end. It is told no sooner.
  bool waiting = false;
  std::size_t awaited = 0;
  std::condition_variable_any reader_changed;
  std::jthread reader;  // last, so that it stops before the rest goes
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
// Forgets the blocks read but not yet delivered, when the module they came
// from is rewound, replaced or gone (under the lock).
void DropBlocks(Player& p);
// Waits, with the lock held, until the reader ahead is not reading the
// module: after it, the module is the caller's until the lock is let go.
void SettleReader(Player& p, std::unique_lock<std::mutex>& lock);
// Starts reading ahead, and StopReader ends it (without the lock).
void StartReader(Player& p);
void StopReader(Player& p);

}  // namespace engine
