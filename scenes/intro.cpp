// SPDX-License-Identifier: MIT
// The first scene: credits on the text screen while the tables are filled,
// then the graphics mode, the sound device, the font and the glow sprites.
#include <cmath>

#include "platform/ports.h"
#include "platform/vga.h"
#include "scenes/scenes.h"
#include "scenes/table_maths.h"
#include "sound/sound_device.h"
#include "tables/shared_state.h"
#include "video/pages.h"
#include "video/palette.h"
#include "video/text.h"

namespace {

constexpr int kCentreX = 159;
constexpr int kCentreY = 99;
constexpr int kSpriteSize = 15;

// floor(r * k) + c for a fresh random r: a value in c .. c + k - 1.
int16 RandomFrom(int k, int c) { return static_cast<int16>(std::floor(static_cast<double>(Rnd()) * k) + c); }

// A table entry: the real value rounded to the nearest integer.
int16 Entry(double x) { return static_cast<int16>(Nearest(x)); }

void FillSnowFlakes(SharedState& s) {
  for (int layer = 0; layer <= 6; ++layer)
    for (int flake = 1; flake <= 100; ++flake) {
      s.SnowFlakes(layer, flake, 0) = RandomFrom(319, 1);
      s.SnowFlakes(layer, flake, 1) = RandomFrom(179, 1);
      s.SnowFlakes(layer, flake, 2) = RandomFrom(63, 1);
    }
  for (int x = 0; x <= 319; ++x) s.SnowDepth(x) = 1;
}

void FillBoxes(SharedState& s) {
  for (int k = 0; k <= 8; ++k) {
    s.BoxMotionX(k, 0) = RandomFrom(320, 1);
    s.BoxMotionY(k, 0) = RandomFrom(175, 1);
    s.BoxMotionX(k, 1) = RandomFrom(4, 1);
    s.BoxMotionY(k, 1) = RandomFrom(4, 1);
    s.BoxSpeedCursorX(k) = RandomFrom(255, 1);
    s.BoxSpeedCursorY(k) = RandomFrom(255, 1);
  }
}

// An arc and a vertical stem, stored relative to the screen centre.
void FillHookPoints(SharedState& s) {
  constexpr int kX[13] = {105, 109, 118, 132, 145, 155, 160, 160, 160, 160, 160, 160, 160};
  constexpr int kY[13] = {70, 57, 47, 43, 47, 57, 70, 85, 100, 115, 130, 145, 160};
  for (int i = 1; i <= 13; ++i) {
    s.HookPoints(i, 0) = static_cast<int16>(kX[i - 1] - kCentreX);
    s.HookPoints(i, 1) = static_cast<int16>(kY[i - 1] - kCentreY);
  }
}

void FillSwing(SharedState& s) {
  for (int i = 0; i <= 320; ++i) s.SwingX(i) = Entry(std::sin(i * kTurn / 320) * 139 + 159);
  for (int i = 0; i <= 200; ++i) s.SwingY(i) = Entry(std::sin(i * kTurn / 200) * 79 + 99);
}

void BlackenAllColours() {
  pc::OutPort(pc::kDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) pc::OutPort(pc::kDacData, 0);
}

// Discs of shrinking radius, each drawn solid over the blurred larger ones,
// make a soft blob brightest in the middle. The palette is black meanwhile.
void DrawGlow(SharedState& s) {
  const pc::Address screen = pc::VideoMemory();
  for (int t = 0; t <= 6; ++t) {
    pc::DrawCircle(kCentreX, kCentreY, 7 - t, 63);
    pc::FloodFill(kCentreX, kCentreY, 63, 63);
    CopyPage(screen, s.FrontPageAddress);
    BlurPage(s.FrontPageAddress, s.BackPageAddress);
    BlurPage(s.BackPageAddress, s.FrontPageAddress);
    CopyPage(s.FrontPageAddress, screen);
  }
}

// The blob's 15x15 square as three sprites, one per 64-colour ramp; 0 stays
// 0 in all three because it is the masked blit's transparent colour.
void CutGlowSprites(SharedState& s) {
  for (int y = kCentreY - 7; y <= kCentreY + 7; ++y)
    for (int x = kCentreX - 7; x <= kCentreX + 7; ++x) {
      const std::uint8_t v = pc::ReadPixel(x, y);
      const int n = kSpriteSize * (y - (kCentreY - 7)) + (x - (kCentreX - 7));
      s.GlowSprite1Address[n] = v;
      s.GlowSprite2Address[n] = static_cast<std::uint8_t>(v > 0 ? v + 64 : 0);
      s.GlowSprite3Address[n] = static_cast<std::uint8_t>(v > 0 ? v + 128 : 0);
    }
}

}  // namespace

void FillIntroTables() {
  SharedState& s = Shared();
  FillSnowFlakes(s);
  for (int i = 0; i <= 2047; ++i) s.FireSparkX(i) = RandomFrom(300, 1);
  for (int i = 0; i <= 255; ++i) s.RandomSteps(i) = RandomFrom(8, 2);
  s.RandomCursor = 1;
  FillBoxes(s);
  FillHookPoints(s);
  FillSwing(s);
  for (int i = 0; i <= 255; ++i) s.RandomSpeeds(i) = RandomFrom(4, 1);
}

void MakeGlowSprites() {
  SharedState& s = Shared();
  ClearPage(pc::VideoMemory());
  BlackenAllColours();
  DrawGlow(s);
  CutGlowSprites(s);
  ClearPage(pc::VideoMemory());
  ClearPage(s.FrontPageAddress);
  ClearPage(s.BackPageAddress);
}

void Intro() {
  pc::PrintLine("Christmas 2026");
  pc::PrintLine("A Christmas demo by Quaro");
  UpdateTableAddresses();
  FillIntroTables();

  GrabPalette(1);
  FadePalette(2);
  pc::SetVideoMode(pc::VideoMode::Graphics);
  SelectSoundCard();
  LoadSoundDriver();
  LoadFontSheet();
  MakeGlowSprites();
}
