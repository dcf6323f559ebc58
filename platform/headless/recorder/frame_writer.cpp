#include "platform/headless/recorder/frame_writer.h"

#include <cstdio>
#include <new>

#include "platform/clock.h"
#include "platform/vga.h"

namespace rec {

FrameWriter::FrameWriter(OutputFile& trace, std::filesystem::path frames_dir,
                         std::function<bool(std::int64_t)> wants_png, VideoEncoder* video)
    : trace_(trace), frames_dir_(std::move(frames_dir)), wants_png_(std::move(wants_png)), video_(video),
      thread_([this] { Run(); }) {}

FrameWriter::~FrameWriter() {
  if (thread_.joinable()) Finish();
}

void FrameWriter::Add(std::int64_t index, ShowStatus status) {
  const int slot = (last_slot_ + 1) % static_cast<int>(kSlots);
  {
    std::unique_lock lock(mutex_);
    if (busy_[static_cast<std::size_t>(slot)]) {
      added_.notify_one();  // the writer may be waiting for a batch
      freed_.wait(lock, [&] { return !busy_[static_cast<std::size_t>(slot)]; });
    }
  }
  // Only this thread writes the slots, and never one the writer is busy
  // with; both may read the last one at once.
  pc::ScreenState& screen = screens_[static_cast<std::size_t>(slot)];
  pc::ReadScreenState(screen);
  const bool same = last_slot_ >= 0 && pc::SamePicture(screen, screens_[static_cast<std::size_t>(last_slot_)]);
  std::lock_guard lock(mutex_);
  if (!same) {
    busy_[static_cast<std::size_t>(slot)] = true;
    last_slot_ = slot;
  }
  queue_.push_back({index, std::move(status), same ? -1 : slot});
  // Waking the writer for every frame would cost more than the frame.
  if (queue_.size() >= kBatch) added_.notify_one();
}

std::string FrameWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  added_.notify_one();
  thread_.join();
  return error_;
}

void FrameWriter::Run() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      added_.wait(lock, [this] { return !queue_.empty() || finishing_; });
      if (queue_.empty()) return;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    // After a failure the frames are only taken off the queue, so that the
    // show can still run to its end and the failure be reported then.
    if (error_.empty()) {
      try {
        Write(item);
      } catch (const std::bad_alloc&) {
        error_ = "out of memory";
      }
    }
    if (item.slot >= 0) {
      std::lock_guard lock(mutex_);
      busy_[static_cast<std::size_t>(item.slot)] = false;
      freed_.notify_one();
    }
  }
}

void FrameWriter::Write(const Item& item) {
  if (item.slot >= 0) {
    pc::CaptureInto(screens_[static_cast<std::size_t>(item.slot)], image_);
    hash_ = FrameHash(image_);
  }
  const ShowStatus& status = item.status;
  char line[160];
  std::snprintf(line, sizeof line, "%.6f %s %d %d %d %016llx", static_cast<double>(item.index) / pc::kRetraceRate,
                image_.width == pc::kScreenWidth ? "graphics" : "text", status.order, status.row,
                status.effect_mode, static_cast<unsigned long long>(hash_));
  const std::string text = std::string(line) + " \"" + status.words + "\"\n";
  trace_.Write(text.data(), text.size());
  if (wants_png_(item.index)) {
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(item.index));
    WritePng(frames_dir_ / name, image_, error_);
  }
  if (video_ && error_.empty()) video_->Show(item.index, image_, item.slot >= 0, error_);
}

}  // namespace rec
