// SPDX-License-Identifier: MIT
// Key scripts parsed, and virtual time that runs only while the demo waits.
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "platform/program.h"

namespace pc {
namespace {
// Turns key scripts into timed keys and plays them on a clock that moves only in Advance. Sleeping
// and waiting for keys call Advance, which goes from retrace to retrace, rendering the audio due
// before it reports each retrace. Keys are handed out from the front of the script through
// next_key_, so the script must be in time order: ParseKeyScript sorts it, while callers of
// AddKeyScriptLine need KeysInTimeOrder afterwards.
constexpr double kLongestScript = 24 * 60 * 60;  // a day of show
}  // namespace

void AddKeyScriptLine(std::string_view text, int number, std::vector<ScriptedKey>& keys) {
  std::string line(text);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return;
  std::istringstream fields(line.substr(first));
  std::string seconds_text, name, rest;
  fields >> seconds_text >> name;
  std::getline(fields, rest);
  double seconds = -1;
  const auto [end, ec] = std::from_chars(seconds_text.data(), seconds_text.data() + seconds_text.size(), seconds);
  const std::string key = KeyFromName(name);
  const std::string where = "key script line " + std::to_string(number) + ": ";
  // from_chars stops at the first character it can't use, so "1.5s" gives 1.5 without an error;
  // comparing the end pointer is what rejects it. Text after the key is refused too.
  if (ec != std::errc{} || end != seconds_text.data() + seconds_text.size() || key.empty() ||
      rest.find_first_not_of(" \t") != std::string::npos) {
    throw std::invalid_argument(where + "expected \"SECONDS KEY\", got \"" + line + "\"");
  }
  // The conversion to ticks is only defined for times in range; "nan" and
  // "inf" parse as numbers too.
  if (!(seconds >= 0 && seconds <= kLongestScript)) {
    throw std::invalid_argument(where + "the time must be from 0 to 86400 seconds, got \"" + seconds_text + "\"");
  }
  // For example, 1.5 seconds becomes 105,129,000 ticks.
  keys.push_back({SecondsToTicks(seconds), key});
}

void KeysInTimeOrder(std::vector<ScriptedKey>& keys) {
  // Stable, so keys with the same time keep their order in the script.
  std::stable_sort(keys.begin(), keys.end(), [](const ScriptedKey& a, const ScriptedKey& b) { return a.at < b.at; });
}

std::vector<ScriptedKey> ParseKeyScript(std::string_view text) {
  std::vector<ScriptedKey> keys;
  int number = 1;
  for (std::size_t start = 0; start < text.size(); ++number) {
    // A last line without a newline ends at the end of the text. Blank lines and comments pass
    // through here too, so the line numbers in errors stay right.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    AddKeyScriptLine(text.substr(start, end - start), number, keys);
    start = end + 1;
  }
  KeysInTimeOrder(keys);
  return keys;
}

bool HeadlessAudio::Open(const AudioFormat& format, AudioPull pull) {
  if (!available) return false;
  format_ = format;
  pull_ = std::move(pull);
  // Frames are counted from the time last rendered to, so a reopened output starts again from
  // zero.
  opened_at_ = now_;
  frames_ = 0;
  open_ = true;
  return true;
}

void HeadlessAudio::Close() {
  open_ = false;
  pull_ = nullptr;
}

void HeadlessAudio::RenderUntil(Ticks t) {
  // Kept up to date even while closed, because Open takes its starting time from it.
  now_ = t;
  if (!open_) return;
  // Worked out from the whole time since opening, so rounding never adds up. At 44100 Hz one
  // retrace is due 629 frames, but five are due 3146, not 5 * 629 = 3145.
  const auto due = static_cast<std::uint64_t>((t - opened_at_) * format_.rate / kTicksPerSecond);
  while (frames_ < due) {
    const std::size_t n = std::min<std::uint64_t>(due - frames_, 4096);
    buffer_.resize(n * static_cast<std::size_t>(format_.channels));
    pull_(buffer_.data(), n);
    if (sink) sink(buffer_.data(), n, format_);
    frames_ += n;
  }
}

HeadlessHost::HeadlessHost(std::vector<ScriptedKey> script) : script_(std::move(script)) {}

void HeadlessHost::Advance(Ticks t) {
  while (now_ < t) {
    // Strictly after now_, even when now_ is itself a retrace start. Advancing from 0 to 2,500,000
    // stops at 1,000,000, 2,000,000 and 2,500,000, and calls on_retrace with 1 and 2.
    const Ticks next_retrace = (now_ / kTicksPerRetrace + 1) * kTicksPerRetrace;
    const Ticks step = std::min(t, next_retrace);
    audio_.RenderUntil(step);
    now_ = step;
    if (now_ % kTicksPerRetrace == 0 && on_retrace) on_retrace(now_ / kTicksPerRetrace);
  }
}

void HeadlessHost::SleepUntil(Ticks t) {
  spinning_.Waited();
  Advance(t);
}

void HeadlessHost::MoveDueKeys(KeyQueue& queue) {
  while (next_key_ < script_.size() && script_[next_key_].at <= now_) {
    queue.push_back(script_[next_key_++].key);
  }
}

// A spinning demo waits for the next scripted key: on virtual time nothing
// else could happen first.
void HeadlessHost::PollKeys(KeyQueue& queue) {
  MoveDueKeys(queue);
  if (spinning_.AfterPoll(!queue.empty())) WaitForKey(queue, kForever);
}

void HeadlessHost::WaitForKey(KeyQueue& queue, Ticks deadline) {
  spinning_.Waited();
  // A key that is already due is delivered without time passing.
  if (next_key_ < script_.size() && script_[next_key_].at <= now_) {
    MoveDueKeys(queue);
    return;
  }
  if (next_key_ >= script_.size()) {
    if (deadline == kForever) {
      // Once stopped, the exit handlers and the report may still wait; they
      // get no key, at once.
      if (stopped_) return;
      stopped_ = true;
      throw HostStop("the demo waits for a key at " + std::to_string(TicksToSeconds(now_)) +
                     " s, and the key script has no more keys");
    }
    // With no keys left, a wait with a deadline just runs time up to it and adds nothing to the
    // queue.
    Advance(deadline);
    return;
  }
  // If the deadline comes before the key, the move below finds nothing due and the key stays for
  // later.
  Advance(std::min(deadline, script_[next_key_].at));
  MoveDueKeys(queue);
}

bool HeadlessHost::WaitForAnyKey(KeyQueue& queue) {
  MoveDueKeys(queue);
  if (queue.empty()) {
    // Running out of keys is an answer here, where WaitForKey without a deadline would throw. Past
    // this test a key remains, so the wait ends with one in the queue to pop.
    if (next_key_ >= script_.size()) return false;
    WaitForKey(queue, kForever);
  }
  queue.pop_front();
  return true;
}

}  // namespace pc
