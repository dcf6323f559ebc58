// SPDX-License-Identifier: MIT
// The windowed host's pace and its drawing, on a virtual X server: no
// OpenGL loaded where it could only rasterise in software; the song scene's
// effects show a frame at every retrace (every second one in the snowfall)
// however the frame loop waits and polls; and the changed bands reach the
// window where the picture is, whatever bars surround it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/capture.h"
#include "platform/program.h"
#include "platform/sdl/sdl_host.h"
#include "platform/vga.h"
#include "scenes/effects/effects.h"
#include "scenes/scenes.h"
#include "sequence/demo_main.h"
#include "virtual_display_fixture.h"

namespace {

using WindowHost = xtest::HostWindowTest;

// Xvfb offers no direct rendering, so the window draws on the CPU without
// loading OpenGL: its software rasteriser would stay in memory, several
// times what the rest of the program takes.
TEST_F(WindowHost, OnAServerWithoutDirectRenderingLoadsNoOpenGl) {
  LetRetracesPass(2);
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> loaded;  // each library maps several areas
  for (std::string line; std::getline(maps, line);) {
    const std::string file = line.substr(line.rfind(' ') + 1);
    for (const char* library : {"libGL", "_dri.so", "libLLVM"})
      if (file.find(library) != std::string::npos) loaded.insert(file);
  }
  EXPECT_TRUE(loaded.empty()) << ::testing::PrintToString(loaded);
}

// The song scene with no words to show runs effect frames only: per frame
// the effect, its retrace waits and one key poll. The pictures put on screen
// in the `measured` retraces after the first `settle` the host showed,
// counted by retrace number, so that a retrace passed over counts as one
// without a picture; Esc ends the scene at the last of them, and a scene
// still running a few retraces later ends the program with 1.
int PicturesInRetraces(pc::SdlHost& host, std::int16_t mode, int settle, int measured) {
  std::int64_t first = -1, last = -1;
  int shown = 0;
  host.on_retrace = [&](std::int64_t retrace) {
    if (first < 0) first = retrace;
    last = retrace;
    if (retrace > first + settle + measured + 10) pc::EndProgram(1);
    if (retrace != first + settle + measured) return;
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&esc);
  };
  host.on_picture = [&] {
    if (last > first + settle && last <= first + settle + measured) ++shown;
  };
  std::int16_t effect_mode = mode;
  SongScene(effect_mode, -1);
  host.on_retrace = nullptr;
  host.on_picture = nullptr;
  return shown;
}

// The host on a clock that moves only while it sleeps, each wake-up a tenth
// of a retrace late, longer than the retrace flag stays up: the demo's work
// between its waits takes no time on it, so the count shows the pace the
// waits keep and not how busy the machine is. A sleep that stopped resetting
// the spinning-poll count adds a retrace after every third frame (52 of 70
// here), the snowfall at every retrace shows 70 of 35, and a wake-up read at
// its late time misses the flag and keeps the scene from its Esc. The effects
// run in the show's order, which sets up the tables that the later ones read.
TEST_F(WindowHost, EveryEffectShowsAFrameAtEachRetraceAndTheSnowfallAtEverySecond) {
  pc::Ticks raw = 0;
  host_->raw_time = [&] { return raw; };
  host_->sleep_until_raw = [&](pc::Ticks until) { raw = std::max(raw, until) + pc::kTicksPerRetrace / 10; };
  std::int16_t mode = 0;
  const int code = pc::RunProgram([&] {
    ResetShowState();
    FillIntroTables();
    MakeGlowSprites();
    pc::SetVideoMode(pc::VideoMode::Graphics);
    for (; mode < 8; ++mode) {
      const int expected = mode == effect::Snowfall ? 35 : 70;
      EXPECT_EQ(PicturesInRetraces(*host_, mode, 10, 70), expected) << "effect " << mode;
    }
  });
  EXPECT_EQ(code, 0) << "effect " << mode << " went on after its Esc";
}

// What a window of `width` x `height` must show of a 320x200 picture: the
// picture enlarged by whole numbers with nearest neighbour, then smoothly
// (each output pixel between its four nearest, first along the row, then
// down) to the largest 4:3 area that fits, centred on black.
pc::RgbFrame PlainlyScaled(const pc::RgbFrame& source, int width, int height) {
  const int picture_w = std::min(width, height * 4 / 3), picture_h = std::min(height, picture_w * 3 / 4);
  const int left = (width - picture_w) / 2, top = (height - picture_h) / 2;
  const int sharp_w = source.width * std::max(1, picture_w / source.width);
  const int sharp_h = source.height * std::max(1, picture_h / source.height);
  pc::RgbFrame sharp{sharp_w, sharp_h, std::vector<std::uint8_t>(3 * std::size_t(sharp_w) * sharp_h)};
  for (int y = 0; y < sharp_h; ++y)
    for (int x = 0; x < sharp_w; ++x)
      for (int c = 0; c < 3; ++c)
        sharp.rgb[3 * (std::size_t(y) * sharp_w + x) + c] =
            source.rgb[3 * (std::size_t(y * source.height / sharp_h) * source.width + x * source.width / sharp_w) + c];
  // Where output pixel i of n lies between the pixels of a line of `size`.
  struct Between {
    int first, second, weight;  // weight of 256 for the second
  };
  auto between = [](int i, int n, int size) {
    const double u = std::clamp((i + 0.5) * size / n - 0.5, 0.0, size - 1.0);
    const int first = static_cast<int>(u);
    return Between{first, std::min(first + 1, size - 1), static_cast<int>(std::lround((u - first) * 256))};
  };
  auto mix = [](int a, int b, int weight) { return (a * (256 - weight) + b * weight) >> 8; };
  pc::RgbFrame out{width, height, std::vector<std::uint8_t>(3 * std::size_t(width) * height)};
  for (int y = 0; y < picture_h; ++y) {
    const Between r = between(y, picture_h, sharp_h);
    for (int x = 0; x < picture_w; ++x) {
      const Between col = between(x, picture_w, sharp_w);
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int sx, int sy) { return sharp.rgb[3 * (std::size_t(sy) * sharp_w + sx) + c]; };
        const int upper = mix(at(col.first, r.first), at(col.second, r.first), col.weight);
        const int lower = mix(at(col.first, r.second), at(col.second, r.second), col.weight);
        out.rgb[3 * (std::size_t(top + y) * width + left + x) + c] =
            static_cast<std::uint8_t>(mix(upper, lower, r.weight));
      }
    }
  }
  return out;
}

// The first differing pixel, or "".
std::string Difference(const pc::RgbFrame& photo, const pc::RgbFrame& expected) {
  if (photo.width != expected.width || photo.height != expected.height)
    return "a photograph of " + std::to_string(photo.width) + "x" + std::to_string(photo.height);
  int wrong = 0;
  std::string first;
  for (std::size_t i = 0; i < photo.rgb.size(); ++i) {
    if (photo.rgb[i] == expected.rgb[i]) continue;
    if (wrong++ == 0) {
      const std::size_t pixel = i / 3;
      first = "pixel " + std::to_string(pixel % std::size_t(photo.width)) + "," +
              std::to_string(pixel / std::size_t(photo.width)) + " differs";
    }
  }
  return wrong ? first + " (" + std::to_string(wrong) + " bytes)" : "";
}

// Changes drawn as bands after a whole picture, in windows with bars above
// and below, beside, and none, reach the window where a whole new picture
// would have drawn them.
TEST_F(WindowHost, ChangedBandsReachTheWindowWhereThePictureIs) {
  xtest::ShowGraphicsPattern();
  pc::Address video = pc::VideoMemory();
  for (auto [w, h] : {std::pair{700, 900}, std::pair{1280, 1024}, std::pair{1000, 700}, std::pair{1280, 960}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    for (int i = 0; i < 64000; ++i) video[i] = 1;
    x_->Resize(window_, w, h);
    LetRetracesPass(40);  // the window's new size, drawn whole
    // Every pixel, each unlike its neighbours; then a span inside one row.
    xtest::DrawGraphicsPattern();
    LetRetracesPass(2);
    EXPECT_EQ(Difference(x_->Photograph(window_), PlainlyScaled(pc::CaptureGraphics(), w, h)), "")
        << size << ", the whole screen changed";
    for (int x = 100; x < 140; ++x) video[150 * 320 + x] = 7;
    LetRetracesPass(2);
    EXPECT_EQ(Difference(x_->Photograph(window_), PlainlyScaled(pc::CaptureGraphics(), w, h)), "")
        << size << ", a span of a row changed";
  }
}

}  // namespace
