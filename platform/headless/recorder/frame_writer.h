// SPDX-License-Identifier: MIT
#pragma once
// The recording's picture side: each frame shown goes to every sink, as its
// picture where the sink wants it and, in the order shown, as its status
// and hash. Turning a screen into pixels and hashing it costs about as much
// as the show itself, so it runs on threads of their own: the screens that
// changed are converted and hashed as they come, two at a time where the
// show leaves two processors, and by the show's thread too when it would
// otherwise wait for them; a sink that takes the pictures in order gets one
// worker alone. The lines are given out in the order the frames were shown.
// The files do not depend on the threads, only the time a recording takes.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture.h"
#include "platform/headless/recorder/sink.h"
#include "scenes/show_status.h"

namespace rec {

class FrameWriter {
 public:
  // The sinks outlive the writer.
  explicit FrameWriter(std::vector<Sink*> sinks);
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Takes the screen as it is now, shown as frame `index` with `status`.
  void Add(std::int64_t index, ShowStatus status);
  // Writes every frame added and stops the threads; the first error, if any
  // (after one, the frames that follow are not written).
  std::string Finish();

 private:
  static constexpr std::size_t kSlots = 32;  // screens in flight, about 2.2 MB
  // Frames go to the workers in batches: a hand-off for every frame would
  // cost more than the frame.
  static constexpr std::size_t kBatch = 8;
  static_assert(kSlots >= 2 * kBatch, "a batch is filled while the one before is converted");
  struct Item {
    std::int64_t index;
    ShowStatus status;
    int slot;              // the screen's copy, or -1 when it is the same picture as the last
    std::size_t line = 0;  // its place among the trace's lines
    bool graphics = false;
    std::uint64_t hash = 0;
  };
  using Batch = std::vector<Item>;
  // A trace line to come, written once it and every line before it are done.
  struct Line {
    std::int64_t index;
    ShowStatus status;
    bool same;  // the picture of the line before
    bool done = false;
    bool graphics = false;
    std::uint64_t hash = 0;
  };

  void WaitForSlots();
  void HandOver();
  void Run();
  // Takes the batch at the head of the queue, converts it without the lock
  // and marks it done; called with the lock held, returns with it held.
  void ConvertBatch(std::unique_lock<std::mutex>& lock, pc::RgbFrame& image);
  // Whether any sink wants frame `index`'s picture.
  bool WantsPicture(std::int64_t index) const;
  // Converts and hashes the item's screen and gives it to the sinks that want it.
  void Convert(Item& item, pc::RgbFrame& image);
  // Gives the sinks the finished lines at the head of the list (under the lock).
  void WriteDoneLines();
  void Fail(std::string error);

  const std::vector<Sink*> sinks_;
  const bool in_order_;  // one worker converts every frame, in the order shown

  // The adding thread's own: the screens, the batch it is filling, and the
  // picture of a batch it converts while it waits.
  std::vector<pc::ScreenState> screens_{kSlots};
  pc::RgbFrame helper_image_;
  int last_slot_ = -1;  // the screen the last changed frame was taken from
  Batch batch_;

  std::mutex mutex_;
  std::condition_variable added_, freed_;
  std::vector<bool> busy_ = std::vector<bool>(kSlots, false);  // slots handed over, not yet converted
  std::deque<Batch> queue_;
  std::deque<Line> lines_;  // from line `first_line_` on
  std::size_t first_line_ = 0, lines_added_ = 0;
  bool last_graphics_ = false;
  std::uint64_t last_hash_ = 0;
  bool finishing_ = false;
  std::string error_;
  std::vector<std::thread> workers_;
};

}  // namespace rec
