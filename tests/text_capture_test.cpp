// SPDX-License-Identifier: MIT
// The text mode's font and the screen's capture: cells through attributes and the
// DAC, graphics pixels through the DAC.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/capture.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/text_font.h"
#include "test_machine.h"

namespace {

using TextCapture = TestMachine;

// Rows follow each other without padding, three bytes to a pixel: in a 640-wide frame, pixel (1,
// 2) starts at byte 3 * (2 * 640 + 1) = 3843. The caller must keep x and y inside the frame, since
// nothing is checked here.
std::array<std::uint8_t, 3> PixelAt(const pc::RgbFrame& f, int x, int y) {
  const std::size_t i = 3 * static_cast<std::size_t>(y * f.width + x);
  return {f.rgb[i], f.rgb[i + 1], f.rgb[i + 2]};
}

// The entry number is sent once and the components follow in the order red, green, blue, because
// the DAC steps on by itself after each data write. Components are six bits wide, 0 to 63.
void SetDacEntry(int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  pc::OutPort(pc::kDacWriteIndex, static_cast<std::uint8_t>(entry));
  for (std::uint8_t c : {r, g, b}) pc::OutPort(pc::kDacData, c);
}

// Checks the cell at (column, row) against the glyph, in the given colours.
void ExpectCell(const pc::RgbFrame& f, int column, int row, std::uint8_t character, std::array<std::uint8_t, 3> fg,
                std::array<std::uint8_t, 3> bg, int cell_width = 8) {
  const pc::Glyph& glyph = pc::TextGlyph(character);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < cell_width; ++x) {
      // Bit 7 is the leftmost pixel. Scaling x by 8 / cell_width stretches the glyph: at width 16,
      // x = 0 and x = 1 both test 0x80, and x = 15 tests 0x01.
      const bool on = glyph[y] & (0x80 >> (x * 8 / cell_width));
      // A failed ASSERT leaves only this helper, so a wrong cell is reported once, at its first
      // bad pixel, and the calling test goes on to its other cells.
      ASSERT_EQ(PixelAt(f, column * cell_width + x, row * 16 + y), on ? fg : bg)
          << "character " << int(character) << " pixel " << x << "," << y;
    }
}

TEST(TextFont, HoldsDistinctGlyphsForThePrintableRangeAndMapsUnicodeBack) {
  const pc::Glyph blank{};
  EXPECT_EQ(pc::TextGlyph(' '), blank);
  EXPECT_EQ(pc::TextGlyph(0), blank);
  for (int c = '!'; c <= '~'; ++c) {
    EXPECT_NE(pc::TextGlyph(c), blank) << char(c);
    // Only neighbours are compared, which catches a table that repeats a glyph or ignores its
    // index. '!' has no turn here because its neighbour is the blank, already checked above.
    if (c > '!') {
      EXPECT_NE(pc::TextGlyph(c), pc::TextGlyph(c - 1)) << char(c);
    }
  }
  EXPECT_NE(pc::TextGlyph(0xC4), blank);  // a box-drawing line
  EXPECT_EQ(pc::CodePage437FromUnicode(U'A'), 'A');
  EXPECT_EQ(pc::CodePage437FromUnicode(U'é'), 0x82);
  EXPECT_EQ(pc::CodePage437FromUnicode(U'─'), 0xC4);
  // Code page 437 has no euro sign, so 0 stands for a character without a mapping.
  EXPECT_EQ(pc::CodePage437FromUnicode(U'€'), 0);
}

TEST_F(TextCapture, DrawsEachCellInTheFontThroughTheAttributeMappingAndTheDac) {
  pc::SetTextColour(6);  // brown: DAC entry 20, not 6
  pc::PrintLine("Hi");
  pc::SetTextColour(15);
  // The hex escape ends at '!', which is no hex digit, so this prints two characters: 0xC4 and
  // '!'.
  pc::PrintLine("\xC4!");
  auto& cells = pc::TheMachine().text.cells;
  // Written straight into the last column of row 2. In 0x9E the low four bits give 14, yellow, and
  // bits 4 to 6 give 1, blue. Bit 7 must not turn the background into bright colour 9.
  cells[2 * 80 + 79] = {'x', 0x9E};  // yellow on blue, blink bit set
  const pc::RgbFrame f = pc::CaptureScreen();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 400);
  const std::array<std::uint8_t, 3> black{0, 0, 0}, brown{170, 85, 0}, white{255, 255, 255};
  ExpectCell(f, 0, 0, 'H', brown, black);
  ExpectCell(f, 1, 0, 'i', brown, black);
  ExpectCell(f, 0, 1, 0xC4, white, black);
  ExpectCell(f, 1, 1, '!', white, black);
  ExpectCell(f, 79, 2, 'x', {255, 255, 85}, {0, 0, 170});
}

TEST_F(TextCapture, FollowsTheDacSoTextFadesShow) {
  pc::PrintLine("Merry");
  // No text colour was set, so the line uses the default, 7. The text is not printed again: the
  // capture has to pick up the new DAC value, and 63 expands to 255.
  SetDacEntry(7, 63, 0, 0);
  ExpectCell(pc::CaptureText(), 0, 0, 'M', {255, 0, 0}, {0, 0, 0});
  SetDacEntry(7, 31, 31, 31);
  // Entry 0 is the background. Components expand from six bits to eight by repeating their top
  // bits below: 31 becomes 124 + 1 = 125, while 1, 2 and 3 become 4, 8 and 12.
  SetDacEntry(0, 1, 2, 3);
  ExpectCell(pc::CaptureText(), 4, 0, 'y', {125, 125, 125}, {4, 8, 12});
}

TEST_F(TextCapture, FortyColumnsDrawEachCharacterTwiceAsWide) {
  pc::SetTextWidth(40);
  pc::PrintLine("Ab");
  const pc::RgbFrame f = pc::CaptureText();
  // The last argument is the cell width: forty cells of 16 pixels fill the same 640 as eighty of
  // 8.
  ExpectCell(f, 0, 0, 'A', {170, 170, 170}, {0, 0, 0}, 16);
  ExpectCell(f, 1, 0, 'b', {170, 170, 170}, {0, 0, 0}, 16);
}

// Every index at every place of a 64-pixel step, both halves of the
// palette, each component its own: each pixel is its entry's colour.
TEST_F(TextCapture, EveryGraphicsPixelIsItsEntrysColour) {
  pc::SetVideoMode(pc::VideoMode::Graphics);
  // No two entries share a colour, so a wrong index cannot pass. Red repeats every 64 entries and
  // green does so in step with it, but blue has then dropped by 16.
  for (int entry = 0; entry < 256; ++entry)
    SetDacEntry(entry, static_cast<std::uint8_t>(entry % 64), static_cast<std::uint8_t>((entry * 7 + 3) % 64),
                static_cast<std::uint8_t>(63 - entry / 4));
  const pc::Address video = pc::VideoMemory();
  // Within 256 pixels the factor 5 reaches every entry once, as it is odd. The i / 256 term starts
  // each such run one entry higher: pixel 0 holds 0 and pixel 256 holds 1.
  for (int i = 0; i < 320 * 200; ++i) video[i] = static_cast<std::uint8_t>(i * 5 + i / 256);
  const pc::RgbFrame f = pc::CaptureGraphics();
  for (int i = 0; i < 320 * 200; ++i) {
    // Worked out again from the formula, not read back from video memory, so the check does not
    // depend on what memory holds after the capture.
    const int entry = static_cast<std::uint8_t>(i * 5 + i / 256);
    const std::array<std::uint8_t, 3> want = {pc::ExpandComponent(static_cast<std::uint8_t>(entry % 64)),
                                              pc::ExpandComponent(static_cast<std::uint8_t>((entry * 7 + 3) % 64)),
                                              pc::ExpandComponent(static_cast<std::uint8_t>(63 - entry / 4))};
    ASSERT_EQ(PixelAt(f, i % 320, i / 320), want) << "pixel " << i << ", entry " << entry;
  }
}

TEST_F(TextCapture, TheScreenCaptureFollowsTheMode) {
  pc::SetVideoMode(pc::VideoMode::Graphics);
  pc::VideoMemory()[5] = 4;
  const pc::RgbFrame f = pc::CaptureScreen();
  // The text capture is 640 by 400, so the size alone tells which of the two was taken.
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 200);
  EXPECT_EQ(f.rgb, pc::CaptureGraphics().rgb);
}

// The recorder hashes a picture again only when the screen differs from the
// one it kept, compared in place: a change in any part of what the picture is
// made of counts, and a write of the same values does not.
TEST_F(TextCapture, TheScreenShowsTheKeptPictureUntilAnyPartOfItChanges) {
  // The change is applied to the live machine after its state was kept; same says whether the kept
  // picture must still count as the one on the screen.
  struct Case {
    const char* what;
    pc::VideoMode mode;
    std::function<void(pc::Machine&)> change;
    bool same;
  };
  // The cases sit on the edges of what is compared: byte 63999 is the last visible pixel and 64000
  // the first beyond it, and DAC component 767 = 3 * 255 + 2 is the blue of entry 255. The
  // cursor's row is not part of the picture.
  const std::vector<Case> cases = {
      {"graphics, nothing", pc::VideoMode::Graphics, [](pc::Machine&) {}, true},
      {"graphics, a pixel written with its own value", pc::VideoMode::Graphics,
       [](pc::Machine& m) { m.video.bytes[100] = m.video.bytes[100]; }, true},
      {"graphics, the last pixel", pc::VideoMode::Graphics, [](pc::Machine& m) { m.video.bytes[320 * 200 - 1] ^= 1; },
       false},
      {"graphics, memory past the screen", pc::VideoMode::Graphics,
       [](pc::Machine& m) { m.video.bytes[320 * 200] ^= 1; }, true},
      {"graphics, the last DAC component", pc::VideoMode::Graphics, [](pc::Machine& m) { m.dac.rgb[767] ^= 1; }, false},
      {"graphics, then text", pc::VideoMode::Graphics, [](pc::Machine& m) { m.mode = pc::VideoMode::Text; }, false},
      {"text, nothing", pc::VideoMode::Text, [](pc::Machine&) {}, true},
      {"text, the cursor", pc::VideoMode::Text, [](pc::Machine& m) { m.text.row = 5; }, true},
      {"text, the last cell's character", pc::VideoMode::Text,
       [](pc::Machine& m) { m.text.cells.back().character ^= 1; }, false},
      {"text, a cell's attribute", pc::VideoMode::Text, [](pc::Machine& m) { m.text.cells[0].attribute ^= 0x10; },
       false},
      {"text, forty columns", pc::VideoMode::Text, [](pc::Machine& m) { m.text.width = 40; }, false},
      {"text, the first DAC component", pc::VideoMode::Text, [](pc::Machine& m) { m.dac.rgb[0] ^= 1; }, false},
  };
  // The machine is not booted again between cases. Each one keeps its own state just before its
  // change, so whatever an earlier case left behind is on both sides of the comparison.
  for (const Case& c : cases) {
    pc::SetVideoMode(c.mode);
    pc::Machine& m = pc::TheMachine();
    for (std::size_t i = 0; i < m.video.bytes.size(); ++i) m.video.bytes[i] = static_cast<std::uint8_t>(i * 3);
    m.text.cells[7] = {'x', 0x1E};
    pc::ScreenState kept, now;
    pc::ReadScreenState(kept);
    c.change(m);
    // Asked twice on purpose: ScreenShows compares the live screen with the kept state,
    // SamePicture compares two kept states, and both must give the same answer.
    EXPECT_EQ(pc::ScreenShows(kept), c.same) << c.what;
    pc::ReadScreenState(now);
    EXPECT_EQ(pc::SamePicture(kept, now), c.same) << c.what;
  }
}

}  // namespace
