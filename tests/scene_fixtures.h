// SPDX-License-Identifier: MIT
#pragma once
// Small data files for the scene tests: one-colour pictures, palettes, a
// font sheet of plain blocks and tiny GDM modules with known timing.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gdm/gdm_writer.h"

namespace fixture {

inline std::vector<std::uint8_t> MemoryImage(const std::vector<std::uint8_t>& data) {
  const auto length = static_cast<std::uint16_t>(data.size());
  std::vector<std::uint8_t> bytes(7 + data.size());
  bytes[0] = 0xFD;
  bytes[2] = 0xA0;
  bytes[5] = static_cast<std::uint8_t>(length & 0xFF);
  bytes[6] = static_cast<std::uint8_t>(length >> 8);
  std::copy(data.begin(), data.end(), bytes.begin() + 7);
  return bytes;
}

// A full-screen picture of one colour.
inline std::vector<std::uint8_t> Picture(std::uint8_t colour) {
  return MemoryImage(std::vector<std::uint8_t>(64000, colour));
}

// Entry i = (i + shift, 2 i + shift, 3 i + shift), each mod 64: every
// palette of a different shift differs in every entry.
inline std::vector<std::uint8_t> Palette(int shift) {
  std::vector<std::uint8_t> rgb(768);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = static_cast<std::uint8_t>(((c + 1) * i + shift) % 64);
  return rgb;
}

// Glyphs for codes 33..126, each a solid block kGlyphWidth x kGlyphHeight of
// ink, so a character covers columns x .. x + 3 of rows y .. y + 9 and moves
// the pen by 5 (as a blank does). `wide_code`, if given, is one column wider.
constexpr int kGlyphWidth = 4;
constexpr int kGlyphHeight = 10;
inline std::vector<std::uint8_t> FontSheet(int wide_code = 0) {
  std::vector<std::uint8_t> sheet = {126};
  for (int code = 33; code <= 126; ++code) {
    const int width = code == wide_code ? kGlyphWidth + 1 : kGlyphWidth;
    sheet.push_back(static_cast<std::uint8_t>(width));
    sheet.push_back(kGlyphHeight);
    sheet.insert(sheet.end(), static_cast<std::size_t>(width * kGlyphHeight), 0);
  }
  return MemoryImage(sheet);
}

// One silent channel, `orders` patterns played in turn, each row lasting
// speed * 2.5 / bpm seconds. A jump (order index, row, target) plays a
// position-jump effect in that order's pattern.
struct Jump {
  int order;
  int row;
  int target;
};
inline std::vector<std::uint8_t> Module(int orders, int speed, int bpm, const std::vector<Jump>& jumps = {}) {
  gdm::Module m;
  m.title = "fixture";
  m.channel_pans = {8};
  m.speed = static_cast<std::uint8_t>(speed);
  m.bpm = static_cast<std::uint8_t>(bpm);
  gdm::Sample tick;
  tick.name = "tick";
  tick.data = std::vector<std::int8_t>(32, 0);
  m.samples = {tick};
  m.patterns.resize(static_cast<std::size_t>(orders));
  for (int i = 0; i < orders; ++i) m.orders.push_back(static_cast<std::uint8_t>(i));
  m.patterns[0].At(0, 0) = {gdm::Note(4, 0), 1, {}};
  for (const Jump& j : jumps)
    m.patterns[static_cast<std::size_t>(j.order)].At(j.row, 0).effects[0] = {gdm::kPositionJump,
                                                                             static_cast<std::uint8_t>(j.target)};
  return gdm::Write(m);
}

// Copies a file that the build generated into the run directory; false when
// it has not been generated.
inline bool CopyRunFile(const std::filesystem::path& directory, const std::string& name) {
  const auto source = std::filesystem::path(XMAS_RUN_DIR) / name;
  if (!std::filesystem::exists(source)) return false;
  std::filesystem::copy_file(source, directory / name, std::filesystem::copy_options::overwrite_existing);
  return true;
}

}  // namespace fixture
