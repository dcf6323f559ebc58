// SPDX-License-Identifier: MIT
// The pictures the build draws: their files, their palettes and what they show.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "carol_list.h"
#include "platform/ports.h"
#include "platform/sound_engine/device_table.h"
#include "platform/vga.h"
#include "scenes/effects/effects.h"
#include "test_machine.h"
#include "tools/pictures/drawings.h"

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
  std::string picture;
  std::string palette;
  std::string drawing;
};

// The menu's entries: one a carol of the list, then the exit.
constexpr int kMenuEntries = static_cast<int>(kCarols.size()) + 1;
std::string MenuPicture(int entry) { return "Menu00" + std::to_string(entry) + ".bsv"; }
std::string MenuPalette(int entry) { return "menu00" + std::to_string(entry) + ".pal"; }

// Each picture with the palette the demo shows it under.
const std::vector<Pair> kPairs = [] {
  std::vector<Pair> pairs = {{"SNDCARD.BSV", "SNDCARD.PAL", "sndcard"},
                             {"Present2.bsv", "present2.pal", "present2"},
                             {"glim.bsv", "glim.pal", "glim"}};
  for (int n = 1; n <= kMenuEntries; ++n)
    pairs.push_back({MenuPicture(n), MenuPalette(1), "menu00" + std::to_string(n)});
  for (const Pair& credit : {Pair{"idea.bsv", "music.pal", "idea"}, Pair{"music.bsv", "music.pal", "music"},
                             Pair{"code.bsv", "code.pal", "code"}, Pair{"art.bsv", "art.pal", "art"}})
    pairs.push_back(credit);
  return pairs;
}();

// The pixels' palette indices, behind the 7-byte header.
Bytes Indices(const std::string& picture) {
  const Bytes file = Read(kRunDir + "/" + picture);
  if (file.size() < 7) return {};
  return Bytes(file.begin() + 7, file.end());
}

// Red, green and blue 0..255 of each pixel as the screen shows it.
Bytes Decode(const std::string& picture, const std::string& palette) {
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
  const Bytes first = Read(kRunDir + "/" + MenuPalette(1));
  for (int n = 2; n <= kMenuEntries; ++n) EXPECT_EQ(Read(kRunDir + "/" + MenuPalette(n)), first) << MenuPalette(n);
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
// the menu paints it only in entries 254 and 255: no effect's ramps reach
// them, and the fade into the carol leaves them black. In the menu they show
// the cloth, not a black letterbox.
TEST(PictureFiles, TheMenuPicturesPaintTheWordsBandInEntriesNoEffectSets) {
  const Bytes palette = Read(kRunDir + "/menu001.pal");
  ASSERT_EQ(palette.size(), 768u);
  for (int n = 1; n <= kMenuEntries; ++n) {
    const std::string file = MenuPicture(n);
    const Bytes indices = Indices(file);
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(kPixels)) << file;
    int lit = 0;
    for (int i = 180 * kWidth; i < kPixels; ++i) {
      ASSERT_GE(indices[i], 254) << file << " at row " << i / kWidth;
      lit += palette[3 * indices[i]] + palette[3 * indices[i] + 1] + palette[3 * indices[i] + 2] > 0;
    }
    EXPECT_EQ(lit, 20 * kWidth) << file;
    EXPECT_LT(*std::max_element(indices.begin(), indices.begin() + 180 * kWidth), 254) << file;
  }
}

class EffectPalettes : public TestMachine {};

TEST_F(EffectPalettes, NoEffectSetsEntries254And255) {
  for (std::int16_t mode = 0; mode < 8; ++mode) {
    pc::OutPort(pc::kDacWriteIndex, 0);
    for (int i = 0; i < 3 * 256; ++i) pc::OutPort(pc::kDacData, 63);
    SetupEffect(mode);
    for (int i = 3 * 254; i < 3 * 256; ++i) EXPECT_EQ(pc::CurrentDac().rgb[i], 63) << "effect " << mode;
  }
}

// Up and Down swap the picture without touching the palette: two menu
// pictures may differ only where their highlighted entries are.
TEST(PictureFiles, MenuPicturesDifferOnlyInTheirHighlights) {
  const std::vector<LayoutEntry> entries = Layout("menu001", "menu");
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kMenuEntries));
  for (int a = 0; a < kMenuEntries; ++a)
    for (int b = a + 1; b < kMenuEntries; ++b) {
      SCOPED_TRACE(MenuPicture(a + 1) + " " + MenuPicture(b + 1));
      const Bytes first = Indices(MenuPicture(a + 1)), second = Indices(MenuPicture(b + 1));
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

// A fourth carol is a row of the list: the menu draws five entries in the
// same panel, each entry's words inside its box, the boxes in order, apart
// and clear of the hint, and the pictures still differ only in their
// highlights. A list longer than the panel holds is refused by name.
TEST(MenuPicture, AFourthCarolIsAFifthEntryInThePanel) {
  const art::Texts texts = art::Texts::Load(XMAS_MUSIC_DIR "/../pictures/texts.txt");
  std::vector<std::string> entries = art::MenuEntries(texts);
  ASSERT_EQ(entries.size(), kCarols.size() + 1);
  EXPECT_EQ(entries.back(), texts["menu_exit"]);
  // Four carols, the list's first and more, then the exit.
  entries.resize(std::min<std::size_t>(kCarols.size(), 4));
  for (const char* more : {"O Come, All Ye Faithful", "The First Noel", "Silent Night"})
    if (entries.size() < 4) entries.push_back(more);
  entries.push_back(texts["menu_exit"]);
  std::vector<art::Drawing> drawings;
  for (int n = 1; n <= static_cast<int>(entries.size()); ++n) drawings.push_back(art::DrawMenu(texts, entries, n));

  std::vector<art::PixelBox> boxes;
  art::PixelBox hint{};
  for (const art::LayoutEntry& e : drawings[0].layout) {
    if (e.kind == "menu") boxes.push_back(e.box);
    if (e.kind == "text" && e.text == texts["menu_hint"]) hint = e.box;
  }
  ASSERT_EQ(boxes.size(), entries.size());
  for (std::size_t n = 0; n < boxes.size(); ++n) {
    SCOPED_TRACE(entries[n]);
    const auto words =
        std::find_if(drawings[0].layout.begin(), drawings[0].layout.end(),
                     [&](const art::LayoutEntry& e) { return e.kind == "text" && e.text == entries[n]; });
    ASSERT_NE(words, drawings[0].layout.end());
    EXPECT_TRUE(words->box.x0 >= boxes[n].x0 && words->box.x1 <= boxes[n].x1 && words->box.y0 >= boxes[n].y0 &&
                words->box.y1 <= boxes[n].y1);
    EXPECT_FALSE(boxes[n].Overlaps(hint));
    if (n > 0) {
      EXPECT_GT(boxes[n].y0, boxes[n - 1].y1);
    }
  }
  for (std::size_t a = 0; a < drawings.size(); ++a)
    for (std::size_t b = a + 1; b < drawings.size(); ++b) {
      int outside = 0;
      for (int i = 0; i < kPixels; ++i) {
        const int x = i % kWidth, y = i / kWidth;
        const auto in = [&](const art::PixelBox& box) {
          return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
        };
        outside += drawings[a].pixels[i] != drawings[b].pixels[i] && !in(boxes[a]) && !in(boxes[b]);
      }
      EXPECT_EQ(outside, 0) << "entries " << a + 1 << " and " << b + 1;
    }

  entries.insert(entries.end() - 1, {"Good King Wenceslas", "We Three Kings"});
  try {
    art::DrawMenu(texts, entries, 1);
    ADD_FAILURE() << "a menu of " << entries.size() << " entries was drawn";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the menu has room for 2 to 5 entries, not 7");
  }
}

// Shading in 256 colours: every picture spends at least 96 entries of its
// palette, and somewhere down a column runs a gradient of at least 16 steps,
// each a small move of the colour (at most 3 of 63 per component).
TEST(PictureFiles, PicturesShadeInLongRampsOfTheirPalettes) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.picture);
    const Bytes indices = Indices(pair.picture);
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(kPixels));
    const Bytes dac = Read(kRunDir + "/" + pair.palette);
    std::vector<bool> used(256);
    for (std::uint8_t index : indices) used[index] = true;
    EXPECT_GE(std::count(used.begin(), used.end(), true), 96);
    std::size_t longest = 0;
    for (int x = 0; x < kWidth; ++x) {
      std::vector<std::uint8_t> run = {indices[x]};
      for (int y = 1; y < kHeight; ++y) {
        const std::uint8_t above = indices[(y - 1) * kWidth + x], here = indices[y * kWidth + x];
        int step = 0;
        for (int c = 0; c < 3; ++c) step = std::max(step, std::abs(dac[3 * here + c] - dac[3 * above + c]));
        if (step > 3) run.clear();
        if (std::find(run.begin(), run.end(), here) == run.end()) run.push_back(here);
        longest = std::max(longest, run.size());
      }
    }
    EXPECT_GE(longest, 16u);
  }
}

// Neither dither nor a glow over it: a pixel unlike all four of its
// neighbours is rare, counting every pixel, and one whose 3x3 block also
// holds three or more colours (the mesh where dither meets a light) is found
// away from the lettering, stars and sparkles only on the jagged edges of
// small shapes (holly, craters, clumps of needles), never over an area.
TEST(PictureFiles, PicturesHaveNoDitherAndNoMesh) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.picture);
    const Bytes indices = Indices(pair.picture);
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(kPixels));
    const std::vector<LayoutEntry> details = Layout(pair.drawing);
    auto at = [&](int x, int y) {
      return indices[std::clamp(y, 0, kHeight - 1) * kWidth + std::clamp(x, 0, kWidth - 1)];
    };
    int isolated = 0, mesh = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t v = at(x, y);
        if (at(x - 1, y) == v || at(x + 1, y) == v || at(x, y - 1) == v || at(x, y + 1) == v) continue;
        ++isolated;
        std::vector<std::uint8_t> block;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (std::find(block.begin(), block.end(), at(x + dx, y + dy)) == block.end())
              block.push_back(at(x + dx, y + dy));
        const Box near{x - 1, y - 1, x + 1, y + 1};
        const bool placed =
            std::any_of(details.begin(), details.end(), [&](const LayoutEntry& e) { return e.Overlaps(near); });
        mesh += block.size() >= 3 && !placed;
      }
    EXPECT_LT(100.0 * isolated / kPixels, 3.0);
    EXPECT_LT(100.0 * mesh / kPixels, 1.0);
  }
}

// Headings and lines of text stand clear of the screen's sides, as a title
// does: none comes within 24 pixels (a thirteenth of the width) of either.
TEST(PictureFiles, LetteringKeepsMarginsFromTheSides) {
  for (const Pair& pair : kPairs)
    for (const LayoutEntry& line : Layout(pair.drawing, "text")) {
      EXPECT_GE(line.box.x0, 24) << pair.drawing << ": " << line.text;
      EXPECT_LE(line.box.x1, kWidth - 1 - 24) << pair.drawing << ": " << line.text;
    }
}

// Stars, sparkles and snowflakes are kept off the lettering and the moons,
// with a pixel to spare.
TEST(PictureFiles, NoStarOrSparkleTouchesTheLetteringOrAMoon) {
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

// The 8-connected parts of a w x h mask with at least `least` pixels each.
int Parts(std::vector<bool> mask, int w, int h, std::size_t least) {
  int parts = 0;
  for (int start = 0; start < w * h; ++start) {
    if (!mask[start]) continue;
    std::vector<int> part = {start};
    mask[start] = false;
    for (std::size_t next = 0; next < part.size(); ++next)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = part[next] % w + dx, y = part[next] / w + dy;
          if (x >= 0 && y >= 0 && x < w && y < h && mask[y * w + x]) mask[y * w + x] = false, part.push_back(y * w + x);
        }
    parts += part.size() >= least;
  }
  return parts;
}

// How many strokes the font's own outline of `code` has, drawn eight times
// larger than on screen (and 1.2 times wider, as the pictures draw type),
// leaving out slivers under a quarter of a screen pixel.
int OutlineStrokes(const std::string& font_file, double size, char code) {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    return lib;
  }();
  FT_Face face = nullptr;
  if (FT_New_Face(library, font_file.c_str(), 0, &face) != 0) {
    ADD_FAILURE() << "cannot open " << font_file;
    return 0;
  }
  const std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> owner(face, FT_Done_Face);
  constexpr int kScale = 8;
  FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::lround(size * 1.2 * kScale)),
                     static_cast<FT_UInt>(std::lround(size * kScale)));
  EXPECT_EQ(FT_Load_Char(face, static_cast<unsigned char>(code), FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  std::vector<bool> ink(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink[y * w + x] = bitmap.buffer[y * bitmap.pitch + x] >= 128;
  return Parts(ink, w, h, kScale * kScale / 4);
}

// Type drawn in one bit breaks thin strokes (a script's hairlines, the tail
// of a Q) into specks; every glyph on screen must be in no more pieces than
// its outline has strokes.
TEST(PictureFiles, NoLetterStrokeBreaksIntoPieces) {
  for (const char* drawing : {"sndcard", "present2", "glim", "menu001", "menu002", "idea", "music", "code", "art"}) {
    std::ifstream in(kPreviewDir + "/drawn/" + drawing + ".glyphs.txt");
    ASSERT_TRUE(in) << drawing;
    std::string line;
    int glyphs = 0;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string code, size, font, box, bits;
      std::getline(fields, code, '\t');
      std::getline(fields, size, '\t');
      std::getline(fields, font, '\t');
      std::getline(fields, box, '\t');
      std::getline(fields, bits);
      Box b{};
      std::istringstream(box) >> b.x0 >> b.y0 >> b.x1 >> b.y1;
      const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
      ASSERT_EQ(bits.size(), static_cast<std::size_t>(w * h)) << drawing << " " << code;
      std::vector<bool> ink;
      for (char bit : bits) ink.push_back(bit == '1');
      ++glyphs;
      EXPECT_LE(Parts(ink, w, h, 1), OutlineStrokes(font, std::stod(size), code[0]))
          << drawing << ": '" << code << "' at " << b.x0 << "," << b.y0;
    }
    EXPECT_GT(glyphs, 0) << drawing;
  }
}

}  // namespace
