// SPDX-License-Identifier: MIT
// Chosen frames as PNG files: every frame, every Nth, or those at given times.
#include <cstdio>
#include <set>

#include "platform/headless/recorder/media_files.h"
#include "platform/headless/recorder/sink.h"
#include "platform/vga.h"

namespace rec {
namespace {

class PngSink final : public Sink {
 public:
  explicit PngSink(const RecordingOptions& o) : directory_(o.out / "frames"), all_(o.all_frames), every_(o.every) {
    for (double s : o.at) at_.insert(static_cast<std::int64_t>(s * pc::kRetraceRate));
  }

  bool Start(std::string& error) override { return MakeDirectory(directory_, error); }

  bool WantsPicture(std::int64_t index) const override {
    return all_ || (every_ && index % every_ == 0) || at_.count(index);
  }

  bool Picture(std::int64_t index, const pc::RgbFrame& frame, bool, std::string& error) override {
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(index));
    return WritePng(directory_ / name, frame, error);
  }

  // Each file took its name as it was written whole.
  void Finish(std::string&) override {}

 private:
  const std::filesystem::path directory_;
  const bool all_;
  const long every_;
  std::set<std::int64_t> at_;
};

}  // namespace

std::unique_ptr<Sink> MakePngSink(const RecordingOptions& o) {
  if (!o.all_frames && !o.every && o.at.empty()) return nullptr;
  return std::make_unique<PngSink>(o);
}

}  // namespace rec
