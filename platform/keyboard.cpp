// SPDX-License-Identifier: MIT
// Key names for key scripts, and reading and waiting on the key queue.
#include "platform/keyboard.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/machine.h"

namespace pc {

std::string KeyFromName(std::string_view name) {
  if (name.size() == 1) return std::string(name);
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  struct Named {
    const char* name;
    std::string key;
  };
  const Named kNames[] = {
      {"enter", "\r"},
      {"esc", "\x1b"},
      {"escape", "\x1b"},
      {"space", " "},
      {"tab", "\t"},
      {"backspace", "\b"},
      {"up", ExtendedKey(scan::kUp)},
      {"down", ExtendedKey(scan::kDown)},
      {"left", ExtendedKey(scan::kLeft)},
      {"right", ExtendedKey(scan::kRight)},
      {"home", ExtendedKey(scan::kHome)},
      {"end", ExtendedKey(scan::kEnd)},
      {"pageup", ExtendedKey(scan::kPageUp)},
      {"pagedown", ExtendedKey(scan::kPageDown)},
      {"insert", ExtendedKey(scan::kInsert)},
      {"delete", ExtendedKey(scan::kDelete)},
      {"f11", ExtendedKey(scan::kF11)},
      {"f12", ExtendedKey(scan::kF12)},
  };
  for (const Named& n : kNames)
    if (lower == n.name) return n.key;
  if (lower.size() >= 2 && lower[0] == 'f') {
    const std::string digits = lower.substr(1);
    if (std::all_of(digits.begin(), digits.end(), ::isdigit)) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 10) return ExtendedKey(static_cast<char>(scan::kF1 + n - 1));
    }
  }
  return {};
}

std::string ReadKey() {
  Machine& m = TheMachine();
  m.host->PollKeys(m.keys);  // where a spinning loop is caught (SpinningPolls)
  if (m.keys.empty()) return {};
  std::string key = std::move(m.keys.front());
  m.keys.pop_front();
  return key;
}

std::string PollUntilKey() {
  std::string key;
  while ((key = ReadKey()).empty()) {
  }
  return key;
}

void PauseSeconds(int seconds) {
  Machine& m = TheMachine();
  // The keys that have come by now join the queue: a wait of no length, not
  // a poll, so it never counts towards a spinning loop.
  m.host->WaitForKey(m.keys, m.host->Now());
  const std::size_t waiting = m.keys.size();
  const Ticks deadline = m.host->Now() + seconds * kTicksPerSecond;
  while (m.host->Now() < deadline && m.keys.size() <= waiting) {
    m.host->WaitForKey(m.keys, deadline);
  }
}

}  // namespace pc
