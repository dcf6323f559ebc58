// The program's output passed on to the terminal, with the lines the screen
// did not show noted on the way.
#include "platform/sdl/printed_lines.h"

#include "platform/vga.h"

namespace pc {

PrintedLines::PrintedLines(std::ostream& out, std::ostream& err)
    : out_tee_(*this, out), err_tee_(*this, err), out_(&out_tee_), err_(&err_tee_) {}

void PrintedLines::Finished(std::string line) {
  if (CurrentVideoMode() == VideoMode::Text) {
    unshown_.clear();
    return;
  }
  if (unshown_.size() == kTextRows) unshown_.erase(unshown_.begin());
  unshown_.push_back(std::move(line));
}

PrintedLines::Tee::int_type PrintedLines::Tee::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  Put(traits_type::to_char_type(c));
  return c;
}

std::streamsize PrintedLines::Tee::xsputn(const char* text, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) Put(text[i]);
  return count;
}

int PrintedLines::Tee::sync() { return target_.flush() ? 0 : -1; }

void PrintedLines::Tee::Put(char c) {
  target_.put(c);
  if (c != '\n') {
    line_ += c;
    return;
  }
  owner_.Finished(std::move(line_));
  line_.clear();
}

}  // namespace pc
