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
  // The span's up and down values take every pair once, grouped by their sum
  // (group g starts at first[g]). The centre row repeats high, high, low, low,
  // so each position's left and right neighbours are (high, low) or (low,
  // high); over every pair of them, every quadruple comes once.
  constexpr std::size_t kSpan = 65536;
  std::vector<std::uint8_t> up, down;
  std::vector<std::size_t> first;
  for (unsigned sum = 0; sum <= 510; ++sum) {
    first.push_back(up.size());
    for (unsigned u = sum > 255 ? sum - 255 : 0; u <= std::min(sum, 255u); ++u) {
      up.push_back(static_cast<std::uint8_t>(u));
      down.push_back(static_cast<std::uint8_t>(sum - u));
    }
  }
  first.push_back(up.size());
  ASSERT_EQ(up.size(), kSpan);
  std::vector<std::uint32_t> centre_words(kSpan / 4 + 1);
  const std::uint8_t* centre = reinterpret_cast<const std::uint8_t*>(centre_words.data()) + 1;  // centre[-1] is byte 0
  std::vector<std::uint8_t> out(kSpan), want(kSpan);
#if defined(__SANITIZE_ADDRESS__)
  // Unvectorised under the sanitizers: a sample of the neighbour pairs takes
  // every path of every loop in seconds rather than minutes.
  constexpr unsigned kPairStep = 61;
#else
  constexpr unsigned kPairStep = 1;
#endif
  for (const BlurLoop loop : BlurLoopsThisCpuRuns()) {
    for (unsigned pair = 0; pair < 65536; pair += kPairStep) {
      const std::uint8_t high = static_cast<std::uint8_t>(pair >> 8), low = static_cast<std::uint8_t>(pair);
      const std::uint8_t pattern[4] = {high, high, low, low};
      std::uint32_t word;
      std::memcpy(&word, pattern, 4);
      std::fill(centre_words.begin(), centre_words.end(), word);
      BlurSpanWith(loop, up.data(), centre, down.data(), out.data(), kSpan);
      for (unsigned sum = 0; sum <= 510; ++sum)
        std::memset(&want[first[sum]], BlurOfSum(sum + high + low), first[sum + 1] - first[sum]);
      if (std::memcmp(out.data(), want.data(), kSpan) == 0) continue;
      const auto i = static_cast<std::size_t>(std::mismatch(out.begin(), out.end(), want.begin()).first - out.begin());
      FAIL() << BlurLoopName(loop) << ": up " << int{up[i]} << " left " << int{centre[i - 1]} << " right "
             << int{centre[i + 1]} << " down " << int{down[i]} << " gives " << int{out[i]} << ", not " << int{want[i]};
    }
  }
}

TEST(BlurLoops, EachKeepsToItsSpanAtEveryLength) {
  // Each row in a buffer of its own, exactly as long as the span lets a loop
  // read (centre[-1] to centre[n]), so that under the sanitizers a load past
  // it fails; every length through a few of the loops' blocks and turns.
  for (std::size_t n = 1; n <= 400; ++n) {
    std::vector<std::uint8_t> up(n), down(n), centre(n + 2);
    for (std::size_t i = 0; i < n; ++i) {
      up[i] = static_cast<std::uint8_t>(i * 37 + 11);
      down[i] = static_cast<std::uint8_t>(i * 91 + 200);
    }
    for (std::size_t i = 0; i < n + 2; ++i) centre[i] = static_cast<std::uint8_t>(i * 53 + 7);
    for (const BlurLoop loop : BlurLoopsThisCpuRuns()) {
      std::vector<std::uint8_t> out(n + 1, 0xEE);
      BlurSpanWith(loop, up.data(), centre.data() + 1, down.data(), out.data(), n);
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], BlurOfSum(up[i] + centre[i] + centre[i + 2] + down[i]))
            << BlurLoopName(loop) << ": length " << n << " at " << i;
      EXPECT_EQ(out[n], 0xEE) << BlurLoopName(loop) << ": length " << n;
    }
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

}  // namespace
