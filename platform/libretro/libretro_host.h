// SPDX-License-Identifier: MIT
#pragma once
// The host for a libretro frontend, which owns the loop and calls the core
// once a frame. The demo runs on a thread of its own on a virtual clock; at
// each retrace start its waits hand over to the frontend's call, which
// takes the picture shown and the sound of that retrace, and the next call
// moves the clock on one retrace. One of the two threads runs at a time.
// The sound is pulled as the headless host pulls it, in step with the
// clock, so the frames and the audio are the recorder's for the same keys.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/capture.h"
#include "platform/headless/headless_host.h"
#include "platform/real_time_host.h"

namespace pc {

class LibretroHost : public RealTimeHost {
 public:
  LibretroHost() = default;
  ~LibretroHost() override;
  LibretroHost(const LibretroHost&) = delete;
  LibretroHost& operator=(const LibretroHost&) = delete;

  AudioOutput& Audio() override { return audio_; }
  void SleepUntil(Ticks t) override;

  // Boots a fresh machine on `data` and starts `program` on the demo's
  // thread; it runs at the first RunFrame. Once a host: a new run is a new
  // host, as a fresh start.
  void Start(const std::filesystem::path& data, std::ostream& out, std::ostream& err, std::function<void()> program);
  // The frontend's call: runs the demo through one retrace. False once the
  // program has ended (its last screen is the picture then).
  bool RunFrame();
  // Ends the program at its next wait, lets its exit handlers run and joins
  // its thread; nothing when it is not running.
  void Stop();

  // A key from the frontend, for the demo's next look at the keyboard. May
  // come from any thread.
  void Key(std::string key);

  // The picture of the last frame, as 0x00RRGGBB pixels, and its size.
  const std::vector<std::uint32_t>& Picture() const { return picture_; }
  int PictureWidth() const { return frame_.width; }
  int PictureHeight() const { return frame_.height; }
  // The sound of the frames run since the last call, interleaved stereo, at
  // SoundRate(): the rate of the device the demo plays on, 44,100 Hz until
  // it opens one.
  std::vector<std::int16_t> TakeSound();
  int SoundRate() const { return sound_rate_; }
  static constexpr int kFirstSoundRate = 44100;
  // The name of the file the demo opened last, as it asked for it: each
  // screen opens its picture as it comes, so this tells which one is up.
  // Read between frames.
  const std::string& LastOpened() const { return last_opened_; }

 private:
  Ticks RawTime() override { return raw_; }
  void SleepUntilRaw(Ticks raw) override;
  void PumpEvents(const KeyQueue& queue) override;
  void Present(std::int64_t retrace) override;
  int StopCode() override;
  void Opened(std::string_view name) override { last_opened_ = name; }

  void RunDemo(std::function<void()> program);
  void TakePicture();
  // The demo's side of the hand-over: gives the turn to the frontend and
  // waits for it back.
  void HandOver();

  HeadlessAudio audio_;
  Ticks raw_ = 0;
  Ticks frame_end_ = kTicksPerRetrace;  // the retrace start that ends the frame under way
  RgbFrame frame_;
  ScreenState screen_;
  std::vector<std::uint32_t> picture_;
  std::vector<std::int16_t> sound_;
  int sound_rate_ = kFirstSoundRate;
  Ticks sound_until_ = 0;  // the time up to which sound has been made
  std::string last_opened_;

  std::mutex mutex_;
  std::condition_variable turn_changed_;
  bool demo_turn_ = false;
  std::atomic<bool> stopping_ = false;
  bool ended_ = false;
  std::deque<std::string> keys_;  // from the frontend, under mutex_
  std::thread demo_;
};

}  // namespace pc
