// SPDX-License-Identifier: MIT
// Reading memory images and palette files, and ShowPicture's steps.
#include "video/pictures.h"

#include <array>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "video/pages.h"
#include "video/palette.h"

namespace {
constexpr std::size_t kImageHeaderBytes = 7;
constexpr std::size_t kPaletteBytes = 768;
}  // namespace

void LoadMemoryImage(std::string_view file_name, pc::Address destination) {
  const pc::DosHandle file = pc::OpenDosFileOrFail(file_name);
  std::array<std::uint8_t, kImageHeaderBytes> header{};
  if (pc::ReadDosFile(file, header) < header.size()) {
    pc::CloseDosFile(file);
    pc::Fatal(pc::RunError::InputPastEndOfFile, "LoadMemoryImage (" + std::string(file_name) + ")");
  }
  // The length is a little-endian 16-bit value in header bytes 5 and 6: 0x00 then 0xFA gives
  // 0xFA00, or 64000 bytes, one full page.
  const std::size_t length = header[5] | (header[6] << 8);
  std::vector<std::uint8_t> data(length);
  // A file that ends before the stated length is no error: only the bytes read are stored, and the
  // rest of the destination keeps its contents.
  data.resize(pc::ReadDosFile(file, data));
  pc::CloseDosFile(file);
  for (std::size_t i = 0; i < data.size(); ++i) destination[static_cast<int>(i)] = data[i];
}

void BlankPalette() {
  pc::OutPort(pc::kDacWriteIndex, 0);
  for (std::size_t i = 0; i < kPaletteBytes; ++i) pc::OutPort(pc::kDacData, 0);
}

void SendPaletteFile(std::string_view palette_file) {
  const pc::DosHandle file = pc::OpenDosFileOrFail(palette_file);
  std::array<std::uint8_t, kPaletteBytes> rgb{};
  const std::size_t got = pc::ReadDosFile(file, rgb);
  pc::CloseDosFile(file);
  // Checked before the first port write, so a short file leaves the DAC unchanged.
  if (got < rgb.size()) {
    pc::Fatal(pc::RunError::FileNotFound,
              "SendPaletteFile (" + std::string(palette_file) + " holds fewer than 768 bytes)");
  }
  pc::OutPort(pc::kDacWriteIndex, 0);
  for (std::uint8_t b : rgb) pc::OutPort(pc::kDacData, b);
}

void ShowPicture(std::string_view picture_file, std::string_view palette_file, std::int16_t grab_mode) {
  ClearPage(pc::VideoMemory());
  BlankPalette();
  SendPaletteFile(palette_file);
  // Must follow SendPaletteFile, since it captures the colours by reading them back from the DAC.
  // With grab_mode 0 or 2 the screen is then one solid colour while the image loads, ready for
  // FadePalette mode 1 or 3.
  GrabPalette(grab_mode);
  LoadMemoryImage(picture_file, pc::VideoMemory());
}
