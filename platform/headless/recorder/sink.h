// SPDX-License-Identifier: MIT
#pragma once
// An output of the recorder: a file made from the frames shown, the sound,
// or both. Each format is a sink of its own; the recorder keeps a list of
// the sinks the command line asked for and hands each of them every frame,
// every block of sound and the end of the run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio_output.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/headless/recorder/recording_options.h"
#include "scenes/show_status.h"

namespace rec {

// Every call that writes gives false, with its message in `error`, when the
// write failed; after a failure the recording goes on to its end (so the
// show's own exit is not cut short) and reports the first one then.
class Sink {
 public:
  virtual ~Sink() = default;

  // Makes what the sink needs before the show starts (a folder, a file, a
  // pipe).
  virtual bool Start(std::string& error) = 0;

  // Whether frame `index` needs its picture converted for this sink.
  virtual bool WantsPicture(std::int64_t) const { return false; }
  // Whether the pictures must come one after another in the order shown
  // (a video does); else they may come from several threads at once.
  virtual bool InOrder() const { return false; }
  // Frame `index`'s picture, on a converting thread; `changed` false when it
  // is the picture of the frame before.
  virtual bool Picture(std::int64_t, const pc::RgbFrame&, bool /*changed*/, std::string&) { return true; }

  // Every frame shown, in order: its status, whether it is a graphics
  // screen, and its picture's hash.
  virtual void Shown(std::int64_t, const ShowStatus&, bool /*graphics*/, std::uint64_t /*hash*/) {}

  // A block of sound at show time `now`.
  virtual bool Audio(pc::Ticks, const std::int16_t*, std::size_t, const pc::AudioFormat&, std::string&) { return true; }

  // The run is over. `error` is the first failure so far: while it is
  // empty the sink writes what is left and gives its file its name (or sets
  // `error`); once it is set, the sink leaves its file unnamed. Either way
  // it removes its temporary files.
  virtual void Finish(std::string& error) = 0;
};

// The trace, written always: one line per frame shown.
std::unique_ptr<Sink> MakeTraceSink(const std::filesystem::path& path);

// The outputs that the command line turns on; each gives null when `o`
// does not ask for it.
std::unique_ptr<Sink> MakePngSink(const RecordingOptions& o);
std::unique_ptr<Sink> MakeWavSink(const RecordingOptions& o);
std::unique_ptr<Sink> MakeMp4Sink(const RecordingOptions& o);

// The outputs in the order they take each frame and finish; the trace
// finishes after them all, so a trace under its name means a whole run.
using SinkMaker = std::unique_ptr<Sink> (*)(const RecordingOptions&);
inline constexpr SinkMaker kOutputs[] = {MakePngSink, MakeWavSink, MakeMp4Sink};

}  // namespace rec
