// SPDX-License-Identifier: MIT
// The fractal's row renderer against a one-sample reading of its rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

#include "video/fractal.h"

namespace {

// The escape value of one sample, computed one sample at a time with the
// fixed-point rules as they read, as the yardstick for the row renderer.
int ReferenceSample(int k, int y, int a_prime, int b) {
  const std::int32_t x = k - 800;
  std::int32_t zr = x, zi = y;
  int count = 1;
  while (count <= 20) {
    const std::uint32_t sr = static_cast<std::uint32_t>(zr) * static_cast<std::uint32_t>(zr);
    const std::uint32_t si = static_cast<std::uint32_t>(zi) * static_cast<std::uint32_t>(zi);
    if (sr + si >= 1000000u) break;
    zi = ((zr * zi) >> 8) + y - a_prime;
    zr = (static_cast<std::int32_t>(sr - si) >> 9) + x - b;
    ++count;
  }
  return count * 4;
}

struct Frame {
  std::unique_ptr<pc::Space> page = std::make_unique<pc::Space>();
  std::unique_ptr<pc::Space> buffer = std::make_unique<pc::Space>();
  int At(int x, int y) const { return (*page)[static_cast<pc::Offset>(y * 320 + x)]; }
  void Render(int a, int b, int page_offset = 0) {
    RenderFractal({page.get(), static_cast<pc::Offset>(page_offset)}, {buffer.get(), 0}, static_cast<std::int16_t>(a),
                  static_cast<std::int16_t>(b));
  }
};

// The sample that page pixel (x, row) shows, row in the upper half.
int SampleY(int row) { return row >= 98 ? 0 : (row - 1) / 3 * 3 - 99; }
int SampleK(int x) { return x >= 318 ? 318 : x / 3 * 3; }

// Every pixel of rows 1..100 against the one-sample yardstick (rows below
// are checked through the mirror test).
void ExpectMatchesReference(const Frame& f, int a_prime, int b) {
  for (int row = 1; row <= 100; ++row)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(f.At(x, row), ReferenceSample(SampleK(x), SampleY(row), a_prime, b))
          << "pixel " << x << "," << row << " a'=" << a_prime << " b=" << b;
}

TEST(RenderFractal, FirstFrameHoldsOnlyValues12To36) {
  Frame f;
  f.Render(0, 800);
  std::set<int> values;
  for (int row = 1; row < 200; ++row)
    for (int x = 0; x < 320; ++x) values.insert(f.At(x, row));
  EXPECT_EQ(*values.begin(), 12);
  EXPECT_EQ(*values.rbegin(), 36);
  ExpectMatchesReference(f, 0, 800);
}

TEST(RenderFractal, MatchesTheSampleRulesAtLaterFrames) {
  // Frames n of the song scene: a = 2n, b = 800 - 6n.
  for (int n : {50, 100, 150, 200, 233}) {
    Frame f;
    f.Render(2 * n, 800 - 6 * n);
    ExpectMatchesReference(f, (2 * n) >> 3, 800 - 6 * n);
  }
}

TEST(RenderFractal, SurvivingSampleGives84) {
  Frame f;
  f.Render(400, -400);
  EXPECT_EQ(ReferenceSample(120, 0, 50, -400), 84);
  EXPECT_EQ(f.At(120, 100), 84);
  EXPECT_EQ(f.At(122, 98), 84);
}

TEST(RenderFractal, A1024IsMinus128) {
  // This sample tells a' = -128 from +128 (a >> 3 not read as a signed byte).
  ASSERT_NE(ReferenceSample(120, -99, -128, 300), ReferenceSample(120, -99, 128, 300));
  for (int a : {1024, 1024 + 2048, -1024}) {
    Frame f;
    f.Render(a, 300);
    ExpectMatchesReference(f, -128, 300);
  }
}

TEST(RenderFractal, LowerHalfMirrorsAndRowZeroIsKept) {
  Frame f;
  for (int x = 0; x < 320; ++x) (*f.page)[static_cast<pc::Offset>(x)] = static_cast<std::uint8_t>(x + 1);
  f.Render(300, -100);  // a' = 37: the map itself is not symmetric
  for (int x = 0; x < 320; ++x) ASSERT_EQ(f.At(x, 0), static_cast<std::uint8_t>(x + 1));
  for (int q = 1; q <= 99; ++q)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(f.At(x, q), f.At(x, 200 - q)) << x << "," << q;
  for (int row : {98, 99, 101, 102})
    for (int x = 0; x < 320; ++x) ASSERT_EQ(f.At(x, row), f.At(x, 100));
}

TEST(RenderFractal, LastTwoPixelsRepeatSample106) {
  Frame f;
  f.Render(400, -400);
  for (int row = 1; row < 200; ++row) {
    EXPECT_EQ(f.At(318, row), ReferenceSample(318, SampleY(row < 101 ? row : 200 - row), 50, -400));
    EXPECT_EQ(f.At(319, row), f.At(318, row));
  }
  // The buffer's byte 320 is written with sample 106 but never shown.
  EXPECT_EQ((*f.buffer)[320], f.At(318, 100));
  EXPECT_EQ((*f.buffer)[321], 0);
}

TEST(RenderFractal, PageOffsetWrapsInsideItsSpace) {
  Frame plain, shifted;
  plain.Render(200, 200);
  shifted.Render(200, 200, 30000);
  for (int i = 320; i < 64000; ++i)
    ASSERT_EQ((*shifted.page)[static_cast<pc::Offset>(30000 + i)], (*plain.page)[static_cast<pc::Offset>(i)]) << i;
}

}  // namespace
