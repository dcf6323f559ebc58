// SPDX-License-Identifier: MIT
// Reading lyric files: fields, cut records, long lines, missing files, reports.
#include "scenes/lyric_file.h"

#include <map>
#include <tuple>

#include "carol_list.h"
#include "platform/program.h"
#include "test_machine.h"

namespace {

using Entries = std::map<std::pair<int, int>, std::string>;

// One row of the table test: the bytes of a file, the non-empty entries it must leave, keyed by
// position and row, and the position the reader must report.
struct LyricCase {
  const char* name;
  std::string file;
  Entries entries;
  // The highest position among the records kept, whatever their order: 7 for a file that names 7
  // and then 2. Records outside the table do not count, so 30000 leaves it at 2.
  int last_order;
};

class LyricFile : public TestMachine {
 protected:
  // Writes the name in lower case and reads it in upper case, so every test through here also
  // needs the lookup to ignore case. Starting from -1 tells a position the reader set from one it
  // left alone.
  std::int16_t Read(const std::string& file) {
    WriteFile("carol.txt", file);
    std::int16_t last = -1;
    ReadLyricFile("CAROL.TXT", last);
    return last;
  }
  // Every entry of the table: the expected ones hold their text, all others "".
  void ExpectTable(const Entries& expected, const char* name) {
    // Positions 0 to 12 and rows 0 to 63 are the whole table, 832 entries, so a text stored in the
    // wrong place shows up as well as a missing one.
    for (int p = 0; p <= 12; ++p)
      for (int r = 0; r <= 63; ++r) {
        const auto it = expected.find({p, r});
        // A failed ASSERT leaves only this helper, at the first wrong entry; the caller goes on
        // with its next case.
        ASSERT_EQ(Shared().Lyrics(p, r), it == expected.end() ? "" : it->second) << name << " at " << p << "," << r;
      }
  }
  // Returns the error of the fatal report that reading `file` must raise.
  pc::RunError ReadFailure(const std::string& file) {
    try {
      Read(file);
    } catch (const pc::FatalReport& report) {
      return report.error;
    }
    // The test has already failed here, so the value returned below only satisfies the signature,
    // even where OutOfMemory is the error expected.
    ADD_FAILURE() << "no fatal report for \"" << file << "\"";
    return pc::RunError::OutOfMemory;
  }
};

TEST_F(LyricFile, ReadsTheFieldsOfEachRecord) {
  const LyricCase cases[] = {
      {"plain", "0,0,Deck the halls\r\n0,4,with boughs\r\n", {{{0, 0}, "Deck the halls"}, {{0, 4}, "with boughs"}}, 0},
      {"quoted with commas", "1,5,\"Fa, la, la\"\r\n", {{{1, 5}, "Fa, la, la"}}, 1},
      {"quoted keeps its blanks", "1,6,  \"  two  \"  \r\n", {{{1, 6}, "  two  "}}, 1},
      {"blanks around numbers", "  2 ,  7 , Hark   \r\n", {{{2, 7}, "Hark"}}, 2},
      {"tabs", "\t3,\t9,\tthe herald\t \r\n", {{{3, 9}, "the herald"}}, 3},
      {"tab inside a text stays", "3,9,the\therald\r\n", {{{3, 9}, "the\therald"}}, 3},
      {"line feeds only", "0,1,a\n0,2,b\n", {{{0, 1}, "a"}, {{0, 2}, "b"}}, 0},
      {"carriage returns only", "0,1,a\r0,2,b\r", {{{0, 1}, "a"}, {{0, 2}, "b"}}, 0},
      {"after a closing quote", "0,0,\"a\"b,c\r\n0,1,x\r\n", {{{0, 0}, "a"}, {{0, 1}, "x"}}, 0},
      {"quote inside an unquoted text", "0,0,say \"hi\"\r\n", {{{0, 0}, "say \"hi\""}}, 0},
      {"quote left open", "0,0,\"open\r\n0,1,x\r\n", {{{0, 0}, "open"}, {{0, 1}, "x"}}, 0},
      {"no final line break", "0,0,x\r\n4,10,Jingle", {{{0, 0}, "x"}, {{4, 10}, "Jingle"}}, 4},
      {"no final line break after a quote", "4,11,\"bells\"", {{{4, 11}, "bells"}}, 4},
      {"unquoted text ends at a comma", "0,0,Deck, the halls\r\n1,1,b\r\n", {{{0, 0}, "Deck"}, {{1, 1}, "b"}}, 1},
      {"later record replaces", "0,0,a\r\n0,0,b\r\n", {{{0, 0}, "b"}}, 0},
      {"any order, highest position kept", "7,1,late\r\n2,0,early\r\n", {{{7, 1}, "late"}, {{2, 0}, "early"}}, 7},
      {"empty text", "0,0,\r\n5,1,x\r\n", {{{5, 1}, "x"}}, 5},
      {"blank lines between and after records", "0,0,a\r\n\r\n1,0,b\r\n\r\n", {{{0, 0}, "a"}, {{1, 0}, "b"}}, 1},
      {"out of range records skipped",
       "13,0,no\r\n0,64,no\r\n-1,0,no\r\n2,-1,no\r\n2,3,yes\r\n30000,0,no\r\n",
       {{{2, 3}, "yes"}},
       2},
      {"edges of the table", "12,63,end\r\n0,0,start\r\n", {{{12, 63}, "end"}, {{0, 0}, "start"}}, 12},
      {"end-of-file mark after the last line", "0,0,a\r\n\x1a", {{{0, 0}, "a"}}, 0},
      {"end-of-file mark ends a text, padding behind it",
       "0,0,a\x1a\x1a\x1a"
       "1,1,b",
       {{{0, 0}, "a"}},
       0},
      {"only position 0", "0,3,one\r\n0,40,two\r\n", {{{0, 3}, "one"}, {{0, 40}, "two"}}, 0},
  };
  for (const LyricCase& c : cases) {
    // No case names entry 6,6, so ExpectTable wants it empty: text from an earlier file has to be
    // cleared by the next read.
    Shared().Lyrics(6, 6) = "left from the carol before";
    EXPECT_EQ(Read(c.file), c.last_order) << c.name;
    ExpectTable(c.entries, c.name);
  }
}

TEST_F(LyricFile, NoRecordOrACutRecordIsInputPastEnd) {
  // A record needs all three fields. "0,5," has no text and no line break after the comma and
  // fails, while "0,0,\r\n" in the table above is a valid empty text. A complete record ahead of
  // the cut one does not help.
  for (const char* file :
       {"", "\r\n", "  \r\n\r\n", "0", "0,5", "0,5,", "0,5,   ", "0,5\r\n", "0,0,a\r\n1,", "\x1a", "0,5\x1a"})
    EXPECT_EQ(ReadFailure(file), pc::RunError::InputPastEndOfFile) << '"' << file << '"';
}

// A line holds at most 32767 characters, the longest string of the BASIC
// the files were written for; a longer one is not read on to its end.
TEST_F(LyricFile, ALineLongerThan32767CharactersIsOutOfMemory) {
  // Four characters of "0,1," and 32763 letters make exactly 32767.
  const std::string longest = "0,1," + std::string(32763, 'a');
  // The limit holds for each line, not the file, and for a last line without a break.
  Read(longest + "\r\n" + longest);
  EXPECT_EQ(Shared().Lyrics(0, 1), std::string(32763, 'a'));
  // The first is one character over. The others show that the whole line counts: zero bytes
  // without a comma, blanks behind a closing quote, and text after the third field.
  const std::string too_long[] = {longest + "a", std::string(40000, '\0'),
                                  "0,1,\"a\"" + std::string(40000, ' ') + "\r\n", "0,1,a," + std::string(40000, 'b')};
  for (const std::string& file : too_long)
    EXPECT_EQ(ReadFailure(file), pc::RunError::OutOfMemory) << file.substr(0, 10);
}

TEST_F(LyricFile, MissingFileIsFileNotFound) {
  std::int16_t last = 0;
  try {
    ReadLyricFile("nothere.txt", last);
    FAIL() << "no fatal report";
  } catch (const pc::FatalReport& report) {
    EXPECT_EQ(report.error, pc::RunError::FileNotFound);
  }
}

// The reader's report goes through the program end like any fatal error.
TEST_F(LyricFile, ReportNamesTheErrorAndTheFile) {
  Boot("0 Space\n");
  // Two fields and no text, a cut record.
  WriteFile("hark.txt", std::string("0,1"));
  // RunProgram turns the report into exit code 1 and a message, where the other tests catch it
  // themselves.
  const int code = pc::RunProgram([] {
    std::int16_t last = 0;
    ReadLyricFile("hark.txt", last);
  });
  EXPECT_EQ(code, 1);
  EXPECT_NE(err_.str().find("Input past end of file\nin ReadLyricFile hark.txt\n"), std::string::npos) << err_.str();
}

TEST_F(LyricFile, RealLyricFilesReadWithinTheTable) {
  for (const Carol& carol : kCarols) {
    const std::string name = carol.lyric_file;
    const auto path = std::filesystem::path(XMAS_RUN_DIR) / name;
    // Skipping leaves the whole test, so the carols after the first missing file are not checked
    // either.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << name << " not generated yet";
    std::filesystem::copy_file(path, directory_ / name);
    std::int16_t last = -1;
    ReadLyricFile(name, last);
    EXPECT_GE(last, 0);
    EXPECT_LE(last, 12);
    int words = 0;
    for (const auto& entry : Shared().Lyrics.Elements()) words += !entry.empty();
    EXPECT_GT(words, 0) << name;
    // The position reported must hold at least one word, not merely lie within the table.
    bool named_last = false;
    for (int r = 0; r <= 63; ++r) named_last |= !Shared().Lyrics(last, r).empty();
    EXPECT_TRUE(named_last) << name;
  }
}

}  // namespace
