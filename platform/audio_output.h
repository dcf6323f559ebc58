// SPDX-License-Identifier: MIT
#pragma once
// The sound output a host offers the sound engine: a device that pulls
// interleaved 16-bit frames from the engine and counts what was really heard.
// The engine calls it from the demo's thread; the pull runs on the host's
// audio thread, or inside the demo's waits on a virtual clock, so what the
// pull reads is the engine's to guard. FramesPlayed is what keeps the words
// in step: it counts frames heard, not frames pulled.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pc {

struct AudioFormat {
  int rate = 44100;          // frames per second
  int channels = 2;          // 1 or 2
  int bits = 16;             // depth the device plays at: 8 or 16
  int buffer_frames = 4096;  // the device's buffer: latency against the risk of gaps
};

// Fills `frames` interleaved frames of `channels` samples each. Called on the
// host's audio thread (SDL) or from the clock (headless).
using AudioPull = std::function<void(std::int16_t* out, std::size_t frames)>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // False when the device cannot be opened ("does not respond").
  virtual bool Open(const AudioFormat& format, AudioPull pull) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Frames that have reached the listener since Open: rendered frames minus
  // what still sits in the device's buffers.
  virtual std::uint64_t FramesPlayed() const = 0;
  // True when the engine may read the music ahead of the pulls on a thread
  // of its own, while the demo runs: for an output on a virtual clock that
  // pulls inside the demo's waits, where nobody waits for the sound but the
  // demo itself. What is heard does not change, only where the work is done.
  virtual bool WantsMusicAhead() const { return false; }
};

}  // namespace pc
