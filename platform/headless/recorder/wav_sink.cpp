// SPDX-License-Identifier: MIT
// The show's sound as a WAV file, for --wav and as the video's sound track.
#include <vector>

#include "platform/headless/recorder/media_files.h"
#include "platform/headless/recorder/sink.h"

namespace rec {
namespace {

class WavSink final : public Sink {
 public:
  explicit WavSink(std::filesystem::path path) : path_(std::move(path)) {}

  // The file opens with the first block, when the format is known.
  bool Start(std::string&) override { return true; }

  // The device opens when the driver loads, after the show has begun: the
  // file starts with silence up to then, so it runs in step with the trace
  // and the video.
  bool Audio(pc::Ticks now, const std::int16_t* samples, std::size_t frames, const pc::AudioFormat& format,
             std::string& error) override {
    if (!wav_.IsOpen()) {
      if (!wav_.Open(path_, format.rate, format.channels, error)) return false;
      const std::vector<std::int16_t> silence(static_cast<std::size_t>(format.channels), 0);
      const auto lead = static_cast<std::uint64_t>(now * format.rate / pc::kTicksPerSecond);
      for (std::uint64_t i = 0; i < lead; ++i)
        if (!wav_.Write(silence.data(), 1, error)) return false;
    }
    return wav_.Write(samples, frames, error);
  }

  void Finish(std::string& error) override {
    if (error.empty()) wav_.Close(error);
  }

 private:
  const std::filesystem::path path_;
  WavWriter wav_;
};

}  // namespace

std::unique_ptr<Sink> MakeWavSink(const RecordingOptions& o) {
  // The video's sound is muxed from this file, which goes again when only
  // the video was asked for.
  if (!o.wav && !o.mp4) return nullptr;
  return std::make_unique<WavSink>(o.out / "audio.wav");
}

}  // namespace rec
