// SPDX-License-Identifier: MIT
// ShowPicture and the memory-image and palette readers, on small files.
#include "video/pictures.h"

#include <algorithm>
#include <iterator>

#include "platform/capture.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "test_machine.h"

namespace {

// Builds a file in memory: a 7-byte header, then the data. The length goes in the last two header
// bytes, low byte first, so 64000 (0xFA00) becomes 0x00, 0xFA. It is taken from the argument and
// not from data.size(), which lets a test promise more bytes than the file holds.
std::vector<std::uint8_t> MemoryImage(const std::vector<std::uint8_t>& data, int length) {
  // Sized once and copied into: GCC 12 warns falsely (-Warray-bounds) on an
  // insert at the end of a 7-byte vector.
  std::vector<std::uint8_t> bytes(7 + data.size());
  const std::uint8_t header[7] = {
      0xFD, 0x00, 0xA0, 0x00, 0x00, static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
  std::copy(std::begin(header), std::end(header), bytes.begin());
  std::copy(data.begin(), data.end(), bytes.begin() + 7);
  return bytes;
}

std::vector<std::uint8_t> PictureData() {
  std::vector<std::uint8_t> data(64000);
  // Because 251 does not divide 320, neighbouring screen rows differ, and a picture shifted by a
  // row would not match. The last byte is 63999 % 251 = 245.
  for (int i = 0; i < 64000; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 251);
  return data;
}

// Entry i = (i % 64, (i * 3) % 64, 63 - i % 64), with entry 5's red above 63.
std::vector<std::uint8_t> PaletteData() {
  std::vector<std::uint8_t> rgb(768);
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(i % 64);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(i * 3 % 64);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(63 - i % 64);
  }
  // Index 15 is 3 * 5, the red of entry 5. The low 6 bits of 0x85 are 5, the value the loop had
  // put there.
  rgb[15] = 0x85;
  return rgb;
}

class Pictures : public TestMachine {
 protected:
  void SetUp() override {
    TestMachine::SetUp();
    pc::SetVideoMode(pc::VideoMode::Graphics);
    WriteFile("PIC.BSV", MemoryImage(PictureData(), 64000));
    WriteFile("pic.pal", PaletteData());
  }
  int Pixel(int i) { return pc::VideoMemory()[i]; }
};

TEST_F(Pictures, ShowPictureGrabModeTwoLeavesWhiteAndSavesTheFile) {
  ShowPicture("pic.bsv", "PIC.PAL", 2);  // names match regardless of case
  for (std::uint8_t v : pc::CurrentDac().rgb) ASSERT_EQ(v, 63);
  const auto rgb = PaletteData();
  for (int i = 0; i < 256; ++i) {
    // Red needs the mask because of entry 5. Blue is 63 - i % 64, so it stays within 0 to 63 and
    // is compared as it is.
    ASSERT_EQ(SavedPalette().SavedRed(i), rgb[3 * i] & 63) << i;
    ASSERT_EQ(SavedPalette().SavedBlue(i), rgb[3 * i + 2]) << i;
  }
  EXPECT_EQ(SavedPalette().SavedRed(5), 5);  // 0x85 kept its low 6 bits
  EXPECT_EQ(Pixel(63999), 63999 % 251);
  EXPECT_EQ(Retraces(), 0);  // no retrace wait anywhere
}

TEST_F(Pictures, ShowPictureGrabModeZeroLeavesBlackThenFadesIn) {
  ShowPicture("pic.bsv", "pic.pal", 0);
  for (std::uint8_t v : pc::CurrentDac().rgb) ASSERT_EQ(v, 0);
  FadePalette(1);
  // Green of entry 10 is 10 * 3 % 64 = 30, so the fade has brought back the palette of the file.
  EXPECT_EQ(pc::CurrentDac().rgb[3 * 10 + 1], 30);
}

TEST_F(Pictures, AShortImageLeavesTheRestClearedAndAShortFileLeavesBytesAsTheyWere) {
  // Lies beyond the three image bytes, so only a cleared screen can turn it to 0.
  pc::VideoMemory()[500] = 77;
  WriteFile("short.bsv", MemoryImage({1, 2, 3}, 3));
  ShowPicture("short.bsv", "pic.pal", 2);
  EXPECT_EQ(Pixel(2), 3);
  EXPECT_EQ(Pixel(3), 0);
  EXPECT_EQ(Pixel(500), 0);

  // A header that promises 100 bytes over a file that holds 2.
  pc::Space space;
  // A nonzero mark: the file's data ends after the 4 for space[0], so this byte must survive the
  // load.
  space[1] = 9;
  space[2] = 9;
  WriteFile("cut.bsv", MemoryImage({4}, 100));
  LoadMemoryImage("cut.bsv", {&space, 0});
  EXPECT_EQ(space[0], 4);
  EXPECT_EQ(space[1], 9);
}

TEST_F(Pictures, ImagesWrapInsideTheirSpace) {
  pc::Space space;
  WriteFile("wrap.bsv", MemoryImage({1, 2, 3, 4}, 4));
  // Two bytes fit at 65534 and 65535; the other two go on at offsets 0 and 1 of the same space.
  LoadMemoryImage("wrap.bsv", {&space, 65534});
  EXPECT_EQ(space[65535], 2);
  EXPECT_EQ(space[0], 3);
  EXPECT_EQ(space[1], 4);
}

TEST_F(Pictures, TwoShowsGiveTheSameScreen) {
  ShowPicture("pic.bsv", "pic.pal", 1);
  const auto first = pc::CaptureGraphics();
  // The picture has 7 here, so the second show has a stray pixel to overwrite.
  pc::VideoMemory()[7] = 99;
  ShowPicture("pic.bsv", "pic.pal", 1);
  EXPECT_EQ(pc::CaptureGraphics().rgb, first.rgb);
}

TEST_F(Pictures, MissingOrShortFilesEndWithFileNotFound) {
  // A full palette takes 256 * 3 = 768 bytes; 700 is too few, and is reported like a missing file.
  WriteFile("half.pal", std::vector<std::uint8_t>(700, 1));
  struct Case {
    const char* picture;
    const char* palette;
    const char* names;
  };
  for (Case c : {Case{"gone.bsv", "pic.pal", "gone.bsv"},
                 {"pic.bsv", "gone.pal", "gone.pal"},
                 {"pic.bsv", "half.pal", "half.pal"}}) {
    const int code = pc::RunProgram([&] { ShowPicture(c.picture, c.palette, 2); });
    EXPECT_EQ(code, 1);
    const std::string report = err_.str();
    EXPECT_NE(report.find("File not found\n"), std::string::npos) << report;
    EXPECT_NE(report.find(c.names), std::string::npos) << report;
    EXPECT_NE(report.find("Hit any key to return to system"), std::string::npos);
    EXPECT_EQ(pc::CurrentVideoMode(), pc::VideoMode::Text);
    // Emptied so that the next case cannot find its text in this report.
    err_.str("");
    // The failed run ended in text mode. Without this, the mode check of the next case would pass
    // even if nothing had switched.
    pc::SetVideoMode(pc::VideoMode::Graphics);
  }
}

}  // namespace
