// SPDX-License-Identifier: MIT
// The libretro host: the demo on a thread of its own, a retrace a call.
#include "platform/libretro/libretro_host.h"

#include <algorithm>
#include <utility>

#include "platform/machine.h"
#include "platform/program.h"

namespace pc {

LibretroHost::~LibretroHost() { Stop(); }

void LibretroHost::Start(const std::filesystem::path& data, std::ostream& out, std::ostream& err,
                         std::function<void()> program) {
  BootMachine(*this, data, out, err);
  audio_.sink = [this](const std::int16_t* samples, std::size_t frames, const AudioFormat& format) {
    for (std::size_t i = 0; i < frames; ++i) {
      const std::int16_t left = samples[i * format.channels];
      sound_.push_back(left);
      sound_.push_back(format.channels == 2 ? samples[i * 2 + 1] : left);
    }
    sound_rate_ = format.rate;
  };
  ended_ = false;
  demo_ = std::thread(&LibretroHost::RunDemo, this, std::move(program));
}

void LibretroHost::RunDemo(std::function<void()> program) {
  {
    std::unique_lock lock(mutex_);
    turn_changed_.wait(lock, [this] { return demo_turn_; });
  }
  RunProgram(program);
  // The frame under way ends as it began; what the program ended on stays
  // in view as the next retrace shows it.
  HandOver();
  TakePicture();
  std::lock_guard lock(mutex_);
  ended_ = true;
  demo_turn_ = false;
  turn_changed_.notify_all();
}

bool LibretroHost::RunFrame() {
  std::unique_lock lock(mutex_);
  if (ended_) return false;
  demo_turn_ = true;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return !demo_turn_; });
  return !ended_;
}

void LibretroHost::Stop() {
  if (!demo_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    demo_turn_ = true;
    turn_changed_.notify_all();
  }
  demo_.join();
  std::lock_guard lock(mutex_);
  stopping_ = false;
  demo_turn_ = false;
}

void LibretroHost::HandOver() {
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  demo_turn_ = false;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return demo_turn_; });
}

void LibretroHost::Key(std::string key) {
  std::lock_guard lock(mutex_);
  keys_.push_back(std::move(key));
}

std::vector<std::int16_t> LibretroHost::TakeSound() { return std::exchange(sound_, {}); }

// Once stopped, the waits no longer sleep, but on this virtual clock a sleep
// still jumps to its end, so that a loop on the retrace flag or on the clock
// on the way out ends.
void LibretroHost::SleepUntil(Ticks t) {
  if (stopping_) raw_ = std::max(raw_, t);
  RealTimeHost::SleepUntil(t);
}

void LibretroHost::SleepUntilRaw(Ticks raw) {
  audio_.RenderUntil(raw);
  // While the demo plays nothing the frontend gets silence, so that the
  // sound keeps in step with the frames.
  if (!audio_.IsOpen()) {
    const auto frames_at = [this](Ticks t) { return static_cast<std::size_t>(t * sound_rate_ / kTicksPerSecond); };
    sound_.resize(sound_.size() + 2 * (frames_at(raw) - frames_at(sound_until_)), 0);
  }
  sound_until_ = raw;
  while (raw >= frame_end_) {
    HandOver();
    frame_end_ += kTicksPerRetrace;
  }
  raw_ = std::max(raw_, raw);
}

void LibretroHost::PumpEvents(const KeyQueue&) {
  std::lock_guard lock(mutex_);
  while (!keys_.empty()) {
    Arrived(std::move(keys_.front()));
    keys_.pop_front();
  }
}

void LibretroHost::Present(std::int64_t) { TakePicture(); }

void LibretroHost::TakePicture() {
  ReadScreenState(screen_);
  CaptureInto(screen_, frame_);
  picture_.resize(frame_.rgb.size() / 3);
  for (std::size_t p = 0; p < picture_.size(); ++p)
    picture_[p] =
        std::uint32_t{frame_.rgb[3 * p]} << 16 | std::uint32_t{frame_.rgb[3 * p + 1]} << 8 | frame_.rgb[3 * p + 2];
}

int LibretroHost::StopCode() { return stopping_ ? 0 : -1; }

}  // namespace pc
