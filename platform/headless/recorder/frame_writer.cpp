// SPDX-License-Identifier: MIT
// Each shown frame to the sinks, converted on threads.
#include "platform/headless/recorder/frame_writer.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "platform/clock.h"
#include "platform/vga.h"

namespace rec {

namespace {

bool AnyInOrder(const std::vector<Sink*>& sinks) {
  for (const Sink* sink : sinks)
    if (sink->InOrder()) return true;
  return false;
}

// The show's own thread needs a processor to itself: it is the one the
// recording waits for (on two processors, a second worker took a third of
// it). The workers share what is left, at least one.
int WorkerCount(const std::vector<Sink*>& sinks) {
  // A sink that takes its frames in order takes them from one worker.
  if (AnyInOrder(sinks)) return 1;
  cpu_set_t usable;
  const int processors = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 2;
  return std::clamp(processors - 1, 1, 2);
}

}  // namespace

FrameWriter::FrameWriter(std::vector<Sink*> sinks) : sinks_(std::move(sinks)), in_order_(AnyInOrder(sinks_)) {
  try {
    for (int i = WorkerCount(sinks_); i > 0; --i) workers_.emplace_back([this] { Run(); });
  } catch (...) {
    Finish();  // the workers that did start
    throw;
  }
}

FrameWriter::~FrameWriter() {
  if (!workers_.empty()) Finish();
}

void FrameWriter::Add(std::int64_t index, ShowStatus status) {
  if (batch_.empty()) WaitForSlots();
  // Only this thread writes the slots, and only ones no converter has; a
  // converter may read the last one at once. Unless one worker takes every
  // frame in order, a repeated picture that a sink wants is converted again:
  // the thread that has the picture may have gone on to the next one. Most
  // retraces repeat the picture before, so the screen is compared where it
  // is and copied only when it changed.
  const bool same = last_slot_ >= 0 && (in_order_ || !WantsPicture(index)) &&
                    pc::ScreenShows(screens_[static_cast<std::size_t>(last_slot_)]);
  if (!same) {
    last_slot_ = (last_slot_ + 1) % static_cast<int>(kSlots);
    pc::ReadScreenState(screens_[static_cast<std::size_t>(last_slot_)]);
  }
  batch_.push_back({index, std::move(status), same ? -1 : last_slot_});
  if (batch_.size() == kBatch) HandOver();
}

// The slots the next batch may fill are free once the converters are done
// with the batch that had them. Rather than wait for the workers, this
// thread converts a batch itself, unless the frames must go in order.
void FrameWriter::WaitForSlots() {
  std::unique_lock lock(mutex_);
  for (;;) {
    bool free = true;
    for (std::size_t k = 1; k <= kBatch; ++k)
      free = free && !busy_[(static_cast<std::size_t>(last_slot_ + 1) + k - 1) % kSlots];
    if (free) return;
    if (!in_order_ && !queue_.empty()) {
      ConvertBatch(lock, helper_image_);
    } else {
      freed_.wait(lock);
    }
  }
}

void FrameWriter::HandOver() {
  if (batch_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (Item& item : batch_) {
      if (item.slot >= 0) busy_[static_cast<std::size_t>(item.slot)] = true;
      item.line = lines_added_++;
      lines_.push_back({item.index, item.status, item.slot < 0});
    }
    queue_.push_back(std::move(batch_));
  }
  added_.notify_one();
  batch_.clear();
}

std::string FrameWriter::Finish() {
  HandOver();
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  added_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  return error_;
}

void FrameWriter::Run() {
  // What a recording waits for is the show's thread and the music's reader;
  // the conversions can wait, a few batches deep. On two processors the
  // three then share them in that order. A hint only: refused, it changes
  // nothing but the time.
  constexpr int kLowerPriority = 5;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLowerPriority);
  pc::RgbFrame image;
  std::unique_lock lock(mutex_);
  for (;;) {
    added_.wait(lock, [this] { return !queue_.empty() || finishing_; });
    if (queue_.empty()) return;
    ConvertBatch(lock, image);
  }
}

void FrameWriter::ConvertBatch(std::unique_lock<std::mutex>& lock, pc::RgbFrame& image) {
  Batch batch = std::move(queue_.front());
  queue_.pop_front();
  const std::string error = error_;
  lock.unlock();
  // After a failure the frames are only taken off the queue, so that the
  // show can still run to its end and the failure be reported then.
  for (Item& item : batch) {
    if (!error.empty() || (item.slot < 0 && !in_order_)) continue;
    try {
      Convert(item, image);
    } catch (const std::bad_alloc&) {
      Fail("out of memory");
    }
  }
  lock.lock();
  for (const Item& item : batch) {
    if (item.slot >= 0) busy_[static_cast<std::size_t>(item.slot)] = false;
    Line& line = lines_[item.line - first_line_];
    line.done = true;
    line.graphics = item.graphics;
    line.hash = item.hash;
  }
  WriteDoneLines();
  freed_.notify_one();
}

// When one worker takes the frames in order every item comes here: a
// repeated picture is still the worker's `image`.
void FrameWriter::Convert(Item& item, pc::RgbFrame& image) {
  if (item.slot >= 0) {
    pc::CaptureInto(screens_[static_cast<std::size_t>(item.slot)], image);
    item.graphics = image.width == pc::kScreenWidth;
    item.hash = FrameHash(image);
  }
  for (Sink* sink : sinks_) {
    std::string error;
    if (sink->WantsPicture(item.index) && !sink->Picture(item.index, image, item.slot >= 0, error)) Fail(error);
  }
}

bool FrameWriter::WantsPicture(std::int64_t index) const {
  for (const Sink* sink : sinks_)
    if (sink->WantsPicture(index)) return true;
  return false;
}

void FrameWriter::WriteDoneLines() {
  while (!lines_.empty() && lines_.front().done) {
    const Line& line = lines_.front();
    if (!line.same) {
      last_graphics_ = line.graphics;
      last_hash_ = line.hash;
    }
    for (Sink* sink : sinks_) sink->Shown(line.index, line.status, last_graphics_, last_hash_);
    lines_.pop_front();
    ++first_line_;
  }
}

void FrameWriter::Fail(std::string error) {
  std::lock_guard lock(mutex_);
  if (error_.empty()) error_ = std::move(error);
}

}  // namespace rec
