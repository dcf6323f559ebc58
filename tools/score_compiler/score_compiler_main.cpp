// SPDX-License-Identifier: MIT
// score_compiler SCORE FONT_SHEET MODULE [LYRICS]
// Compiles one score into its module and, for a carol, its lyric file.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/score_compiler/compile.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One check after the write also catches a file that could not be opened, since writing to a
// failed stream leaves it failed.
void WriteBytes(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program's own name, so 4 means three arguments and 5 adds the lyric file.
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: score_compiler SCORE FONT_SHEET MODULE [LYRICS]\n";
    return 2;
  }
  // Declared outside the try block so that the handler can still name the score.
  const std::string score_path = argv[1];
  try {
    const auto font = fontmetrics::LoadSheetFile(argv[2]);
    const auto compiled = score::Compile(score::ParseScore(ReadText(score_path)), font);
    const bool carol = compiled.last_lyric_position >= 0;
    // A mismatch either way stops here, before any output is opened: a score with words and argc 4
    // gives true != false and throws.
    if (carol != (argc == 5)) {
      throw std::runtime_error(carol ? "the score has words: name a lyric file to write"
                                     : "the score has no words for a lyric file");
    }
    const auto bytes = gdm::Write(compiled.module);
    WriteBytes(argv[3], bytes.data(), bytes.size());
    if (carol) {
      const auto text = score::LyricFileText(compiled.lyrics);
      WriteBytes(argv[4], text.data(), text.size());
    }
  } catch (const std::exception& e) {
    // A ScoreError's text already starts with its bar when it has one, giving "PATH: bar 3: ...".
    std::cerr << score_path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
