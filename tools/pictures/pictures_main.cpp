// Draws the demo's pictures and writes each as a memory image with its
// palette into the run directory, plus previews and the drawings themselves
// for review and tests.
//
//   draw_pictures ASSETS_DIR RUN_DIR PREVIEW_DIR
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/pictures/drawings.h"
#include "tools/pictures/picture_files.h"

namespace art {
namespace {

struct Picture {
  std::string file;  // the memory image's name, as the demo opens it
  RgbPicture drawing;
};

// Pictures shown under one palette; it is written under every name given.
struct PaletteGroup {
  std::vector<std::string> palette_files;
  std::vector<Picture> pictures;
  double dither;
  // Pictures on screen when a carol starts: the song scene never clears the
  // words band, so it must stay colour 0 there, black under every effect.
  bool blank_words_band = false;
};

std::string Stem(const std::string& file) {
  std::string stem = file.substr(0, file.find('.'));
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem;
}

// Where two drawings of a group agree, their pictures agree too: each pixel
// takes its index from the first drawing that has the same colour there, so
// error diffusion cannot make the shared parts of the menu pictures differ.
void MatchSharedPixels(const PaletteGroup& group, std::vector<IndexedPicture>& pictures) {
  const std::vector<IndexedPicture> remapped = pictures;
  for (std::size_t n = 1; n < pictures.size(); ++n) {
    const RgbPicture& mine = group.pictures[n].drawing;
    for (std::size_t p = 0; p < pictures[n].size(); ++p) {
      for (std::size_t m = 0; m < n; ++m) {
        const RgbPicture& other = group.pictures[m].drawing;
        if (other[3 * p] == mine[3 * p] && other[3 * p + 1] == mine[3 * p + 1] && other[3 * p + 2] == mine[3 * p + 2]) {
          pictures[n][p] = remapped[m][p];
          break;
        }
      }
    }
  }
}

// Sets the words band of every picture to the palette's darkest entry, made
// pure black, and moves that entry to 0.
void BlankWordsBand(Palette& palette, std::vector<IndexedPicture*> pictures) {
  int darkest = 0;
  for (int e = 1; e < 256; ++e)
    if (palette[3 * e] + palette[3 * e + 1] + palette[3 * e + 2] <
        palette[3 * darkest] + palette[3 * darkest + 1] + palette[3 * darkest + 2])
      darkest = e;
  for (int c = 0; c < 3; ++c) palette[3 * darkest + c] = 0;
  for (IndexedPicture* picture : pictures)
    std::fill(picture->begin() + kWordsBandTop * kWidth, picture->end(), static_cast<std::uint8_t>(darkest));
  MoveEntryToZero(palette, std::move(pictures), static_cast<std::uint8_t>(darkest));
}

void WriteGroup(const PaletteGroup& group, const std::filesystem::path& run_dir,
                const std::filesystem::path& preview_dir) {
  std::vector<const RgbPicture*> drawings;
  for (const Picture& picture : group.pictures) drawings.push_back(&picture.drawing);
  Palette palette = SharedPalette(drawings);
  std::vector<IndexedPicture> pictures;
  for (const Picture& picture : group.pictures) pictures.push_back(Remap(picture.drawing, palette, group.dither));
  MatchSharedPixels(group, pictures);
  std::vector<IndexedPicture*> all;
  for (IndexedPicture& picture : pictures) all.push_back(&picture);
  if (group.blank_words_band) BlankWordsBand(palette, all);
  else MoveCommonestToEntryZero(palette, all);

  for (const std::string& name : group.palette_files) WritePalette(run_dir / name, palette);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::string& file = group.pictures[i].file;
    WriteMemoryImage(run_dir / file, pictures[i]);
    WritePreview(preview_dir / (Stem(file) + ".png"), run_dir / file, run_dir / group.palette_files[0]);
    WriteDrawing(preview_dir / "drawn" / (Stem(file) + ".ppm"), group.pictures[i].drawing);
  }
}

void WriteLayout(const Layout& layout, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::trunc);
  out << "# kind\tnumber\ttext\tpixel box x0 y0 x1 y1 (inclusive)\n";
  for (const LayoutEntry& e : layout)
    out << e.kind << '\t' << e.number << '\t' << e.text << '\t' << e.box.x0 << ' ' << e.box.y0 << ' '
        << e.box.x1 << ' ' << e.box.y1 << '\n';
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

int Run(const std::filesystem::path& assets, const std::filesystem::path& run_dir,
        const std::filesystem::path& preview_dir) {
  const Texts texts = Texts::Load(assets / "texts.txt");
  std::filesystem::create_directories(preview_dir / "drawn");
  Layout layout;
  std::vector<PaletteGroup> groups;
  groups.push_back({{"SNDCARD.PAL"}, {{"SNDCARD.BSV", DrawDeviceScreen(texts, layout)}}, 0.6});
  groups.push_back({{"present2.pal"}, {{"Present2.bsv", DrawPresents(texts)}}, 0.85});
  groups.push_back({{"glim.pal"}, {{"glim.bsv", DrawTitle(texts)}}, 0.85});
  PaletteGroup menu{{"menu001.pal", "menu002.pal", "menu003.pal", "menu004.pal"}, {}, 0.8, true};
  for (int n = 1; n <= 4; ++n) {
    Layout menu_layout;
    menu.pictures.push_back({"Menu00" + std::to_string(n) + ".bsv", DrawMenu(texts, n, menu_layout)});
    if (n == 1) layout.insert(layout.end(), menu_layout.begin(), menu_layout.end());
  }
  groups.push_back(std::move(menu));
  // The first credit is shown under the music palette.
  groups.push_back({{"music.pal"},
                    {{"idea.bsv", DrawCredit(texts, Credit::Idea)}, {"music.bsv", DrawCredit(texts, Credit::Music)}},
                    0.85});
  groups.push_back({{"code.pal"}, {{"code.bsv", DrawCredit(texts, Credit::Code)}}, 0.85});
  groups.push_back({{"art.pal"}, {{"art.bsv", DrawCredit(texts, Credit::Art)}}, 0.85});
  for (const PaletteGroup& group : groups) WriteGroup(group, run_dir, preview_dir);
  WriteLayout(layout, preview_dir / "layout.txt");
  return 0;
}

}  // namespace
}  // namespace art

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: draw_pictures ASSETS_DIR RUN_DIR PREVIEW_DIR\n";
    return 2;
  }
  try {
    return art::Run(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "draw_pictures: " << e.what() << '\n';
    return 1;
  }
}
