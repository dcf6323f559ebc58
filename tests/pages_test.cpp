// SPDX-License-Identifier: MIT
// The page primitives: the blurs and their vector loops, copies, clears, blits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "video/blur_loops.h"
#include "video/pages.h"

namespace {

struct Pages {
  std::unique_ptr<pc::Space> a = std::make_unique<pc::Space>();
  std::unique_ptr<pc::Space> b = std::make_unique<pc::Space>();
  Address A(int offset = 0) { return {a.get(), static_cast<pc::Offset>(offset)}; }
  Address B(int offset = 0) { return {b.get(), static_cast<pc::Offset>(offset)}; }
};

int At(int x, int y) { return y * 320 + x; }

TEST(BlurPage, ZeroPageStaysZero) {
  Pages p;
  (*p.b)[100] = 9;
  BlurPage(p.A(), p.B());
  for (int i = 0; i < kPageBytes; ++i) ASSERT_EQ((*p.b)[static_cast<pc::Offset>(i)], 0) << i;
}

TEST(BlurPage, UniformPageFadesOneStepAndEdgesSeeTheMargin) {
  Pages p;
  for (int i = 0; i < kPageBytes; ++i) (*p.a)[static_cast<pc::Offset>(i)] = 63;
  BlurPage(p.A(), p.B());
  const auto out = [&](int x, int y) { return (*p.b)[static_cast<pc::Offset>(At(x, y))]; };
  EXPECT_EQ(out(0, 0), 30);  // outside above and to the left (offset 65535)
  EXPECT_EQ(out(1, 0), 46);  // outside above only
  EXPECT_EQ(out(319, 0), 46);
  EXPECT_EQ(out(160, 100), 62);
  EXPECT_EQ(out(0, 100), 62);  // the left neighbour is the row above's last byte
  EXPECT_EQ(out(5, 199), 46);
  EXPECT_EQ(out(319, 199), 30);  // below and right both in the margin
  for (int y = 1; y < 199; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(out(x, y), 62) << x << "," << y;
}

TEST(BlurPage, SinglePixelSpreadsToItsFourNeighbours) {
  Pages p;
  (*p.a)[At(100, 50)] = 255;
  BlurPage(p.A(), p.B());
  for (auto [x, y] : {std::pair{99, 50}, {101, 50}, {100, 49}, {100, 51}}) EXPECT_EQ((*p.b)[At(x, y)], 62);
  EXPECT_EQ((*p.b)[At(100, 50)], 0);
}

TEST(BlurPage, TopRowReadsTheEndOfTheSpace) {
  Pages p;
  (*p.a)[65216 + 7] = 200;  // above pixel (7, 0)
  (*p.a)[65535] = 80;       // left of pixel (0, 0)
  BlurPage(p.A(), p.B());
  EXPECT_EQ((*p.b)[7], 49);  // 200 / 4 - 1
  EXPECT_EQ((*p.b)[0], 19);  // 80 / 4 - 1
}

TEST(BlurRows, StopsAfterTwoNBytes) {
  Pages p;
  for (int i = 0; i < kPageBytes; ++i) (*p.a)[static_cast<pc::Offset>(i)] = 40;
  for (int i = 0; i < kPageBytes; ++i) (*p.b)[static_cast<pc::Offset>(i)] = 7;
  BlurRows(p.A(), p.B(), 28800);
  EXPECT_EQ((*p.b)[At(10, 179)], 39);
  EXPECT_EQ((*p.b)[At(0, 180)], 7);
}

// The rule on the sum of the four neighbours.
std::uint8_t BlurOfSum(unsigned sum) { return static_cast<std::uint8_t>(sum >= 8 ? (sum >> 2) - 1 : 0); }

TEST(BlurRows, EveryLoopMatchesTheByteRuleAtAnyOffsetAndLength) {
  // Offsets where the page's neighbours and destination wrap mid-way, on and
  // off the cache-line grid, and runs that end inside a vector block.
  struct Case {
    int source, destination, n;
  };
  const Case cases[] = {{0, 1000, 32767}, {100, 1000, 32767},  {65000, 1000, 32767},
                        {1, 0, 32767},    {319, 65535, 32767}, {65535, 64, 32767},
                        {0, 0, 1},        {320, 0, 31},        {320, 0, 32},
                        {320, 0, 33},     {64, 128, 95}};
  Pages p;
  for (int i = 0; i < 65536; ++i) (*p.a)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(i * 37 + i / 251);
  for (const BlurLoop loop : BlurLoopsThisCpuRuns()) {
    for (const Case& c : cases) {
      for (int i = 0; i < 65536; ++i) (*p.b)[static_cast<pc::Offset>(i)] = 0xEE;
      BlurRowsWith(loop, p.A(c.source), p.B(c.destination), static_cast<std::uint16_t>(c.n));
      for (int i = 0; i < 65536; ++i) {
        auto s = [&](int d) { return (*p.a)[static_cast<pc::Offset>(c.source + i + d)]; };
        const int want = i < 2 * c.n ? BlurOfSum(s(-320) + s(-1) + s(1) + s(320)) : 0xEE;  // nothing written behind
        ASSERT_EQ((*p.b)[static_cast<pc::Offset>(c.destination + i)], want)
            << BlurLoopName(loop) << ": " << c.source << " " << c.destination << " " << c.n << " at " << i;
      }
    }
  }
}

TEST(BlurRows, OnOnePageReadsWhatItHasAlreadyWritten) {
  // Destination ahead of the source (by a row, by a byte) and behind it: the
  // rule byte by byte in ascending order, reading the page as it is then.
  struct Case {
    int source, destination, n;
  };
  const Case cases[] = {{0, 320, 28800}, {0, 1, 28800},     {320, 0, 28800},
                        {1, 0, 28800},   {65400, 100, 500}, {0, 0, 32000}};
  for (const Case& c : cases) {
    Pages p;
    for (int i = 0; i < 65536; ++i) (*p.a)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(i * 37 + i / 251);
    std::vector<std::uint8_t> want(p.a->bytes.begin(), p.a->bytes.end());
    const auto at = [&](int offset) -> std::uint8_t& { return want[static_cast<std::size_t>(offset & 0xFFFF)]; };
    for (int i = 0; i < 2 * c.n; ++i) {
      const int s = c.source + i;
      at(c.destination + i) = BlurOfSum(at(s - 320) + at(s - 1) + at(s + 1) + at(s + 320));
    }
    if (c.n == 32000) BlurPage(p.A(c.source), p.A(c.destination));
    else BlurRows(p.A(c.source), p.A(c.destination), static_cast<std::uint16_t>(c.n));
    for (int i = 0; i < 65536; ++i)
      ASSERT_EQ((*p.a)[static_cast<pc::Offset>(i)], want[static_cast<std::size_t>(i)])
          << c.source << " onto " << c.destination << " at " << i;
  }
}

TEST(BlurLoops, EachGivesTheByteRuleForEveryFourNeighbours) {
  // Past a row, the loops take their rows 320 bytes apart, so the span is
  // laid out in threes: a row of up values, a centre row, a row of down values, and
  // only the centre rows' results count. The up and down values take every
  // pair once, in columns 1 to 318 of the threes, grouped by their sum
  // (group g starts at first[g]). The centre rows repeat high, high, low,
  // low, so each position's left and right neighbours are (high, low) or
  // (low, high); over every pair of them, every quadruple comes once. The
  // bytes beside the centre rows (the end of the row above, the start of the
  // row below) carry the pattern on, and columns 0 and 319 are checked one
  // by one.
  constexpr std::size_t kRow = 320, kColumns = kRow - 2, kPairs = 65536;
  constexpr std::size_t kThrees = (kPairs + kColumns - 1) / kColumns;
  constexpr std::size_t kRows = 3 * kThrees;
  std::vector<std::uint8_t> rows(kRows * kRow);
  const auto row = [&](std::size_t r) { return rows.data() + r * kRow; };
  std::vector<std::size_t> first;
  std::size_t pair = 0;
  for (unsigned sum = 0; sum <= 510; ++sum) {
    first.push_back(pair);
    for (unsigned u = sum > 255 ? sum - 255 : 0; u <= std::min(sum, 255u); ++u, ++pair) {
      row(3 * (pair / kColumns))[1 + pair % kColumns] = static_cast<std::uint8_t>(u);
      row(3 * (pair / kColumns) + 2)[1 + pair % kColumns] = static_cast<std::uint8_t>(sum - u);
    }
  }
  first.push_back(pair);
  ASSERT_EQ(pair, kPairs);
  const std::size_t n = (kRows - 2) * kRow;  // every row between the first and the last
  std::vector<std::uint8_t> out(n), want(kThrees * kColumns);
#if defined(__SANITIZE_ADDRESS__)
  // Unvectorised under the sanitizers: a sample of the neighbour pairs takes
  // every path of every loop in seconds rather than minutes.
  constexpr unsigned kPairStep = 61;
#else
  constexpr unsigned kPairStep = 1;
#endif
  for (const BlurLoop loop : BlurLoopsThisCpuRuns()) {
    for (unsigned sides = 0; sides < 65536; sides += kPairStep) {
      const std::uint8_t high = static_cast<std::uint8_t>(sides >> 8), low = static_cast<std::uint8_t>(sides);
      const std::uint8_t pattern[4] = {high, high, low, low};
      std::uint8_t centre_row[kRow];
      for (std::size_t x = 0; x < kRow; ++x) centre_row[x] = pattern[x % 4];
      for (std::size_t t = 0; t < kThrees; ++t) {
        std::uint8_t* centre = row(3 * t + 1);
        std::memcpy(centre, centre_row, kRow);
        centre[-1] = pattern[3];
        centre[kRow] = pattern[0];
      }
      BlurSpanWith(loop, row(0), row(1), row(2), out.data(), n);
      for (unsigned sum = 0; sum <= 510; ++sum)
        std::memset(&want[first[sum]], BlurOfSum(sum + high + low), first[sum + 1] - first[sum]);
      std::memset(&want[kPairs], BlurOfSum(high + low), want.size() - kPairs);  // the columns left over: up and down 0
      for (std::size_t t = 0; t < kThrees; ++t) {
        const std::uint8_t* got = out.data() + 3 * t * kRow;
        const std::uint8_t* up = row(3 * t);
        const std::uint8_t* down = row(3 * t + 2);
        for (const std::size_t x : {std::size_t{0}, kRow - 1})
          ASSERT_EQ(got[x], BlurOfSum(up[x] + down[x] + high + low)) << BlurLoopName(loop) << ": column " << x;
        if (std::memcmp(got + 1, &want[t * kColumns], kColumns) == 0) continue;
        const auto x =
            static_cast<std::size_t>(std::mismatch(got + 1, got + 1 + kColumns, &want[t * kColumns]).first - got);
        const std::uint8_t* centre = row(3 * t + 1);
        FAIL() << BlurLoopName(loop) << ": up " << int{up[x]} << " left " << int{centre[x - 1]} << " right "
               << int{centre[x + 1]} << " down " << int{down[x]} << " gives " << int{got[x]} << ", not "
               << int{want[t * kColumns + x - 1]};
      }
    }
  }
}

TEST(BlurLoops, EachKeepsToItsSpanAtEveryLength) {
  // Every length through a few rows and the loops' blocks, in buffers
  // exactly as long as a loop may read, so that under the sanitizers a load
  // past them fails: up to a row, each row in a buffer of its own (up[0] to
  // up[n - 1], centre[-1] to centre[n], down[0] to down[n - 1]), as at the
  // top and bottom of the space; at every length, the rows of one page
  // (centre[-320] to centre[n + 319]).
  const auto check = [](std::size_t n, const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down) {
    for (const BlurLoop loop : BlurLoopsThisCpuRuns()) {
      std::vector<std::uint8_t> out(n + 1, 0xEE);
      BlurSpanWith(loop, up, centre, down, out.data(), n);
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], BlurOfSum(up[i] + centre[i - 1] + centre[i + 1] + down[i]))
            << BlurLoopName(loop) << ": length " << n << " at " << i;
      EXPECT_EQ(out[n], 0xEE) << BlurLoopName(loop) << ": length " << n;
    }
  };
  const auto fill = [](std::vector<std::uint8_t>& bytes, unsigned seed) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * seed + i / 7 + 11);
  };
  for (std::size_t n = 1; n <= 320; ++n) {
    std::vector<std::uint8_t> up(n), centre(n + 2), down(n);
    fill(up, 37);
    fill(centre, 53);
    fill(down, 91);
    check(n, up.data(), centre.data() + 1, down.data());
  }
  for (std::size_t n = 1; n <= 1000; ++n) {
    std::vector<std::uint8_t> page(n + 640);
    fill(page, 37);
    const std::uint8_t* centre = page.data() + 320;
    check(n, centre - 320, centre, centre + 320);
  }
}

TEST(Copies, OneRowUpOnTheSamePageReadsBeforeWriting) {
  Pages p;
  for (int i = 0; i < 65536; ++i) (*p.a)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(i / 320);
  CopyPage(p.A(320), p.A(0));
  for (int y = 0; y < 199; ++y) ASSERT_EQ((*p.a)[At(3, y)], static_cast<std::uint8_t>(y + 1));
  EXPECT_EQ((*p.a)[At(3, 199)], 200);  // from the first margin row
}

TEST(Copies, FromBackPageRowOneFillsLastRowFromItsMargin) {
  Pages p;
  for (int i = 0; i < 320; ++i) (*p.b)[static_cast<pc::Offset>(kPageBytes + i)] = 5;
  CopyPage(p.B(320), p.A(0));
  EXPECT_EQ((*p.a)[At(0, 199)], 5);
  EXPECT_EQ((*p.a)[At(319, 199)], 5);
}

TEST(Copies, UnitsAscendWhenTheDestinationLiesAhead) {
  Pages p;
  for (int i = 0; i < 8; ++i) (*p.a)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(i + 1);
  CopyDwords(p.A(0), p.A(4), 2);  // the second unit reads what the first wrote
  const std::uint8_t expect[12] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  for (int i = 0; i < 12; ++i) EXPECT_EQ((*p.a)[static_cast<pc::Offset>(i)], expect[i]) << i;
}

TEST(Copies, CountsAndWrap) {
  Pages p;
  (*p.a)[65535] = 9;
  (*p.a)[0] = 8;
  CopyDwords(p.A(65534), p.B(10), 1);  // reads 65534, 65535, 0, 1
  EXPECT_EQ((*p.b)[11], 9);
  EXPECT_EQ((*p.b)[12], 8);
  CopyDwords(p.A(), p.B(100), 0);
  EXPECT_EQ((*p.b)[100], 0);
}

TEST(Clears, ClearDwordsCountsWholeWordPairs) {
  struct Case {
    std::uint16_t n;
    int cleared;
  };
  for (Case c : {Case{0, 0}, {1, 0}, {2, 4}, {7, 12}, {28800, 57600}}) {
    Pages p;
    for (int i = 0; i < 65536; ++i) (*p.a)[static_cast<pc::Offset>(i)] = 1;
    ClearDwords(p.A(), c.n);
    if (c.cleared) {
      EXPECT_EQ((*p.a)[static_cast<pc::Offset>(c.cleared - 1)], 0) << c.n;
    }
    EXPECT_EQ((*p.a)[static_cast<pc::Offset>(c.cleared)], 1) << c.n;
  }
  Pages p;
  for (int i = 0; i < 65536; ++i) (*p.a)[static_cast<pc::Offset>(i)] = 1;
  ClearPage(p.A());
  EXPECT_EQ((*p.a)[63999], 0);
  EXPECT_EQ((*p.a)[64000], 1);
}

TEST(Small, ShiftLeftAndPokeByteAre16And8Bit) {
  EXPECT_EQ(static_cast<std::uint16_t>(ShiftLeft(199, 6) + ShiftLeft(199, 8)), 199 * 320);
  EXPECT_EQ(ShiftLeft(0x4001, 2), 4);
  EXPECT_EQ(ShiftLeft(1, 15), -32768);
  EXPECT_EQ(ShiftLeft(1, 16), 0);
  EXPECT_EQ(ShiftLeft(-1, 17), 0);
  Pages p;
  PokeByte(p.A(65535), 0x1234);
  EXPECT_EQ((*p.a)[65535], 0x34);
}

TEST(VLine, DrawsFromTheSmallerRowUpToButNotIncludingTheLarger) {
  struct Case {
    std::int16_t y1, y2;
    int first, count;
  };
  for (Case c : {Case{5, 5, 0, 0}, {10, 11, 10, 1}, {11, 10, 10, 1}, {170, 180, 170, 10}, {180, 170, 170, 10}}) {
    Pages p;
    VLine(p.A(), 7, c.y1, c.y2, 0x163);
    for (int y = 0; y < 200; ++y) {
      const bool in = y >= c.first && y < c.first + c.count;
      ASSERT_EQ((*p.a)[At(7, y)], in ? 0x63 : 0) << c.y1 << "-" << c.y2 << " row " << y;
    }
  }
}

TEST(BlitMasked, SkipsZeroBytesAndCopiesTheRest) {
  Pages p;
  for (int i = 0; i < 6; ++i) (*p.b)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(i % 2 ? i : 0);
  for (int i = 0; i < 65536; ++i) (*p.a)[static_cast<pc::Offset>(i)] = 200;
  BlitMasked(p.A(), p.B(), 10, 20, 3, 2);  // rows: 0 1 0 / 3 0 5
  EXPECT_EQ((*p.a)[At(10, 20)], 200);
  EXPECT_EQ((*p.a)[At(11, 20)], 1);
  EXPECT_EQ((*p.a)[At(12, 20)], 200);
  EXPECT_EQ((*p.a)[At(10, 21)], 3);
  EXPECT_EQ((*p.a)[At(11, 21)], 200);
  EXPECT_EQ((*p.a)[At(12, 21)], 5);
  EXPECT_EQ((*p.a)[At(13, 21)], 200);

  // A rectangle that runs past the end of the space goes on at its start.
  Pages wrap;
  for (int i = 0; i < 4; ++i) (*wrap.b)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(i + 1);
  BlitMasked(wrap.A(65534), wrap.B(), 0, 0, 4, 1);
  EXPECT_EQ((*wrap.a)[65535], 2);
  EXPECT_EQ((*wrap.a)[0], 3);
  EXPECT_EQ((*wrap.a)[1], 4);

  Pages zero;
  BlitMasked(zero.A(), zero.B(), 0, 0, 15, 15);  // all-zero source: nothing changes
  for (int i = 0; i < 65536; ++i) ASSERT_EQ((*zero.a)[static_cast<pc::Offset>(i)], 0);
}

// Rows of every width the vector pieces split differently (under 8, under
// 16, whole pieces and a remainder), and rows longer than the page's, which
// overlap the next row: each byte ends as blending the rows one after
// another, byte by byte, leaves it.
TEST(BlitMasked, EveryWidthEndsAsBlendingByteByByte) {
  for (int w : {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 100, 317, 330}) {
    Pages p;
    for (int i = 0; i < 65536; ++i) {
      (*p.a)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(100 + i % 50);
      (*p.b)[static_cast<pc::Offset>(i)] = static_cast<std::uint8_t>(i % 3 == 0 || i % 7 == 0 ? 0 : 1 + i % 90);
    }
    constexpr int kX = 3, kY = 5, kH = 3;
    std::vector<std::uint8_t> expected(p.a->bytes.begin(), p.a->bytes.end());
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < w; ++c)
        if (const std::uint8_t b = (*p.b)[static_cast<pc::Offset>(r * w + c)]) expected[At(kX + c, kY + r)] = b;
    BlitMasked(p.A(), p.B(), kX, kY, static_cast<std::int16_t>(w), kH);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), p.a->bytes.begin())) << "width " << w;
  }
}

// A source in the destination's own space is read as the blit goes: here
// each byte copies the one just written before it.
TEST(BlitMasked, SourceInTheSameSpaceReadsWhatTheBlitWrote) {
  Pages p;
  (*p.a)[0] = 5;
  BlitMasked(p.A(), p.A(), 1, 0, 20, 1);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ((*p.a)[static_cast<pc::Offset>(i)], 5) << i;
  EXPECT_EQ((*p.a)[21], 0);
}

}  // namespace
