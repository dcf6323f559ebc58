// SPDX-License-Identifier: MIT
// The texts file read as `key = value` lines, and a missing key named.
#include "tools/pictures/texts.h"

#include <fstream>
#include <stdexcept>

namespace art {
namespace {

// Carriage returns go too, so CRLF files give the same values; spaces inside the text stay.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

Texts Texts::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Texts texts;
  texts.path_ = path;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string trimmed = Trim(line);
    // A `#` further along a line is part of the value.
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The first `=` splits: `a = b = c` gives key `a` and value `b = c`, while `a =` gives an
    // empty value.
    const auto equals = trimmed.find('=');
    if (equals == std::string::npos || equals == 0)
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected `key = value`");
    // A repeated key keeps its last value.
    texts.values_[Trim(trimmed.substr(0, equals))] = Trim(trimmed.substr(equals + 1));
  }
  return texts;
}

// The reference points into the map, so it must not outlive this object.
const std::string& Texts::operator[](const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) throw std::runtime_error(path_ + ": no text for `" + key + "`");
  return it->second;
}

}  // namespace art
