#pragma once
// The program's printed lines on their way to the terminal. Lines printed
// while the screen is in the graphics mode are drawn nowhere; the last of
// them are kept, so that the window can show why a program ended on a
// picture.
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace pc {

class PrintedLines {
 public:
  // Everything written to Out() and Errors() goes on to `out` and `err`.
  PrintedLines(std::ostream& out, std::ostream& err);
  PrintedLines(const PrintedLines&) = delete;
  PrintedLines& operator=(const PrintedLines&) = delete;

  std::ostream& Out() { return out_; }
  std::ostream& Errors() { return err_; }

  // The lines printed in the graphics mode since the last line printed in
  // the text mode, at most a text screen's worth, the latest last.
  const std::vector<std::string>& Unshown() const { return unshown_; }

 private:
  // Passes every character on and hands each finished line to its owner.
  class Tee : public std::streambuf {
   public:
    Tee(PrintedLines& owner, std::ostream& target) : owner_(owner), target_(target) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    void Put(char c);

    PrintedLines& owner_;
    std::ostream& target_;
    std::string line_;
  };

  void Finished(std::string line);

  Tee out_tee_, err_tee_;
  std::ostream out_, err_;
  std::vector<std::string> unshown_;
};

}  // namespace pc
