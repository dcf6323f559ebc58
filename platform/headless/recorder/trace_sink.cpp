// SPDX-License-Identifier: MIT
// The trace: a line per frame shown, to compare runs and find moments by.
#include <cstdio>

#include "platform/headless/recorder/media_files.h"
#include "platform/headless/recorder/sink.h"
#include "platform/vga.h"

namespace rec {
namespace {

class TraceSink final : public Sink {
 public:
  explicit TraceSink(std::filesystem::path path) : path_(std::move(path)) {}

  bool Start(std::string& error) override { return file_.Open(path_, error); }

  // Seconds, video mode, order, row, effect, the picture's hash and the
  // words highlighted last.
  void Shown(std::int64_t index, const ShowStatus& status, bool graphics, std::uint64_t hash) override {
    char text[160];
    const int length =
        std::snprintf(text, sizeof text, "%.6f %s %d %d %d %016llx \"", static_cast<double>(index) / pc::kRetraceRate,
                      graphics ? "graphics" : "text", status.order, status.row, status.effect_mode,
                      static_cast<unsigned long long>(hash));
    file_.Write(text, static_cast<std::size_t>(length));
    file_.Write(status.words.data(), status.words.size());
    file_.Write("\"\n", 2);
  }

  void Finish(std::string& error) override {
    if (error.empty()) file_.Commit(error);
  }

 private:
  const std::filesystem::path path_;
  OutputFile file_;
};

}  // namespace

std::unique_ptr<Sink> MakeTraceSink(const std::filesystem::path& path) { return std::make_unique<TraceSink>(path); }

}  // namespace rec
