// SPDX-License-Identifier: MIT
// Booting the one machine, and the palettes the VGA modes start with.
#include "platform/machine.h"

#include <iostream>

namespace pc {
namespace {
std::unique_ptr<Machine> g_machine;
}

void BootMachine(Host& host, const std::filesystem::path& directory, std::ostream& out, std::ostream& err) {
  g_machine = std::make_unique<Machine>();
  g_machine->host = &host;
  g_machine->out = &out;
  g_machine->err = &err;
  g_machine->directory = directory;
  g_machine->dac.rgb = DefaultTextPalette();
}

Machine& TheMachine() {
  if (!g_machine) throw std::logic_error("the machine has not been booted");
  return *g_machine;
}

std::array<std::uint8_t, 768> DefaultTextPalette() {
  // The first 64 entries are the EGA colours: bits 0-2 give 2/3 of blue,
  // green and red, bits 3-5 the remaining 1/3. The rest stays black.
  std::array<std::uint8_t, 768> rgb{};
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int high_bit, int low_bit) {
      return static_cast<std::uint8_t>(42 * ((i >> high_bit) & 1) + 21 * ((i >> low_bit) & 1));
    };
    rgb[3 * i + 0] = level(2, 5);
    rgb[3 * i + 1] = level(1, 4);
    rgb[3 * i + 2] = level(0, 3);
  }
  return rgb;
}

std::array<std::uint8_t, 768> DefaultGraphicsPalette() {
  std::array<std::uint8_t, 768> rgb{};
  auto set = [&rgb](int entry, int r, int g, int b) {
    rgb[3 * entry + 0] = static_cast<std::uint8_t>(r);
    rgb[3 * entry + 1] = static_cast<std::uint8_t>(g);
    rgb[3 * entry + 2] = static_cast<std::uint8_t>(b);
  };
  // 0..15: the sixteen text colours.
  const auto text = DefaultTextPalette();
  for (int c = 0; c < 16; ++c) {
    const int e = TextColourToDacEntry(c);
    set(c, text[3 * e], text[3 * e + 1], text[3 * e + 2]);
  }
  // 16..31: a grey ramp.
  constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
  // 32..247: a 24-step hue circle from blue through red, yellow and green, at
  // three brightnesses and three saturations each.
  struct Levels {
    int v[5];
  };
  constexpr Levels kSets[9] = {{{0, 16, 31, 47, 63}}, {{31, 39, 47, 55, 63}}, {{45, 49, 54, 58, 63}},
                               {{0, 7, 14, 21, 28}},  {{14, 17, 21, 24, 28}}, {{20, 22, 24, 26, 28}},
                               {{0, 4, 8, 12, 16}},   {{8, 10, 12, 14, 16}},  {{11, 12, 13, 15, 16}}};
  // Each component's level index (0..4) around the circle, 24 steps.
  auto circle = [](int step, int offset) {
    const int s = (step + offset) % 24;
    if (s < 4) return s;        // rising
    if (s < 12) return 4;       // full
    if (s < 16) return 16 - s;  // falling
    return 0;                   // off
  };
  int entry = 32;
  for (const Levels& l : kSets) {
    for (int step = 0; step < 24; ++step) {
      // Red rises from step 0, green from step 8, blue from step 16.
      set(entry++, l.v[circle(step, 0)], l.v[circle(step, 16)], l.v[circle(step, 8)]);
    }
  }
  return rgb;  // 248..255 stay black
}

}  // namespace pc
