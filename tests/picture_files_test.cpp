// The pictures the build draws: their files, their palettes and what they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sound_engine/device_table.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;
const std::string kRunDir = XMAS_RUN_DIR;
// The drawing tool leaves its drawings and layout beside the run directory.
const std::string kPreviewDir = kRunDir + "/../previews";

using Bytes = std::vector<std::uint8_t>;

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Pair {
  const char* picture;
  const char* palette;
  const char* drawing;
};
// Each picture with the palette the demo shows it under.
constexpr Pair kPairs[] = {
    {"SNDCARD.BSV", "SNDCARD.PAL", "sndcard"}, {"Present2.bsv", "present2.pal", "present2"},
    {"glim.bsv", "glim.pal", "glim"},          {"Menu001.bsv", "menu001.pal", "menu001"},
    {"Menu002.bsv", "menu001.pal", "menu002"}, {"Menu003.bsv", "menu001.pal", "menu003"},
    {"Menu004.bsv", "menu001.pal", "menu004"}, {"idea.bsv", "music.pal", "idea"},
    {"music.bsv", "music.pal", "music"},       {"code.bsv", "code.pal", "code"},
    {"art.bsv", "art.pal", "art"},
};

// The pixels' palette indices, behind the 7-byte header.
Bytes Indices(const char* picture) {
  const Bytes file = Read(kRunDir + "/" + picture);
  if (file.size() < 7) return {};
  return Bytes(file.begin() + 7, file.end());
}

// Red, green and blue 0..255 of each pixel as the screen shows it.
Bytes Decode(const char* picture, const char* palette) {
  const Bytes indices = Indices(picture);
  const Bytes dac = Read(kRunDir + "/" + palette);
  Bytes rgb;
  for (std::uint8_t index : indices)
    for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<std::uint8_t>(dac[3 * index + c] * 255 / 63));
  return rgb;
}

struct Box {
  int x0, y0, x1, y1;
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
struct LayoutEntry {
  std::string picture;
  std::string kind;
  int number;
  std::string text;
  Box box;
  bool Overlaps(const Box& o) const { return box.x0 <= o.x1 && o.x0 <= box.x1 && box.y0 <= o.y1 && o.y0 <= box.y1; }
};

// The entries the drawing tool wrote for one picture, all kinds or one.
std::vector<LayoutEntry> Layout(const std::string& picture, const std::string& kind = "") {
  std::ifstream in(kPreviewDir + "/layout.txt");
  EXPECT_TRUE(in) << "no layout.txt in " << kPreviewDir;
  std::vector<LayoutEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    LayoutEntry e;
    std::string number, box;
    std::getline(fields, e.picture, '\t');
    std::getline(fields, e.kind, '\t');
    std::getline(fields, number, '\t');
    std::getline(fields, e.text, '\t');
    std::getline(fields, box);
    e.number = std::stoi(number);
    std::istringstream(box) >> e.box.x0 >> e.box.y0 >> e.box.x1 >> e.box.y1;
    if (e.picture == picture && (kind.empty() || e.kind == kind)) entries.push_back(e);
  }
  return entries;
}

// The pixels the tool dithered on purpose, 1 each, from its PGM.
Bytes DitherMask(const char* drawing) {
  const Bytes file = Read(kPreviewDir + "/drawn/" + drawing + ".dither.pgm");
  const std::string header = "P5\n320 200\n1\n";
  EXPECT_EQ(file.size(), header.size() + kPixels) << drawing;
  if (file.size() != header.size() + kPixels) return Bytes(kPixels, 0);
  return Bytes(file.begin() + static_cast<long>(header.size()), file.end());
}

TEST(PictureFiles, EveryPictureIsAFullScreenImageWithASixBitPalette) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.picture);
    const Bytes image = Read(kRunDir + "/" + pair.picture);
    ASSERT_EQ(image.size(), 7u + kPixels);
    EXPECT_EQ(image[0], 0xFD);
    EXPECT_EQ(image[1] | image[2] << 8, 0xA000);  // saved from video memory
    EXPECT_EQ(image[3] | image[4] << 8, 0);
    EXPECT_EQ(image[5] | image[6] << 8, kPixels);
    const Bytes palette = Read(kRunDir + "/" + pair.palette);
    ASSERT_EQ(palette.size(), 768u);
    for (std::uint8_t component : palette) ASSERT_LE(component, 63);
  }
}

TEST(PictureFiles, TheMenuPicturesShareOnePalette) {
  const Bytes first = Read(kRunDir + "/menu001.pal");
  for (const char* name : {"menu002.pal", "menu003.pal", "menu004.pal"})
    EXPECT_EQ(Read(kRunDir + "/" + name), first) << name;
}

// Mean colour error against the drawing, per component on 0..255: under this
// bound the reduction to 256 colours of 6 bits has kept the picture.
TEST(PictureFiles, EveryPictureUnderItsPaletteIsCloseToItsDrawing) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.picture);
    const Bytes drawn = Read(kPreviewDir + "/drawn/" + pair.drawing + ".ppm");
    const std::string header = "P6\n320 200\n255\n";
    ASSERT_EQ(drawn.size(), header.size() + 3u * kPixels);
    const Bytes shown = Decode(pair.picture, pair.palette);
    ASSERT_EQ(shown.size(), 3u * kPixels);
    double error = 0;
    for (int i = 0; i < 3 * kPixels; ++i) error += std::abs(shown[i] - drawn[header.size() + i]);
    EXPECT_LT(error / (3.0 * kPixels), 4.0);
  }
}

// The names come from the table that also writes DRIVER.MSE, and the ink on
// the screen spans exactly each name's measured width.
TEST(PictureFiles, TheDeviceScreenNamesTheDevicesOfTheDriverTable) {
  const std::vector<LayoutEntry> lines = Layout("sndcard", "device");
  ASSERT_EQ(lines.size(), engine::kOutputDevices.size());
  const Bytes rgb = Decode("SNDCARD.BSV", "SNDCARD.PAL");
  auto ink = [&](int x, int y) {
    const int i = 3 * (y * kWidth + x);
    return rgb[i] + rgb[i + 1] + rgb[i + 2] > 3 * 150;
  };
  for (std::size_t d = 0; d < engine::kOutputDevices.size(); ++d) {
    const engine::OutputDevice& device = engine::kOutputDevices[d];
    SCOPED_TRACE(device.name);
    EXPECT_EQ(lines[d].number, device.key - '0');
    EXPECT_EQ(lines[d].text, device.name);
    const Box box = lines[d].box;
    int left = kWidth, right = -1;
    for (int y = box.y0; y <= box.y1; ++y)
      for (int x = box.x0 - 4; x <= box.x1 + 4; ++x)
        if (ink(x, y)) left = std::min(left, x), right = std::max(right, x);
    // The box holds the shadow, a pixel right of the ink.
    EXPECT_LE(std::abs(left - box.x0), 3);
    EXPECT_LE(std::abs(right - box.x1), 3);
  }
}

TEST(PictureFiles, TheDeviceScreenBackgroundIsColourZero) {
  const Bytes indices = Indices("SNDCARD.BSV");
  ASSERT_EQ(indices.size(), static_cast<std::size_t>(kPixels));
  for (int i : {0, kWidth - 1, kPixels - kWidth, kPixels - 1}) EXPECT_EQ(indices[i], 0) << i;
}

// A carol starts over the menu picture and never clears the words band, so
// the menu must leave it in colour 0, which every effect shows black.
TEST(PictureFiles, TheMenuPicturesLeaveTheWordsBandInColourZero) {
  for (const char* file : {"Menu001.bsv", "Menu002.bsv", "Menu003.bsv", "Menu004.bsv"}) {
    const Bytes indices = Indices(file);
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(kPixels)) << file;
    EXPECT_EQ(std::count(indices.begin() + 180 * kWidth, indices.end(), 0), 20 * kWidth) << file;
  }
  const Bytes palette = Read(kRunDir + "/menu001.pal");
  EXPECT_EQ(palette[0] | palette[1] | palette[2], 0);
}

// Up and Down swap the picture without touching the palette: two menu
// pictures may differ only where their highlighted entries are.
TEST(PictureFiles, MenuPicturesDifferOnlyInTheirHighlights) {
  const std::vector<LayoutEntry> entries = Layout("menu001", "menu");
  ASSERT_EQ(entries.size(), 4u);
  const char* files[] = {"Menu001.bsv", "Menu002.bsv", "Menu003.bsv", "Menu004.bsv"};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      SCOPED_TRACE(std::string(files[a]) + " " + files[b]);
      const Bytes first = Indices(files[a]), second = Indices(files[b]);
      ASSERT_EQ(first.size(), second.size());
      int outside = 0, in_a = 0, in_b = 0;
      for (int i = 0; i < kPixels; ++i) {
        if (first[i] == second[i]) continue;
        const int x = i % kWidth, y = i / kWidth;
        if (entries[a].box.Holds(x, y)) ++in_a;
        else if (entries[b].box.Holds(x, y)) ++in_b;
        else ++outside;
      }
      EXPECT_EQ(outside, 0);
      EXPECT_GT(in_a, 100);
      EXPECT_GT(in_b, 100);
    }
}

// Pixel art is drawn in flat areas: a pixel unlike all four of its
// neighbours belongs to an ordered dither the tool laid on purpose, or is one
// of the few hand-placed details (stars, lights, highlights). Error
// diffusion or anti-aliasing would make such pixels common everywhere.
TEST(PictureFiles, PicturesAreFlatOutsideTheirOrderedDither) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.picture);
    const Bytes indices = Indices(pair.picture);
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(kPixels));
    const Bytes dithered = DitherMask(pair.drawing);
    int outside = 0, isolated = 0, masked = 0, repeating = 0;
    for (int y = 1; y < kHeight - 1; ++y)
      for (int x = 1; x < kWidth - 1; ++x) {
        const int i = y * kWidth + x;
        if (dithered[i]) {
          // A 4x4 ordered pattern repeats every four pixels along a row.
          ++masked;
          repeating += (x >= 4 && indices[i - 4] == indices[i]) || (x < kWidth - 4 && indices[i + 4] == indices[i]);
          continue;
        }
        ++outside;
        const std::uint8_t v = indices[i];
        isolated += indices[i - 1] != v && indices[i + 1] != v && indices[i - kWidth] != v && indices[i + kWidth] != v;
      }
    EXPECT_LT(100.0 * isolated / outside, 5.0);
    EXPECT_LT(100.0 * masked / kPixels, 40.0);  // dither for soft transitions, not everywhere
    if (masked > 0) {
      EXPECT_GT(100.0 * repeating / masked, 90.0);
    }
  }
}

// Stars and sparkles are kept off the lettering, with a pixel to spare.
TEST(PictureFiles, NoStarOrSparkleTouchesTheLettering) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.picture);
    const std::vector<LayoutEntry> entries = Layout(pair.drawing);
    int texts = 0;
    for (const LayoutEntry& text : entries) {
      if (text.kind == "sparkle") continue;
      ++texts;
      const Box grown{text.box.x0 - 1, text.box.y0 - 1, text.box.x1 + 1, text.box.y1 + 1};
      for (const LayoutEntry& sparkle : entries) {
        if (sparkle.kind != "sparkle") continue;
        EXPECT_FALSE(sparkle.Overlaps(grown)) << text.text;
      }
    }
    EXPECT_GT(texts, 0);
  }
}

}  // namespace
