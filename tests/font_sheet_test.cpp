// SPDX-License-Identifier: MIT
// The built font sheet's records, the metrics read from it, and DrawText.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "test_machine.h"
#include "tools/font_sheet/font_metrics.h"
#include "tools/font_sheet/glyph_raster.h"
#include "video/text.h"

namespace {

const std::filesystem::path kSheetFile = std::filesystem::path(XMAS_RUN_DIR) / "Times.bsv";

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Record {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // column after column
};

std::vector<Record> Records(const std::vector<std::uint8_t>& image) {
  std::vector<Record> records;
  std::size_t p = 8;
  for (int code = 33; code <= image[7]; ++code) {
    Record r{image.at(p), image.at(p + 1), {}};
    r.pixels.assign(image.begin() + static_cast<long>(p) + 2,
                    image.begin() + static_cast<long>(p) + 2 + r.width * r.height);
    p += 2 + static_cast<std::size_t>(r.width * r.height);
    records.push_back(std::move(r));
  }
  return records;
}

TEST(FontSheet, IsAMemoryImageOfAtMost40002Bytes) {
  const auto image = ReadAll(kSheetFile);
  ASSERT_GE(image.size(), 8u) << kSheetFile;
  EXPECT_EQ(image[0], 0xFD);
  const std::size_t length = image[5] | (image[6] << 8);
  EXPECT_EQ(length, image.size() - 7);
  EXPECT_LE(length, 40002u);
  EXPECT_GE(image[7], 126);
  std::size_t end = 8;
  for (const Record& r : Records(image)) end += 2 + r.pixels.size();
  EXPECT_EQ(end, image.size());  // the records fill the sheet exactly
}

// Each record holds FreeType's 1-bit glyph, ink as 0, all glyphs hanging
// from one ascent line so that their baselines agree, with a blank row above
// the tallest glyph's ink.
TEST(FontSheet, RecordsHoldWhatFreeTypeDrewOnOneAscentLine) {
  const auto records = Records(ReadAll(kSheetFile));
  const auto glyphs = fontsheet::RenderGlyphs(fontsheet::DefaultFontFile());
  ASSERT_GE(records.size(), 94u);
  std::set<int> ascent_lines;
  int top_ink = 18;
  for (std::size_t n = 0; n < glyphs.size(); ++n) {
    const Record& r = records[n];
    const fontsheet::GlyphBitmap& g = glyphs[n];
    SCOPED_TRACE(testing::Message() << "code " << g.code);
    ASSERT_EQ(g.code, static_cast<int>(33 + n));
    EXPECT_LE(r.height, 19);
    EXPECT_GE(r.width + 1, g.advance);  // never tighter than the font spaces it
    std::vector<std::pair<int, int>> sheet_ink, drawn_ink;
    for (int x = 0; x < r.width; ++x)
      for (int y = 0; y < r.height; ++y)
        if (r.pixels[static_cast<std::size_t>(x * r.height + y)] == 0) sheet_ink.push_back({x, y});
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.Ink(x, y)) drawn_ink.push_back({x, y});
    ASSERT_FALSE(drawn_ink.empty());
    ASSERT_EQ(sheet_ink.size(), drawn_ink.size());
    // The same pattern, moved by where the box places the bitmap.
    std::sort(drawn_ink.begin(), drawn_ink.end());
    const int dx = sheet_ink[0].first - drawn_ink[0].first;
    const int dy = sheet_ink[0].second - drawn_ink[0].second;
    for (std::size_t i = 0; i < drawn_ink.size(); ++i) {
      ASSERT_EQ(sheet_ink[i].first, drawn_ink[i].first + dx);
      ASSERT_EQ(sheet_ink[i].second, drawn_ink[i].second + dy);
    }
    EXPECT_GE(dx, 0);
    EXPECT_GE(dy, 1);  // the top row of every record is blank
    top_ink = std::min(top_ink, dy);
    EXPECT_EQ(r.height, dy + g.rows);  // padded above only
    ascent_lines.insert(dy + g.top);   // the baseline's row in the box
  }
  EXPECT_EQ(ascent_lines.size(), 1u);
  EXPECT_EQ(top_ink, 1);  // and no more than one
}

TEST(FontMetrics, ParsesTheSheetAndReportsFaults) {
  const auto font = fontmetrics::LoadSheetFile(kSheetFile);
  EXPECT_GE(font.glyphs.size(), 94u);
  EXPECT_TRUE(font.HasGlyph('~'));
  EXPECT_FALSE(font.HasGlyph(' '));
  EXPECT_FALSE(font.HasGlyph(200));

  const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> bad = {
      {{}, "empty"},
      {{32}, "no glyph"},
      {{34, 1, 1, 0}, "before the record of code 34"},
      {{33, 2, 2, 0, 0, 0}, "run past the end"},
  };
  for (const auto& [sheet, message] : bad) {
    try {
      fontmetrics::ParseSheet(sheet);
      ADD_FAILURE() << "accepted a sheet that should say: " << message;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(fontmetrics::LoadSheetFile(kSheetFile.parent_path() / "no-such-font.bsv"), std::runtime_error);
}

TEST(FontMetrics, MeasuresAsTheCursorMovesAndNamesMissingCodes) {
  // '!' 3 wide, '"' 9 wide; '#' has no record.
  const fontmetrics::FontMetrics font =
      fontmetrics::ParseSheet(std::vector<std::uint8_t>{34, 3, 1, 0, 0, 0, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const auto m = fontmetrics::MeasureText(font, "!\" !  \t#\t");
  EXPECT_EQ(m.width, 4 + 10 + 5 + 4 + 5 + 5);
  EXPECT_EQ(m.glyph_extent, 4 + 10 + 5 + 4);
  EXPECT_EQ(m.missing, "\t#");
  EXPECT_TRUE(m.FitsFrom(319 - 23));
  EXPECT_FALSE(m.FitsFrom(320 - 23));
}

class FontSheetDrawing : public TestMachine {};

// The metrics library and DrawText must agree to the pixel on real lines.
TEST_F(FontSheetDrawing, MetricsAgreeWithDrawText) {
  std::filesystem::copy_file(kSheetFile, directory_ / "TIMES.BSV");
  LoadFontSheet();
  const auto font = fontmetrics::LoadSheetFile(kSheetFile);
  for (std::string_view line : {"Hark! The herald angels sing, ", "Deck the halls with boughs of holly,",
                                "Fa la la la la, la la la la. ", "\"Jingle\" {bells} ~ [all] the way?"}) {
    std::int16_t x = 0, y = 180;
    DrawText(Shared().FrontPageAddress, x, y, line, 63);
    const auto m = fontmetrics::MeasureText(font, line);
    EXPECT_TRUE(m.missing.empty());
    ASSERT_TRUE(m.FitsFrom(0)) << line;
    EXPECT_EQ(x, m.width) << line;
    EXPECT_EQ(y, 180);
  }
  // Every glyph stays inside the lyric band, and its top row, right under
  // the effect, stays blank.
  for (int offset = 0; offset < 181 * 320; ++offset) ASSERT_EQ(Shared().FrontPage[offset], 0);
  for (int offset = 199 * 320; offset < 65536; ++offset) ASSERT_EQ(Shared().FrontPage[offset], 0);
  int ink_on_181 = 0;  // the tallest ink starts right below it
  for (int offset = 181 * 320; offset < 182 * 320; ++offset) ink_on_181 += Shared().FrontPage[offset] == 63;
  EXPECT_GT(ink_on_181, 0);
}

}  // namespace
