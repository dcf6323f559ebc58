// SPDX-License-Identifier: MIT
#pragma once
// The VGA card: the 80x25 text mode and the 320x200 256-colour mode, the DAC,
// and the few graphics and text services the demo uses.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/memory.h"

namespace pc {

enum class VideoMode { Text, Graphics };

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

// 256 entries of three 6-bit components, and the DAC's two index registers.
struct Dac {
  std::array<std::uint8_t, 768> rgb{};
  int read_position = 0;  // component position, entry * 3 + component
  int write_position = 0;
};

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // background << 4 | foreground
};

struct TextScreen {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  int row = 0;
  int column = 0;
  std::uint8_t attribute = 0x07;
  int width = kTextColumns;
};

// A mode switch clears the screen and loads the mode's default palette.
void SetVideoMode(VideoMode mode);
VideoMode CurrentVideoMode();
// Video memory: the space of segment 0xA000, offset 0.
Address VideoMemory();
const Dac& CurrentDac();
const TextScreen& CurrentTextScreen();

// The attribute controller's mapping of the 16 text colours to DAC entries.
std::uint8_t TextColourToDacEntry(int colour);

// Graphics-mode services.
void DrawCircle(int centre_x, int centre_y, int radius, std::uint8_t colour);
void FloodFill(int x, int y, std::uint8_t colour, std::uint8_t border);
std::uint8_t ReadPixel(int x, int y);

// Text services. A printed line also goes to standard output (errors to
// standard error), so the last words stay readable in a terminal. In the
// graphics mode the text moves the cursor but draws nothing.
void PrintLine(std::string_view text);
void PrintErrorLine(std::string_view text);
void ClearTextScreen();
void SetTextWidth(int columns);
void SetTextColour(int colour);

}  // namespace pc
