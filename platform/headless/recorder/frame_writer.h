#pragma once
// The recording's picture side: each frame shown becomes a trace line, and
// where asked a PNG file and a video frame. Turning a screen into pixels and
// hashing it costs about as much as the show itself, so it runs on a thread
// of its own, in the order the frames were shown; the files it writes do
// not depend on that, only the time a recording takes.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture.h"
#include "platform/headless/recorder/media_files.h"
#include "scenes/show_status.h"

namespace rec {

class FrameWriter {
 public:
  // `wants_png` says which frame indices get a PNG file in `frames_dir`;
  // `video` (may be null) takes every frame.
  FrameWriter(OutputFile& trace, std::filesystem::path frames_dir,
              std::function<bool(std::int64_t)> wants_png, VideoEncoder* video);
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Takes the screen as it is now, shown as frame `index` with `status`.
  void Add(std::int64_t index, ShowStatus status);
  // Writes every frame added and stops the thread; the first error, if any
  // (after one, the frames that follow are not written).
  std::string Finish();

 private:
  static constexpr std::size_t kSlots = 16;  // screens in flight, about 1.1 MB
  static constexpr std::size_t kBatch = 8;   // frames queued before the writer is woken
  struct Item {
    std::int64_t index;
    ShowStatus status;
    int slot;  // the screen's copy, or -1 when it is the same picture as the last
  };

  void Run();
  void Write(const Item& item);

  OutputFile& trace_;
  const std::filesystem::path frames_dir_;
  const std::function<bool(std::int64_t)> wants_png_;
  VideoEncoder* const video_;

  std::vector<pc::ScreenState> screens_{kSlots};
  std::vector<bool> busy_ = std::vector<bool>(kSlots, false);
  int last_slot_ = -1;  // the screen the last changed frame was taken from

  std::mutex mutex_;
  std::condition_variable added_, freed_;
  std::deque<Item> queue_;
  bool finishing_ = false;

  // The writing thread's own.
  pc::RgbFrame image_;
  std::uint64_t hash_ = 0;
  std::string error_;
  std::thread thread_;
};

}  // namespace rec
