// SPDX-License-Identifier: MIT
// The DAC, palette grabs, the retrace wait and the four fades.
#include "video/palette.h"

#include "platform/ports.h"
#include "platform/vga.h"
#include "test_machine.h"

namespace {

// Checks the palette routines against the emulated DAC and its clock. Tests load a ramp through
// the ports, call a grab or a fade, then compare the live DAC with the saved palette, both
// flattened to 768 bytes in red, green, blue order. Fades start from the saved colours, so a test
// grabs before fading unless it wants zeros. Time is counted in ticks and retraces, and a hook run
// at each retrace records what the DAC holds between steps.
class Palette : public TestMachine {
 protected:
  // A palette with every component different: entry i = (i/4, (i+21)/4 % 64, 63 - i/4).
  void LoadRamp() {
    // One index write is enough: the DAC moves to the next entry after every third data byte.
    pc::OutPort(pc::kDacWriteIndex, 0);
    for (int i = 0; i < 256; ++i) {
      pc::OutPort(pc::kDacData, static_cast<std::uint8_t>(i / 4));
      pc::OutPort(pc::kDacData, static_cast<std::uint8_t>((i + 21) / 4 % 64));
      pc::OutPort(pc::kDacData, static_cast<std::uint8_t>(63 - i / 4));
    }
  }
  // Returns a copy, so a snapshot taken before a call is unaffected by later DAC writes.
  std::array<std::uint8_t, 768> Dac() { return pc::CurrentDac().rgb; }
  std::array<std::uint8_t, 768> Saved() {
    std::array<std::uint8_t, 768> rgb{};
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = static_cast<std::uint8_t>(SavedPalette().SavedRed(i));
      rgb[3 * i + 1] = static_cast<std::uint8_t>(SavedPalette().SavedGreen(i));
      rgb[3 * i + 2] = static_cast<std::uint8_t>(SavedPalette().SavedBlue(i));
    }
    return rgb;
  }
};

TEST_F(Palette, DacKeepsSixBitsAndIndicesWrap) {
  pc::OutPort(pc::kDacWriteIndex, 255);
  // Only the low six bits stay: 0xC1 gives 1, 0x7F gives 63 and 0x40 gives 0. The last three
  // values land in entry 0.
  for (std::uint8_t v : {0xC1, 0x7F, 0x40, 9, 8, 7}) pc::OutPort(pc::kDacData, v);
  pc::OutPort(pc::kDacReadIndex, 255);
  EXPECT_EQ(pc::InPort(pc::kDacData), 1);
  EXPECT_EQ(pc::InPort(pc::kDacData), 63);
  EXPECT_EQ(pc::InPort(pc::kDacData), 0);
  EXPECT_EQ(pc::InPort(pc::kDacData), 9);  // wrapped on to entry 0
}

TEST_F(Palette, GrabModes) {
  struct Case {
    std::int16_t mode;
    int fill;
  };
  // A fill of -1 means the DAC must be left as it was. Modes 0 and 2 must save the colours before
  // they overwrite them, or Saved() would equal the fill.
  for (Case c : {Case{0, 0}, {2, 63}, {1, -1}, {7, -1}}) {
    LoadRamp();
    const auto before = Dac();
    GrabPalette(c.mode);
    EXPECT_EQ(Saved(), before) << c.mode;
    for (int i = 0; i < 768; ++i)
      ASSERT_EQ(Dac()[i], c.fill < 0 ? before[i] : c.fill) << "mode " << c.mode << " at " << i;
  }
  EXPECT_EQ(Retraces(), 0);
}

TEST_F(Palette, WaitVerticalRetraceReturnsAtEachRetraceStart) {
  WaitVerticalRetrace();
  EXPECT_EQ(Now(), pc::kTicksPerRetrace);  // time 0 is inside a retrace: not that one
  WaitVerticalRetrace();
  EXPECT_EQ(Now(), 2 * pc::kTicksPerRetrace);
  // Starting half a period late must not shift the result: the wait still ends on the retrace
  // grid.
  host_->SleepUntil(Now() + pc::kTicksPerRetrace / 2);
  WaitVerticalRetrace();
  EXPECT_EQ(Now(), 3 * pc::kTicksPerRetrace);
}

TEST_F(Palette, TheFirstWaitOutsideARetraceTakesTheNextOne) {
  host_->SleepUntil(12345);
  WaitVerticalRetrace();
  EXPECT_EQ(Now(), pc::kTicksPerRetrace);
}

TEST_F(Palette, FadesTakeSixtyFourRetracesAndLandOnTheirEnds) {
  struct Case {
    std::int16_t mode;
    int end;
  };  // -1: the saved colours
  for (Case c : {Case{1, -1}, {2, 0}, {3, -1}, {4, 63}}) {
    // Reloaded for each mode, because modes 2 and 4 leave the DAC in one flat colour that the next
    // grab would save.
    LoadRamp();
    GrabPalette(1);
    const auto saved = Saved();
    const auto start = Retraces();
    FadePalette(c.mode);
    EXPECT_EQ(Retraces() - start, 64) << c.mode;
    for (int i = 0; i < 768; ++i) ASSERT_EQ(Dac()[i], c.end < 0 ? saved[i] : c.end) << "mode " << c.mode << " at " << i;
    EXPECT_EQ(Saved(), saved);
  }
}

TEST_F(Palette, OtherModesTouchNothing) {
  for (std::int16_t mode : {0, 5, -1}) {
    LoadRamp();
    const auto before = Dac();
    const auto start = Now();
    FadePalette(mode);
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(Dac(), before);
  }
}

TEST_F(Palette, EachStepWritesAtARetraceStartFromTheSavedColours) {
  LoadRamp();
  GrabPalette(1);
  const auto saved = Saved();
  for (std::int16_t mode : {2, 4}) {
    // The DAC is written right after each retrace start, so the retrace
    // after it shows that step.
    std::vector<std::array<std::uint8_t, 768>> seen;
    host_->on_retrace = [&](std::int64_t) { seen.push_back(Dac()); };
    FadePalette(mode);
    // The fade's last step is written after its 64th retrace, so one more is needed to record it,
    // making 65 snapshots.
    host_->SleepUntil(Now() + pc::kTicksPerRetrace);
    // The hook holds a reference to this pass's vector, so it must go before the vector does.
    host_->on_retrace = nullptr;
    ASSERT_EQ(seen.size(), 65u);
    // seen[k + 1] shows step k; step 0 of a fade out is the unfaded picture.
    EXPECT_EQ(seen[1], saved) << mode;
    // Byte 600 is the red of entry 200, which is 50. Mode 2 counts it down to 0 by step 50; mode 4
    // holds it at 50 until step 50, then raises it to 63.
    const int v = saved[600];
    for (int k = 0; k < 64; ++k) {
      const int expect = mode == 2 ? std::max(v - k, 0) : std::max(v, k);
      ASSERT_EQ(seen[static_cast<std::size_t>(k + 1)][600], expect) << mode << " step " << k;
    }
  }
}

TEST_F(Palette, BeforeAnyGrabFadesUseZeros) {
  std::vector<int> seen;
  host_->on_retrace = [&](std::int64_t) { seen.push_back(pc::CurrentDac().rgb[30]); };
  FadePalette(3);
  host_->SleepUntil(Now() + pc::kTicksPerRetrace);
  ASSERT_EQ(seen.size(), 65u);
  EXPECT_EQ(seen[1], 63);  // grey level n, from 63 down
  EXPECT_EQ(seen[64], 0);
}

}  // namespace
