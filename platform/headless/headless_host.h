// SPDX-License-Identifier: MIT
#pragma once
// The headless host: virtual time, scripted keys, audio pulled in step with
// the clock. Time passes only when the demo waits, so the same key script
// gives the same frames and the same audio on every run.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace pc {

struct ScriptedKey {
  Ticks at = 0;
  std::string key;
};

// A key script: one key a line, "SECONDS KEY", seconds of virtual time from
// program start, KEY one character or a name (Enter, Esc, Space, Up, F1, ...).
// Times run from 0 to a day. Blank lines and lines starting with '#' are
// skipped. Throws std::invalid_argument naming the line on anything else.
std::vector<ScriptedKey> ParseKeyScript(std::string_view text);

// The same, a line at a time for a reader of its own: adds the key of line
// `number` (from 1, without its end of line) to `keys`; KeysInTimeOrder
// sorts them once every line is in.
void AddKeyScriptLine(std::string_view line, int number, std::vector<ScriptedKey>& keys);
void KeysInTimeOrder(std::vector<ScriptedKey>& keys);

class HeadlessAudio : public AudioOutput {
 public:
  bool Open(const AudioFormat& format, AudioPull pull) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::uint64_t FramesPlayed() const override { return frames_; }
  bool WantsMusicAhead() const override { return music_ahead; }

  // Pulls every frame due by time t. `sink` sees each rendered block.
  void RenderUntil(Ticks t);
  std::function<void(const std::int16_t* samples, std::size_t frames, const AudioFormat&)> sink;
  // False makes Open fail, as a device that does not respond.
  bool available = true;
  // True lets the engine read the music ahead on a thread of its own, for a
  // recording that should take the least time; the sound is the same.
  bool music_ahead = false;

 private:
  bool open_ = false;
  AudioFormat format_;
  AudioPull pull_;
  Ticks opened_at_ = 0;
  std::uint64_t frames_ = 0;
  std::vector<std::int16_t> buffer_;
  friend class HeadlessHost;
  Ticks now_ = 0;
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(std::vector<ScriptedKey> script = {});

  Ticks Now() override { return now_; }
  void SleepUntil(Ticks t) override;
  void PollKeys(KeyQueue& queue) override;
  void WaitForKey(KeyQueue& queue, Ticks deadline) override;
  bool WaitForAnyKey(KeyQueue& queue) override;
  AudioOutput& Audio() override { return audio_; }
  HeadlessAudio& HeadlessAudioOutput() { return audio_; }

  // Called at every retrace start that time passes, with its index.
  std::function<void(std::int64_t retrace)> on_retrace;
  // Keys not yet delivered.
  std::size_t PendingKeys() const { return script_.size() - next_key_; }

 private:
  void Advance(Ticks t);
  void MoveDueKeys(KeyQueue& queue);

  Ticks now_ = 0;
  std::vector<ScriptedKey> script_;
  std::size_t next_key_ = 0;
  SpinningPolls spinning_;
  bool stopped_ = false;  // HostStop has been thrown
  HeadlessAudio audio_;
};

}  // namespace pc
