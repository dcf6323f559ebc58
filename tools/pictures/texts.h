// SPDX-License-Identifier: MIT
#pragma once
// The words drawn on the pictures, read from a `key = value` file so they can
// be changed without touching the drawing code.
#include <map>
#include <string>

namespace art {

class Texts {
 public:
  // Reads the file; throws std::runtime_error naming the file and line on a
  // line that is neither blank, a comment nor `key = value`.
  static Texts Load(const std::string& path);
  // Throws std::runtime_error naming the key when the file did not define it.
  const std::string& operator[](const std::string& key) const;

 private:
  std::string path_;
  std::map<std::string, std::string> values_;
};

}  // namespace art
