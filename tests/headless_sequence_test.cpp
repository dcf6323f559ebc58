// SPDX-License-Identifier: MIT
// A small picture sequence on the headless host: show, fade in from white,
// a pause that a scripted key shortens, fade out to white.
#include "platform/capture.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "test_machine.h"
#include "video/pictures.h"

namespace {

pc::Ticks NextRetraceAfter(pc::Ticks t) { return (t / pc::kTicksPerRetrace + 1) * pc::kTicksPerRetrace; }

class HeadlessSequence : public TestMachine {
 protected:
  void WritePicture() {
    std::vector<std::uint8_t> image = {0xFD, 0, 0xA0, 0, 0, 0x00, 0xFA};  // 64000 bytes
    for (int i = 0; i < 64000; ++i) image.push_back(i < 32000 ? 1 : 2);
    WriteFile("seq.bsv", image);
    std::vector<std::uint8_t> pal(768, 0);
    pal[3] = 63;      // entry 1 red
    pal[6 + 2] = 40;  // entry 2 blue 40
    WriteFile("seq.pal", pal);
  }
  void Run() {
    pc::SetVideoMode(pc::VideoMode::Graphics);
    ShowPicture("seq.bsv", "seq.pal", 2);
    FadePalette(3);
    pc::PauseSeconds(2);
    FadePalette(4);
  }
  std::vector<pc::RgbFrame> RecordFrames() {
    std::vector<pc::RgbFrame> frames;
    host_->on_retrace = [&](std::int64_t) { frames.push_back(pc::CaptureGraphics()); };
    Run();
    host_->on_retrace = nullptr;
    return frames;
  }
};

TEST_F(HeadlessSequence, TakesTwoFadesAndTheFullPauseWithoutAKey) {
  WritePicture();
  const auto frames = RecordFrames();
  // The fade in ends at retrace 64; the pause runs 2 s from there; the fade
  // out's first step waits for the next retrace start, then 63 more.
  EXPECT_EQ(Now(), NextRetraceAfter(64 * pc::kTicksPerRetrace + 2 * pc::kTicksPerSecond) + 63 * pc::kTicksPerRetrace);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(Retraces()));
  auto pixel = [](const pc::RgbFrame& f, int x, int y) {
    const std::size_t i = static_cast<std::size_t>(3 * (y * 320 + x));
    return std::array<int, 3>{f.rgb[i], f.rgb[i + 1], f.rgb[i + 2]};
  };
  EXPECT_EQ(pixel(frames[0], 0, 0), (std::array<int, 3>{255, 255, 255}));      // white before step 0 shows
  EXPECT_EQ(pixel(frames[64], 0, 0), (std::array<int, 3>{255, 0, 0}));         // faded in
  EXPECT_EQ(pixel(frames[64], 0, 199), (std::array<int, 3>{0, 0, 162}));       // 40 -> (40*255+31)/63
  EXPECT_EQ(pixel(frames[100], 0, 199), (std::array<int, 3>{0, 0, 162}));      // held by the pause
  EXPECT_EQ(pixel(frames.back(), 0, 0), (std::array<int, 3>{255, 251, 251}));  // step 62 of the fade out
}

TEST_F(HeadlessSequence, AKeyShortensThePauseAndStaysQueued) {
  Boot("1.25 Space\n");
  WritePicture();
  Run();
  EXPECT_EQ(Now(), NextRetraceAfter(pc::SecondsToTicks(1.25)) + 63 * pc::kTicksPerRetrace);
  EXPECT_EQ(pc::ReadKey(), " ");
}

TEST_F(HeadlessSequence, SameScriptSameFrames) {
  WritePicture();
  const auto first = RecordFrames();
  Boot("");
  WritePicture();
  const auto second = RecordFrames();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i].rgb, second[i].rgb) << i;
}

}  // namespace
