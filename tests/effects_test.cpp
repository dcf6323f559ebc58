// SPDX-License-Identifier: MIT
// The effect frames of the song scene, each on a small hand-made state.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "scenes/effects/effects.h"
#include "tests/effect_tables.h"
#include "tests/test_machine.h"
#include "video/pages.h"

namespace {

using Pixel = std::pair<int, int>;

class EffectsTest : public TestMachine {
 protected:
  // A fresh set of shared tables, for table-driven tests.
  void Reset() { ResetShowState(); }
  SharedState& S() { return Shared(); }
  std::uint8_t& Front(int x, int y) { return S().FrontPage[static_cast<pc::Offset>(y * 320 + x)]; }
  std::uint8_t& Back(int x, int y) { return S().BackPage[static_cast<pc::Offset>(y * 320 + x)]; }

  // Every byte of the space that is not 0, as (x, y) of the page.
  static std::set<Pixel> Lit(const pc::Space& space) {
    std::set<Pixel> lit;
    for (std::size_t i = 0; i < pc::kSpaceSize; ++i) {
      if (space.bytes[i]) lit.insert({static_cast<int>(i % 320), static_cast<int>(i / 320)});
    }
    return lit;
  }
  // Sprites that are one pixel of value n at their top left corner, so each
  // glow shows as one pixel at its corner.
  void OnePixelSprites() {
    S().GlowSprite1[0] = 1;
    S().GlowSprite2[0] = 2;
    S().GlowSprite3[0] = 3;
  }
};

TEST_F(EffectsTest, FlameSpotsHeatFifteenColumnsClampAt127AndRiseTwoRows) {
  struct Case {
    int before, heated;
  };
  for (const Case c : {Case{0, 20}, {100, 120}, {107, 127}, {108, 127}, {127, 127}}) {
    SCOPED_TRACE(c.before);
    Reset();
    for (int i = 0; i <= 2047; ++i) S().FireSparkX(i) = 100;
    S().FireSparkX(0) = 300;  // reached after the cursor wraps at 2047
    S().RandomCursor = 2040;
    for (int y = 170; y <= 179; ++y)
      for (int x = 300; x <= 314; ++x) Front(x, y) = static_cast<std::uint8_t>(c.before);
    FlamesFrame();
    EXPECT_EQ(S().RandomCursor, 22);
    // BackPage keeps the blurred heat: uniform inside a block, and columns
    // 315 and 299 see it only as a neighbour.
    EXPECT_EQ(Back(307, 175), c.heated - 1);
    EXPECT_EQ(Back(300, 175), (3 * c.heated) / 4 - 1);
    EXPECT_EQ(Back(314, 175), (3 * c.heated) / 4 - 1);
    EXPECT_EQ(Back(315, 175), c.heated / 4 - 1);
    EXPECT_EQ(Back(316, 175), 0);
    EXPECT_EQ(Back(299, 175), c.heated / 4 - 1);
    // Rows 170 and 179 are the block's first and last: rows 169 and 180
    // are not heated.
    EXPECT_EQ(Back(307, 168), 0);
    EXPECT_EQ(Back(307, 169), c.heated / 4 - 1);
    EXPECT_EQ(Back(307, 170), (3 * c.heated) / 4 - 1);
    EXPECT_EQ(Back(307, 179), (3 * c.heated) / 4 - 1);
    EXPECT_EQ(Back(107, 175), 126) << "29 overlapping spots add up to 127";
    // FrontPage shows the blurred picture two rows higher.
    for (int y = 0; y <= 177; ++y)
      for (int x = 0; x < 320; ++x) ASSERT_EQ(Front(x, y), Back(x, y + 2)) << x << "," << y;
    for (int y = 178; y <= 199; ++y)
      for (int x = 0; x < 320; ++x) ASSERT_EQ(Front(x, y), 0) << x << "," << y;
  }
}

std::vector<Pixel> Span(int x1, int x2, int y) {
  std::vector<Pixel> v;
  for (int x = x1; x <= x2; ++x) v.push_back({x, y});
  return v;
}
std::vector<Pixel> Column(int x, int y1, int y2) {
  std::vector<Pixel> v;
  for (int y = y1; y <= y2; ++y) v.push_back({x, y});
  return v;
}

TEST_F(EffectsTest, PartialLineDrawsItsShareOfTheLine) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2, percent;
    std::vector<Pixel> pixels;
  };
  const std::vector<Case> cases = {
      {"slanted at 0 percent: the start point", 10, 10, 50, 30, 0, {{10, 10}}},
      {"horizontal at 0 percent", 5, 7, 40, 7, 0, {}},
      {"horizontal at 0 percent from x < 0", -3, 7, 40, 7, 0, {{0, 7}}},
      {"vertical at 0 percent", 5, 5, 5, 40, 0, {}},
      {"vertical at 0 percent from y < 0", 5, -2, 5, 40, 0, {{5, 0}}},
      {"horizontal half: bound 200 * 50 div 100", 100, 50, 200, 50, 50, {{100, 50}}},
      {"horizontal half, ends exchanged", 200, 50, 100, 50, 50, {{100, 50}}},
      {"horizontal in full", 100, 50, 200, 50, 100, Span(100, 200, 50)},
      {"vertical half: bound 60 * 50 div 100", 7, 20, 7, 60, 50, Column(7, 20, 30)},
      {"vertical upward in full", 7, 60, 7, 20, 100, Column(7, 20, 60)},
      {"x-major backwards",
       10,
       10,
       0,
       13,
       100,
       {{10, 10}, {9, 10}, {8, 10}, {7, 10}, {6, 11}, {5, 11}, {4, 11}, {3, 12}, {2, 12}, {1, 12}, {0, 13}}},
      {"y-major",
       0,
       0,
       3,
       10,
       100,
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 7}, {2, 8}, {2, 9}, {3, 10}}},
      {"diagonal is y-major, half", 20, 20, 30, 10, 50, {{20, 20}, {21, 19}, {22, 18}, {23, 17}, {24, 16}, {25, 15}}},
      {"off-page pixels are skipped, the rest drawn",
       -3,
       -3,
       6,
       6,
       100,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
      {"off the right edge", 315, 10, 325, 12, 100, Span(315, 319, 10)},
      {"off the bottom", 5, 195, 5, 205, 100, Column(5, 195, 199)},
      {"horizontal bound 327 * 100 fits 16 bits", 300, 50, 327, 50, 100, Span(300, 319, 50)},
      {"horizontal bound 330 * 100 wraps negative", 300, 50, 330, 50, 100, {}},
      {"x-major bound 400 * 100 wraps negative", 0, 0, 400, 10, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    PartialLine(S().FrontPageAddress, c.x1, c.y1, c.x2, c.y2, 63, c.percent);
    EXPECT_EQ(Lit(S().FrontPage), std::set<Pixel>(c.pixels.begin(), c.pixels.end()));
    for (const auto& [x, y] : c.pixels) EXPECT_EQ(Front(x, y), 63);
  }
}

TEST_F(EffectsTest, PartialLineFormsItsProductsIn16Bits) {
  // x-major from (0, 0) to (250, 200): t * 200 passes 32767 at t = 164 and
  // wraps negative, so from column 164 on the pixels fall above the page.
  PartialLine(S().FrontPageAddress, 0, 0, 250, 200, 63, 100);
  const std::set<Pixel> lit = Lit(S().FrontPage);
  EXPECT_EQ(lit.size(), 164u);
  EXPECT_EQ(*lit.rbegin(), (Pixel{163, 130}));  // 163 * 200 = 32600, div 250
}

TEST_F(EffectsTest, TreeAtAnglesZeroIsUprightAndClosed) {
  // The stored outline and where it lands unturned: (x + 159, y + 99).
  const int outline[18][2] = {{1, -99},  {-59, -49}, {-19, -49}, {-79, 1},  {-39, 1},  {-99, 51},
                              {-9, 51},  {-9, 71},   {1, 71},    {0, 71},   {10, 71},  {10, 51},
                              {100, 51}, {40, 1},    {80, 1},    {20, -49}, {60, -49}, {0, -99}};
  FillRotationTables();
  for (int i = 0; i < 18; ++i) {
    S().VertexTable(i, 0) = static_cast<int16>(outline[i][0]);
    S().VertexTable(i, 1) = static_cast<int16>(outline[i][1]);
    S().VertexTable(i, 2) = 10;
    S().LineProgress(i) = 100;
  }
  S().LineGrowIndex = 18;
  EffectAngles angles{254, 254, 0, 0};  // both step by 2 to 0
  TreeOutlineFrame(angles);
  EXPECT_EQ(angles.AngleA, 0);
  EXPECT_EQ(angles.AngleB, 0);
  EXPECT_EQ(angles.PreviousX, 159);
  EXPECT_EQ(angles.PreviousY, 0);
  EXPECT_EQ(S().LineGrowIndex, 18);

  // The same outline drawn with doubled lines from (0, 0), then blurred.
  pc::Space drawn, blurred;
  int px = 0, py = 0;
  for (const auto& p : outline) {
    const int sx = p[0] + 159, sy = p[1] + 99;
    PartialLine({&drawn, 0}, px, py, sx, sy, 63, 100);
    PartialLine({&drawn, 0}, px + 1, py + 1, sx + 1, sy + 1, 63, 100);
    px = sx;
    py = sy;
  }
  ASSERT_EQ(drawn[160], 63) << "vertex 0 at (160, 0)";
  BlurRows({&drawn, 0}, {&blurred, 0}, 28800);
  for (int i = 0; i < kPageBytes; ++i) {
    ASSERT_EQ(S().FrontPage[static_cast<pc::Offset>(i)], blurred[static_cast<pc::Offset>(i)])
        << i % 320 << "," << i / 320;
  }
}

TEST_F(EffectsTest, LinesGrowByTenPercentOneAfterAnother) {
  struct Case {
    int index, before, after, index_after;
  };
  for (const Case c : {Case{0, 0, 10, 0}, {0, 90, 100, 1}, {3, 95, 100, 4}, {0, 100, 100, 1}, {17, 90, 100, 18}}) {
    SCOPED_TRACE(testing::Message() << c.index << " at " << c.before);
    Reset();
    FillRotationTables();
    S().LineGrowIndex = static_cast<int16>(c.index);
    S().LineProgress(c.index) = static_cast<int16>(c.before);
    EffectAngles angles;
    TreeOutlineFrame(angles);
    EXPECT_EQ(S().LineProgress(c.index), c.after);
    EXPECT_EQ(S().LineGrowIndex, c.index_after);
  }
  Reset();
  FillRotationTables();
  S().LineGrowIndex = 18;
  EffectAngles angles;
  TreeOutlineFrame(angles);
  EXPECT_EQ(S().LineGrowIndex, 18) << "a complete outline stops growing";
}

TEST_F(EffectsTest, SnowFlakesWrapLandAndRestartAtTheTop) {
  struct Case {
    const char* name;
    int x, y, dx, dy;
    int column, depth;                  // the depth of one column before the step
    int x_after, y_after, depth_after;  // x_after 0: the next random column
  };
  const std::vector<Case> cases = {
      {"right from 318 wraps to 1", 318, 10, 3, 4, 1, 1, 1, 14, 1},
      {"left from 1 wraps to 318", 1, 10, -2, 4, 318, 1, 318, 14, 1},
      {"a landed flake at 319 moves left", 319, 10, -1, 2, 318, 1, 318, 12, 1},
      {"a landed flake at 319 moves right", 319, 10, 1, 2, 1, 1, 1, 12, 1},
      {"one row above the bank", 49, 176, 1, 2, 50, 1, 50, 178, 1},
      {"reaching the bank lands", 49, 177, 1, 2, 50, 1, 0, 0, 2},
      {"the bank stops at 100", 49, 100, 1, 2, 50, 100, 0, 0, 100},
      {"landing in the wrapped column", 318, 177, 3, 2, 1, 1, 0, 0, 2},
      {"above the top starts at the bottom", 49, 2, 1, -5, 50, 1, 50, 180, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int f = 0; f <= 100; ++f) {
      S().SnowFlakes(0, f, 0) = 160;
      S().SnowFlakes(0, f, 1) = 10;
    }
    for (int x = 0; x <= 319; ++x) S().SnowDepth(x) = 1;
    S().SnowFlakes(0, 0, 0) = static_cast<int16>(c.x);
    S().SnowFlakes(0, 0, 1) = static_cast<int16>(c.y);
    S().SnowFlakes(0, 0, 2) = 40;
    S().SnowDepth(c.column) = static_cast<int16>(c.depth);
    // Where a landing flake restarts: floor(r * 319) + 1 for the next r,
    // taken where r * 319 and r * 320 have different whole parts.
    std::uint64_t generator;
    double r;
    do {
      generator = S().RandomState;
      r = Rnd();
    } while (std::floor(r * 319) == std::floor(r * 320));
    S().RandomState = generator;
    const int random_column = static_cast<int>(std::floor(r * 319)) + 1;
    StepSnowLayer(0, c.dx, c.dy);
    EXPECT_EQ(S().SnowFlakes(0, 0, 0), c.x_after ? c.x_after : random_column);
    EXPECT_EQ(S().SnowFlakes(0, 0, 1), c.y_after);
    EXPECT_EQ(S().SnowFlakes(0, 0, 2), 40) << "a flake keeps its colour";
    EXPECT_EQ(S().SnowDepth(c.column), c.depth_after);
  }
}

TEST_F(EffectsTest, SnowBankIsSmoothedFromTheOldDepthsAndDrawn) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> set;       // (column, depth) over a bank of 1
    std::vector<std::pair<int, int>> expected;  // (column, depth) after the frame
  };
  const std::vector<Case> cases = {
      {"a single landing is smoothed away", {{100, 2}}, {{99, 1}, {100, 1}, {101, 1}}},
      {"two side by side stay", {{100, 2}, {101, 2}}, {{99, 1}, {100, 2}, {101, 2}, {102, 1}}},
      {"the edge columns only feed in", {{0, 50}, {319, 50}}, {{0, 50}, {1, 17}, {2, 1}, {318, 17}, {319, 50}}},
      {"a full bank stays full", {{199, 100}, {200, 100}, {201, 100}}, {{200, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int layer = 0; layer <= 6; ++layer)
      for (int f = 0; f <= 100; ++f) {
        S().SnowFlakes(layer, f, 0) = 160;
        S().SnowFlakes(layer, f, 1) = 10;
      }
    for (int x = 0; x <= 319; ++x) S().SnowDepth(x) = 1;
    for (const auto& [x, d] : c.set) S().SnowDepth(x) = static_cast<int16>(d);
    Back(20, 100) = 9;  // the effect area of BackPage is cleared first
    SnowfallFrame();
    for (const auto& [x, d] : c.expected) {
      EXPECT_EQ(S().SnowDepth(x), d) << "column " << x;
      const bool drawn = x >= 1 && x <= 318;
      EXPECT_EQ(Front(x, 180 - d), drawn ? 63 : 0) << "column " << x;
      EXPECT_EQ(Front(x, 179 - d), 0) << "column " << x;
    }
    EXPECT_EQ(Front(20, 100), 0);
  }
}

// Depths that leave the page's rows draw as VLine takes them: a negative
// one from row 180 down, one past 180 from above the page's start, which
// wraps to the end of the page's space.
TEST_F(EffectsTest, SnowBankOffThePageRowsIsDrawnAsVLineTakesIt) {
  struct Case {
    int depth;                                          // of columns 99..101, over a bank of 1
    std::vector<std::pair<int, int>> drawn, not_drawn;  // (column, row) of BackPage, rows wrapping
  };
  const std::vector<Case> cases = {
      {-3, {{100, 180}, {100, 181}, {99, 180}}, {{100, 182}, {100, 179}, {99, 181}}},
      {190, {{100, -10}, {100, 179}, {99, 53}}, {{100, -11}, {99, 52}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Reset();
    for (int layer = 0; layer <= 6; ++layer)
      for (int f = 0; f <= 100; ++f) S().SnowFlakes(layer, f, 0) = 160;
    for (int x = 0; x <= 319; ++x) S().SnowDepth(x) = 1;
    for (int x = 99; x <= 101; ++x) S().SnowDepth(x) = static_cast<int16>(c.depth);
    SnowfallFrame();
    const auto at = [&](std::pair<int, int> p) {
      return S().BackPage[static_cast<pc::Offset>(p.second * 320 + p.first)];
    };
    for (const auto& p : c.drawn) EXPECT_EQ(at(p), 63) << p.first << "," << p.second;
    for (const auto& p : c.not_drawn) EXPECT_EQ(at(p), 0) << p.first << "," << p.second;
  }
}

TEST_F(EffectsTest, LandedFlakeIsDrawnAtTheTopOfItsNewColumn) {
  for (int layer = 0; layer <= 6; ++layer)
    for (int f = 0; f <= 100; ++f) {
      S().SnowFlakes(layer, f, 0) = 160;
      S().SnowFlakes(layer, f, 1) = 10;
      S().SnowFlakes(layer, f, 2) = 5;
    }
  for (int x = 0; x <= 319; ++x) S().SnowDepth(x) = 1;
  S().SnowFlakes(2, 7, 0) = 40;
  S().SnowFlakes(2, 7, 1) = 176;  // layer 2 falls 4 rows: lands at 180
  S().SnowFlakes(2, 7, 2) = 44;
  SnowfallFrame();
  const int x = S().SnowFlakes(2, 7, 0);
  EXPECT_EQ(S().SnowFlakes(2, 7, 1), 0);
  EXPECT_EQ(Front(x, 0), 44);
  EXPECT_EQ(Front(161, 12), 5) << "layer 0 moves (1, 2)";
  EXPECT_EQ(Front(159, 12), 5) << "layer 1 moves (-1, 2)";
}

TEST_F(EffectsTest, EachSnowLayerMovesAtItsOwnSpeed) {
  for (int layer = 0; layer <= 6; ++layer)
    for (int f = 0; f <= 100; ++f) {
      S().SnowFlakes(layer, f, 0) = 160;
      S().SnowFlakes(layer, f, 1) = 10;
      S().SnowFlakes(layer, f, 2) = static_cast<int16>(layer + 1);
    }
  for (int x = 0; x <= 319; ++x) S().SnowDepth(x) = 1;
  SnowfallFrame();
  const int motion[7][2] = {{1, 2}, {-1, 2}, {3, 4}, {-2, 4}, {2, 3}, {-2, 3}, {-1, 3}};
  for (int layer = 0; layer <= 6; ++layer) {
    SCOPED_TRACE(testing::Message() << "layer " << layer);
    const int x = 160 + motion[layer][0], y = 10 + motion[layer][1];
    for (int f : {0, 100}) {
      EXPECT_EQ(S().SnowFlakes(layer, f, 0), x);
      EXPECT_EQ(S().SnowFlakes(layer, f, 1), y);
    }
    EXPECT_EQ(Front(x, y), layer + 1);
  }
}

TEST_F(EffectsTest, PlasmaSumsFiveCosineTermsAndPhasesRestartAtZero) {
  struct Case {
    int phases[4];  // before the frame; every step is 2
    Pixel pixel;
    int value;
  };
  const std::vector<Case> cases = {
      {{318, 318, 318, 318}, {0, 0}, 54},  // 5 * 62 = 310, AND 255
      {{317, 317, 317, 317}, {0, 0}, 54},  // reaching 319 exactly restarts too
      {{318, 318, 318, 318}, {160, 0}, 124}, {{318, 318, 318, 318}, {0, 160}, 124},
      {{158, 318, 318, 318}, {0, 0}, 248},  // phase 1 at 160 moves the column terms
      {{158, 318, 318, 318}, {160, 0}, 186}, {{318, 158, 318, 318}, {0, 0}, 248},  // phase 2 at 160 moves the row terms
      {{318, 158, 318, 318}, {0, 160}, 186}, {{318, 318, 158, 318}, {160, 0}, 186},
      {{318, 318, 318, 158}, {0, 160}, 186},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phases[0] << " " << c.phases[1] << " " << c.phases[2] << " " << c.phases[3]
                                    << " at " << c.pixel.first << "," << c.pixel.second);
    Reset();
    FillWaveCos(31);
    for (int i = 0; i <= 255; ++i) S().RandomSteps(i) = static_cast<int16>(2 + i % 8);
    int16* phase[] = {&S().PlasmaPhase1, &S().PlasmaPhase2, &S().PlasmaPhase3, &S().PlasmaPhase4};
    int16* step[] = {&S().PlasmaStep1, &S().PlasmaStep2, &S().PlasmaStep3, &S().PlasmaStep4};
    int16* cursor[] = {&S().PlasmaCursor1, &S().PlasmaCursor2, &S().PlasmaCursor3, &S().PlasmaCursor4};
    for (int k = 0; k < 4; ++k) {
      *phase[k] = static_cast<int16>(c.phases[k]);
      *step[k] = 2;
      *cursor[k] = static_cast<int16>(30 + 20 * k);
    }
    PlasmaFrame();
    EXPECT_EQ(Front(c.pixel.first, c.pixel.second), c.value);
    EXPECT_EQ(Back(c.pixel.first, c.pixel.second), c.value);
    for (int k = 0; k < 4; ++k) {
      const bool wrapped = c.phases[k] + 2 >= 319;
      EXPECT_EQ(*phase[k], wrapped ? 0 : 160) << "set " << k + 1;
      EXPECT_EQ(*cursor[k], 30 + 20 * k + (wrapped ? 1 : 0)) << "set " << k + 1;
      EXPECT_EQ(*step[k], wrapped ? S().RandomSteps(31 + 20 * k) : 2) << "set " << k + 1;
    }
  }
}

TEST_F(EffectsTest, StarPointsAreProjectedAndShownOnlyInsideTheArea) {
  struct Point {
    int i, x, y, z;
  };
  // Angles 0 turn nothing, so d = z - 20.
  const std::vector<Point> points = {
      {1, -130, 0, 0},    // d = -20: mirrored, unscaled, sx = 289
      {2, -131, 0, 0},    // sx = 290: not shown
      {40, 0, 30, 0},     // the last white glow
      {41, 0, -60, 0},    // sy = 159
      {42, 0, -61, 0},    // sy = 160: not shown
      {80, 0, -30, 0},    // the last red glow
      {81, 40, 30, -20},  // d = -40: half size
      {82, 159, 0, 0},    // sx = 0: not shown
      {85, 0, 99, 0},     // sy = 0: not shown
      {83, 1, 1, 21},     // d = 1
      {84, 10, 0, 21},    // just beyond the viewer: far outside
      {120, 10, 10, 20},  // d = 0: skipped without dividing
  };
  FillRotationTables();
  OnePixelSprites();
  for (int i = 0; i <= 120; ++i) S().VertexTable(i, 2) = 20;
  S().VertexTable(0, 0) = 5;  // point 0 is not drawn
  S().VertexTable(0, 2) = 0;
  for (const Point& p : points) {
    S().VertexTable(p.i, 0) = static_cast<int16>(p.x);
    S().VertexTable(p.i, 1) = static_cast<int16>(p.y);
    S().VertexTable(p.i, 2) = static_cast<int16>(p.z);
  }
  for (int x = 0; x < 320; ++x) Back(x, 50) = 7;  // cleared first
  EffectAngles angles{254, 255, 0, 0};
  StarCloudFrame(angles);
  EXPECT_EQ(angles.AngleA, 0);
  EXPECT_EQ(angles.AngleB, 0);
  EXPECT_EQ(Lit(S().FrontPage), (std::set<Pixel>{{289, 99}, {159, 69}, {159, 159}, {159, 129}, {139, 84}, {179, 119}}));
  EXPECT_EQ(Front(289, 99), 1);
  EXPECT_EQ(Front(159, 69), 1);
  EXPECT_EQ(Front(159, 129), 2);
  EXPECT_EQ(Front(159, 159), 2);
  EXPECT_EQ(Front(139, 84), 3);
  EXPECT_EQ(Front(179, 119), 3);
}

TEST_F(EffectsTest, StarPointsTurnAboutZByAThenAboutXByB) {
  FillRotationTables();  // angle 64: cos -50, sin 8192
  OnePixelSprites();
  struct Case {
    const char* name;
    int a, b;  // before the frame's steps of 2 and 1
    int x, y, z;
    Pixel shown;
  };
  const std::vector<Case> cases = {
      // A = 0, B = 64: y2 = (10 * -50) div 8192 + 5 = 5, truncated toward 0,
      // and z2 = 10 + (-5 * -50) div 8192 = 10, so d = -10.
      {"about the x axis by B", 254, 63, 0, 10, -5, {159, 89}},
      // A = 64, B = 0: x1 = -3 and y1 = 10 first; y2 = 10 is the turned y1,
      // not y, and d = -25.
      {"about the z axis by A", 62, 255, 10, 3, -5, {161, 91}},
      // A = B = 64: the same x1 and y1, then z2 = 10 from the turned y1.
      {"about z by A, then about x by B", 62, 63, 10, 3, -5, {165, 89}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i <= 120; ++i) {  // every star at the same place
      S().VertexTable(i, 0) = static_cast<int16>(c.x);
      S().VertexTable(i, 1) = static_cast<int16>(c.y);
      S().VertexTable(i, 2) = static_cast<int16>(c.z);
    }
    EffectAngles angles{static_cast<int16>(c.a), static_cast<int16>(c.b), 0, 0};
    StarCloudFrame(angles);
    EXPECT_EQ(Lit(S().FrontPage), (std::set<Pixel>{c.shown}));
  }
}

TEST_F(EffectsTest, HookTurnsInTheScreenPlaneWithAlternatingGlows) {
  effect_tables::FillIntroTables();
  FillRotationTables();
  for (int i = 0; i < 225; ++i) {
    S().GlowSprite1[static_cast<pc::Offset>(i)] = 0;
    S().GlowSprite2[static_cast<pc::Offset>(i)] = 0;
    S().GlowSprite3[static_cast<pc::Offset>(i)] = 0;
  }
  OnePixelSprites();
  struct Case {
    int angle;                 // before the frame's step of 1
    std::vector<Pixel> shown;  // points 1..13 in order, {0, 0} for not shown
  };
  const std::vector<Case> cases = {
      {255,
       {{105, 70},
        {109, 57},
        {118, 47},
        {132, 43},
        {145, 47},
        {155, 57},
        {160, 70},
        {160, 85},
        {160, 100},
        {160, 115},
        {160, 130},
        {160, 145},
        {0, 0}}},
      {63,  // angle 64: cos -50, sin 8192; (61 * -50) div 8192 truncates to 0
       {{188, 45},
        {201, 49},
        {211, 58},
        {215, 72},
        {211, 85},
        {201, 95},
        {188, 100},
        {173, 100},
        {158, 100},
        {143, 100},
        {128, 100},
        {113, 100},
        {98, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EffectAngles angles{static_cast<int16>(c.angle), 77, 0, 0};
    SpinningHookFrame(angles);
    EXPECT_EQ(angles.AngleA, (c.angle + 1) & 255);
    EXPECT_EQ(angles.AngleB, 77);
    std::set<Pixel> expected;
    for (int i = 1; i <= 13; ++i) {
      const Pixel p = c.shown[i - 1];
      if (p == Pixel{0, 0}) continue;
      expected.insert(p);
      EXPECT_EQ(Front(p.first, p.second), (i - 1) % 3 + 1) << "point " << i;
    }
    EXPECT_EQ(Lit(S().FrontPage), expected);
  }
}

TEST_F(EffectsTest, BoxAndBandPhasesRestartWhenTheyReachTheirLimits) {
  effect_tables::FillIntroTables();
  for (int i = 0; i <= 640; ++i) S().WaveCos(i) = i == 50 ? 200 : 0;
  for (int i = 0; i <= 255; ++i) {
    S().RandomSteps(i) = static_cast<int16>(2 + i % 8);
    S().RandomSpeeds(i) = static_cast<int16>(1 + i % 4);
  }
  S().WavePhase = 310;
  S().WaveStep = 9;  // reaches 319
  S().RandomCursor = 255;
  for (int k = 0; k <= 8; ++k) {
    S().BoxMotionX(k, 0) = 78;
    S().BoxMotionX(k, 1) = 1;
    S().BoxMotionY(k, 0) = 48;
    S().BoxMotionY(k, 1) = 1;
    S().BoxSpeedCursorX(k) = 40;
    S().BoxSpeedCursorY(k) = 40;
  }
  S().BoxMotionX(0, 0) = 316;  // reaches 320
  S().BoxMotionX(0, 1) = 4;
  S().BoxSpeedCursorX(0) = 255;
  S().BoxMotionY(0, 0) = 198;  // reaches 200
  S().BoxMotionY(0, 1) = 2;
  S().BoxSpeedCursorY(0) = 10;
  S().BoxMotionX(1, 0) = 315;  // reaches 319: goes on
  S().BoxMotionX(1, 1) = 4;
  S().BoxMotionY(2, 0) = 197;  // reaches 199: goes on
  S().BoxMotionY(2, 1) = 2;
  SwingBoxesFrame();

  EXPECT_EQ(S().WavePhase, 0);
  EXPECT_EQ(S().RandomCursor, 0);
  EXPECT_EQ(S().WaveStep, S().RandomSteps(0));
  EXPECT_EQ(S().BoxMotionX(0, 0), 0);
  EXPECT_EQ(S().BoxSpeedCursorX(0), 0);
  EXPECT_EQ(S().BoxMotionX(0, 1), S().RandomSpeeds(0));
  EXPECT_EQ(S().BoxMotionY(0, 0), 0);
  EXPECT_EQ(S().BoxSpeedCursorY(0), 11);
  EXPECT_EQ(S().BoxMotionY(0, 1), S().RandomSpeeds(11));
  EXPECT_EQ(S().BoxMotionX(1, 0), 319);
  EXPECT_EQ(S().BoxMotionX(1, 1), 4);
  EXPECT_EQ(S().BoxSpeedCursorX(1), 40);
  EXPECT_EQ(S().BoxMotionY(2, 0), 199);

  // Box 0 at phase 0: column SwingX(0) = 159, row SwingY(0) = 99, 15 x 11.
  EXPECT_EQ(Back(166, 104), 127);
  EXPECT_EQ(Back(159, 104), 95);
  EXPECT_EQ(Back(158, 104), 31);
  EXPECT_EQ(Back(166, 109), 95);
  EXPECT_EQ(Back(166, 110), 31);
  EXPECT_EQ(Back(174, 104), 31);
  // The band's one bright entry, WaveCos(50), lands at x = 50 - phase.
  EXPECT_EQ(Back(49, 175), 49);
  EXPECT_EQ(Back(51, 175), 49);
  EXPECT_EQ(Back(48, 175), 0);
  EXPECT_EQ(Back(50, 175), 0);
  // FrontPage is the blurred picture one row higher.
  for (int y = 0; y <= 198; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(Front(x, y), Back(x, y + 1)) << x << "," << y;
}

}  // namespace
