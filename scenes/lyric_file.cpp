// SPDX-License-Identifier: MIT
// The lyric file's reader: numbers and texts field by field into Lyrics(P, R).
#include "scenes/lyric_file.h"

#include <algorithm>
#include <string>

#include "platform/dos_files.h"
#include "platform/program.h"
#include "tables/shared_state.h"

namespace {

constexpr int kEnd = -1;
constexpr std::uint8_t kEndOfFileMark = 0x1A;
constexpr std::size_t kLongestLine = 32767;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// Reads the fields of a lyric file one by one from the open file.
class LyricReader {
 public:
  LyricReader(pc::DosHandle handle, std::string_view file_name) : handle_(handle), file_name_(file_name) {}

  // A number ends at a comma, a blank or the line end; the blanks after it
  // and one comma (or the line end) go with it. Like the BASIC reader the
  // files were written for, it takes the leading digits and an empty field
  // counts 0. Blank lines before it are skipped.
  int ReadNumber() {
    while (IsBlank(Peek()) || IsLineEnd(Peek())) Skip();
    if (Peek() == kEnd) PastEnd();
    std::string token;
    while (Peek() != kEnd && Peek() != ',' && !IsBlank(Peek()) && !IsLineEnd(Peek())) token += Take();
    while (IsBlank(Peek())) Skip();
    if (Peek() == ',') Skip();
    else SkipLineEnd();
    return NumberValue(token);
  }

  // The text runs to a comma or the line end, blanks trimmed at both ends; a
  // text that opens with a double quote runs to the closing one (or the line
  // end, when that is missing) and is taken as written. The rest of the line
  // belongs to the record and is dropped, so a record never spills into the
  // next line.
  std::string ReadText() {
    while (IsBlank(Peek())) Skip();
    if (Peek() == kEnd) PastEnd();
    std::string text;
    if (Peek() == '"') {
      Skip();
      while (Peek() != kEnd && Peek() != '"' && !IsLineEnd(Peek())) text += Take();
    } else {
      while (Peek() != kEnd && Peek() != ',' && !IsLineEnd(Peek())) text += Take();
      while (!text.empty() && IsBlank(text.back())) text.pop_back();
    }
    while (Peek() != kEnd && !IsLineEnd(Peek())) Skip();
    SkipLineEnd();
    return text;
  }

  // The end test after a record; blank lines at the end of the file do not
  // start another record.
  bool AtEnd() {
    while (IsBlank(Peek()) || IsLineEnd(Peek())) Skip();
    return Peek() == kEnd;
  }

 private:
  // The DOS end-of-file mark that old editors put behind the text (some pad
  // with several) ends the file as the physical end does.
  int Peek() const {
    const auto byte = pc::PeekDosByte(handle_);
    return byte && *byte != kEndOfFileMark ? *byte : kEnd;
  }
  void Skip() { Take(); }
  char Take() {
    const std::uint8_t byte = *pc::ReadDosByte(handle_);
    line_length_ = IsLineEnd(byte) ? 0 : line_length_ + 1;
    if (line_length_ > kLongestLine) TooLong();
    return static_cast<char>(byte);
  }
  // CR LF, a lone LF or a lone CR.
  void SkipLineEnd() {
    if (Peek() == '\r') Skip();
    if (Peek() == '\n') Skip();
  }
  [[noreturn]] void PastEnd() const { pc::Fatal(pc::RunError::InputPastEndOfFile, "ReadLyricFile " + file_name_); }
  // A line holds at most 32767 characters, the longest string of the BASIC
  // the files were written for; a longer one ends the reading as running out
  // of string space would. A huge file without line ends is thus neither
  // read on to its end nor held.
  [[noreturn]] void TooLong() const {
    pc::Fatal(pc::RunError::OutOfMemory, "ReadLyricFile " + file_name_ + " (a line longer than 32767 characters)");
  }

  // Far outside every valid P and R, and far from overflowing.
  static int NumberValue(const std::string& token) {
    std::size_t i = 0;
    const bool negative = i < token.size() && token[i] == '-';
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
    int value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
      value = std::min(value * 10 + (token[i] - '0'), 1'000'000);
    return negative ? -value : value;
  }

  pc::DosHandle handle_;
  std::string file_name_;
  std::size_t line_length_ = 0;  // characters read since the last line end
};

}  // namespace

void ClearLyrics() {
  auto& lyrics = Shared().Lyrics;
  for (int p = 0; p <= 12; ++p)
    for (int r = 0; r <= 63; ++r) lyrics(p, r).clear();
}

void ReadLyricFile(std::string_view file_name, std::int16_t& last_lyric_order) {
  ClearLyrics();
  last_lyric_order = 0;
  const pc::DosHandle handle = pc::OpenDosFileOrFail(file_name);
  LyricReader reader(handle, file_name);
  auto& lyrics = Shared().Lyrics;
  do {
    const int p = reader.ReadNumber();
    const int r = reader.ReadNumber();
    std::string text = reader.ReadText();
    if (!lyrics.Contains(p, r)) continue;
    lyrics(p, r) = std::move(text);
    if (p > last_lyric_order) last_lyric_order = static_cast<std::int16_t>(p);
  } while (!reader.AtEnd());
  pc::CloseDosFile(handle);
}
