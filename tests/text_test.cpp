// SPDX-License-Identifier: MIT
// DrawText on a small font sheet: records, the cursor, wrapping, the file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/program.h"
#include "test_machine.h"
#include "video/text.h"

namespace {

constexpr std::uint8_t kPaper = 7;  // what the page holds before drawing
constexpr std::uint8_t I = 0;       // ink
constexpr std::uint8_t o = 1;       // background

// A small sheet, a glyph to a row: '!' 2x3, '"' 3x2, '#' 8x2 all ink, '$' 1x1.
// clang-format off
const std::vector<std::uint8_t> kSheet = {
    36,
    2, 3, I, o, I, /**/ o, I, o,
    3, 2, I, I, /**/ o, o, /**/ I, o,
    8, 2, I, I, I, I, I, I, I, I, I, I, I, I, I, I, I, I,
    1, 1, I,
};
// clang-format on

class DrawTextTest : public TestMachine {
 protected:
  void SetUp() override {
    TestMachine::SetUp();
    std::memcpy(Shared().FontSheet.data(), kSheet.data(), kSheet.size());
    std::memset(Shared().FrontPage.data(), kPaper, pc::kSpaceSize);
  }
  void Draw(std::string_view text, std::int16_t colour = 128) {
    DrawText(Shared().FrontPageAddress, x_, y_, text, colour);
  }
  int At(int x, int y) const { return Shared().FrontPage[static_cast<pc::Offset>(y * 320 + x)]; }
  // Pixels that differ from the paper, as offsets.
  std::vector<int> Changed() const {
    std::vector<int> changed;
    for (std::size_t i = 0; i < pc::kSpaceSize; ++i)
      if (Shared().FrontPage.bytes[i] != kPaper) changed.push_back(static_cast<int>(i));
    return changed;
  }
  static std::vector<int> Offsets(std::vector<std::pair<int, int>> pixels) {
    std::vector<int> out;
    for (auto [x, y] : pixels) out.push_back(static_cast<std::uint16_t>(y * 320 + x));
    std::sort(out.begin(), out.end());
    return out;
  }

  std::int16_t x_ = 10, y_ = 20;
};

TEST_F(DrawTextTest, FirstRecordIsCode33AndOnlyInkIsColoured) {
  Draw("!");
  EXPECT_EQ(Changed(), Offsets({{10, 20}, {10, 22}, {11, 21}}));
  EXPECT_EQ(At(10, 20), 128);
  EXPECT_EQ(At(11, 21), 128);
  EXPECT_EQ(x_, 13);  // W + 1
  EXPECT_EQ(y_, 20);
}

TEST_F(DrawTextTest, Code34SkipsExactlyOneRecord) {
  Draw("\"", 63);
  EXPECT_EQ(Changed(), Offsets({{10, 20}, {10, 21}, {12, 20}}));
  EXPECT_EQ(At(12, 20), 63);
  EXPECT_EQ(x_, 14);
}

TEST_F(DrawTextTest, TwoCallsContinueOnOneLine) {
  Draw("!");
  Draw("$");
  EXPECT_EQ(At(13, 20), 128);
  Draw(" $");
  EXPECT_EQ(At(20, 20), 128);  // 13 + 2 for '$', 5 for the blank
  EXPECT_EQ(x_, 22);
  EXPECT_EQ(Changed().size(), 5u);
}

TEST_F(DrawTextTest, EmptyTextAndControlCodesChangeNothing) {
  Draw("");
  Draw(std::string("\x01\x0c\x1f\0", 4));
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(x_, 10);
  EXPECT_EQ(y_, 20);
}

TEST_F(DrawTextTest, CarriageReturnStartsALineAtTheMargin) {
  Draw("\r$");
  EXPECT_EQ(Changed(), Offsets({{5, 38}}));
  EXPECT_EQ(x_, 7);
  EXPECT_EQ(y_, 38);
}

TEST_F(DrawTextTest, BlanksNeverWrap) {
  x_ = 300;
  Draw("          ");
  EXPECT_EQ(x_, 350);
  EXPECT_EQ(y_, 20);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(DrawTextTest, GlyphAt315IsDrawnWholeThenWraps) {
  x_ = 315;
  Draw("#");
  // Columns 320..322 of the linear page are columns 0..2 of the next rows.
  std::vector<std::pair<int, int>> ink;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 2; ++j) ink.push_back(i < 5 ? std::pair{315 + i, 20 + j} : std::pair{i - 5, 21 + j});
  EXPECT_EQ(Changed(), Offsets(ink));
  EXPECT_EQ(x_, 5);
  EXPECT_EQ(y_, 38);
}

TEST_F(DrawTextTest, CursorLeftAtColumn319DoesNotWrap) {
  x_ = 310;
  Draw("#");  // 310 + 8 + 1 = 319: not beyond column 319
  EXPECT_EQ(x_, 319);
  EXPECT_EQ(y_, 20);
}

TEST_F(DrawTextTest, TextBelowThePageWrapsInsideThePagesSpace) {
  // Row 204 starts at offset 65280; its second glyph row lies at 65600,
  // which is offset 64 of the same space.
  x_ = 0;
  y_ = 204;
  Draw("!");
  EXPECT_EQ(Changed(), (std::vector<int>{65601 - 65536, 65920 - 65536, 65280}));
  // A cursor far below: y * 320 is taken in 16 bits.
  SetUp();
  x_ = 3;
  y_ = 1000;
  Draw("$");
  EXPECT_EQ(Changed(), (std::vector<int>{(1000 * 320 + 3) % 65536}));
}

TEST_F(DrawTextTest, PageOffsetIsHonoured) {
  DrawText({&Shared().FrontPage, 1000}, x_, y_, "$", 9);
  EXPECT_EQ(Changed(), (std::vector<int>{1000 + 20 * 320 + 10}));
}

// Text drawn onto the sheet's own space reads the records as it has drawn
// them: the first '"' inks over two of '!''s pixels, the '!' then inks the
// width byte of '"' to 1, so the second '"' is one column wide; its first
// pixel inks offset 12, which is its own second pixel, read only after.
TEST_F(DrawTextTest, TextDrawnOntoTheSheetReadsTheRecordsAsDrawn) {
  x_ = 5;
  y_ = 0;
  DrawText(Shared().FontSheetAddress, x_, y_, "\"!\"", 1);
  EXPECT_EQ(x_, 14);                                        // 5 + 4 for the first '"', 3 for '!', 2 for the second
  const std::vector<std::uint8_t> inked = {1, 1, 1, 1, 0};  // offsets 5, 7, 9, 12 and 332
  EXPECT_EQ((std::vector<std::uint8_t>{Shared().FontSheet[5], Shared().FontSheet[7], Shared().FontSheet[9],
                                       Shared().FontSheet[12], Shared().FontSheet[332]}),
            inked);
}

TEST_F(DrawTextTest, LoadFontSheetCopiesTheImagesData) {
  std::vector<std::uint8_t> file = {0xFD, 0x00, 0x90, 0x00, 0x00, static_cast<std::uint8_t>(kSheet.size()), 0};
  file.insert(file.end(), kSheet.begin(), kSheet.end());
  file.push_back(99);  // behind the header's length: not read
  WriteFile("TIMES.BSV", file);
  Shared().FontSheet.Clear();
  LoadFontSheet();
  for (std::size_t i = 0; i < kSheet.size(); ++i) EXPECT_EQ(FontByte(static_cast<std::int16_t>(i)), kSheet[i]);
  EXPECT_EQ(FontByte(static_cast<std::int16_t>(kSheet.size())), 0);
  EXPECT_EQ(FontByte(-1), 0);  // position 65535 of the sheet's space
  Shared().FontSheet[65535] = 42;
  EXPECT_EQ(FontByte(-1), 42);
}

TEST_F(DrawTextTest, MissingFontSheetIsFileNotFound) {
  const int code = pc::RunProgram([] { LoadFontSheet(); });
  EXPECT_EQ(code, 1);
  EXPECT_NE(err_.str().find("File not found\n"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("Times.bsv"), std::string::npos) << err_.str();
}

}  // namespace
