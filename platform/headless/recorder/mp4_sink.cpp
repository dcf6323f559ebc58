// SPDX-License-Identifier: MIT
// The show as an MP4 video with its sound, made by ffmpeg.
#include "platform/headless/recorder/media_files.h"
#include "platform/headless/recorder/sink.h"

namespace rec {
namespace {

class Mp4Sink final : public Sink {
 public:
  explicit Mp4Sink(const RecordingOptions& o) : out_(o.out), shape_(o.video), keep_wav_(o.wav) {}

  bool Start(std::string& error) override { return video_.Open(VideoOnly(), shape_, error); }

  bool WantsPicture(std::int64_t) const override { return true; }
  bool InOrder() const override { return true; }
  bool Picture(std::int64_t index, const pc::RgbFrame& frame, bool changed, std::string& error) override {
    return video_.Show(index, frame, changed, error);
  }

  // The sound (the WAV sink's file, whole by now) joins the video; a show
  // that never opened a sound device has none to join.
  void Finish(std::string& error) override {
    if (error.empty()) video_.Close(error);
    if (error.empty()) Mux(error);
    std::error_code ec;
    std::filesystem::remove(VideoOnly(), ec);
    if (!keep_wav_) std::filesystem::remove(Wav(), ec);
  }

 private:
  std::filesystem::path VideoOnly() const { return out_ / "show.mp4.video.part"; }
  std::filesystem::path Wav() const { return out_ / "audio.wav"; }

  void Mux(std::string& error) {
    const std::filesystem::path mp4 = out_ / "show.mp4";
    std::error_code ec;
    if (std::filesystem::exists(Wav(), ec)) {
      VideoEncoder::Mux(VideoOnly(), Wav(), mp4, error);
      return;
    }
    std::filesystem::rename(VideoOnly(), mp4, ec);
    if (ec) error = CannotWrite(mp4, ec.message());
  }

  const std::filesystem::path out_;
  const VideoShape shape_;
  const bool keep_wav_;
  VideoEncoder video_;
};

}  // namespace

std::unique_ptr<Sink> MakeMp4Sink(const RecordingOptions& o) {
  if (!o.mp4) return nullptr;
  return std::make_unique<Mp4Sink>(o);
}

}  // namespace rec
