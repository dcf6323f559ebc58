// SPDX-License-Identifier: MIT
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
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pictures/drawings.h"
#include "tools/pictures/picture_files.h"

namespace art {
namespace {

struct Picture {
  std::string file;  // the memory image's name, as the demo opens it
  Drawing drawing;
};

// Pictures shown under one palette; it is written under every name given.
struct PaletteGroup {
  std::vector<std::string> palette_files;
  std::vector<Picture> pictures;
  // Pictures on screen when a carol starts: the song scene never clears the
  // words band, so its colours there must turn black under every effect.
  bool words_band_goes_black = false;
  // A picture whose background must be entry 0 (the colour of its top left
  // corner) rather than its commonest colour.
  bool corner_is_entry_zero = false;
};

std::string Stem(const std::string& file) {
  std::string stem = file.substr(0, file.find('.'));
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem;
}

// The words band's colours (two at most) go into entries 254 and 255, which
// no effect's ramps reach: the fade into a carol leaves them black, so the
// band stays dark until the first words while the menu shows it in colour.
void WordsBandInLastEntries(Palette& palette, std::vector<IndexedPicture*> pictures,
                            const std::vector<const Drawing*>& drawings) {
  constexpr int kFirst = 254;
  for (const IndexedPicture* picture : pictures)
    if (*std::max_element(picture->begin(), picture->end()) >= kFirst)
      throw std::runtime_error("the menu pictures leave no room for the words band's colours");
  std::vector<Colour> band;
  for (const Drawing* drawing : drawings)
    for (int i = kWordsBandTop * kWidth; i < kPixels; ++i)
      if (std::find(band.begin(), band.end(), drawing->pixels[static_cast<std::size_t>(i)]) == band.end())
        band.push_back(drawing->pixels[static_cast<std::size_t>(i)]);
  if (band.size() > 256 - kFirst) throw std::runtime_error("the words band uses more than two colours");
  for (std::size_t k = 0; k < band.size(); ++k) {
    const std::size_t entry = kFirst + k;
    palette[3 * entry] = static_cast<std::uint8_t>(band[k].r);
    palette[3 * entry + 1] = static_cast<std::uint8_t>(band[k].g);
    palette[3 * entry + 2] = static_cast<std::uint8_t>(band[k].b);
  }
  for (std::size_t p = 0; p < pictures.size(); ++p)
    for (int i = kWordsBandTop * kWidth; i < kPixels; ++i) {
      const auto at = std::find(band.begin(), band.end(), drawings[p]->pixels[static_cast<std::size_t>(i)]);
      (*pictures[p])[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kFirst + (at - band.begin()));
    }
}

void WriteGroup(const PaletteGroup& group, const std::filesystem::path& run_dir,
                const std::filesystem::path& preview_dir) {
  std::vector<const Drawing*> drawings;
  for (const Picture& picture : group.pictures) drawings.push_back(&picture.drawing);
  Palette palette = PaletteOf(drawings);
  std::vector<IndexedPicture> pictures;
  for (const Picture& picture : group.pictures) pictures.push_back(Indexed(picture.drawing, palette));
  std::vector<IndexedPicture*> all;
  for (IndexedPicture& picture : pictures) all.push_back(&picture);
  if (group.corner_is_entry_zero) MoveEntryToZero(palette, all, pictures[0][0]);
  else MoveCommonestToEntryZero(palette, all);
  if (group.words_band_goes_black) WordsBandInLastEntries(palette, all, drawings);

  for (const std::string& name : group.palette_files) WritePalette(run_dir / name, palette);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::string& file = group.pictures[i].file;
    const std::string stem = Stem(file);
    WriteMemoryImage(run_dir / file, pictures[i]);
    WritePreview(preview_dir / (stem + ".png"), run_dir / file, run_dir / group.palette_files[0]);
    WriteDrawing(preview_dir / "drawn" / (stem + ".ppm"), group.pictures[i].drawing);
    WriteGlyphs(preview_dir / "drawn" / (stem + ".glyphs.txt"), group.pictures[i].drawing);
  }
}

void WriteLayout(const std::vector<PaletteGroup>& groups, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::trunc);
  out << "# picture\tkind\tnumber\ttext\tpixel box x0 y0 x1 y1 (inclusive)\n";
  for (const PaletteGroup& group : groups)
    for (const Picture& picture : group.pictures)
      for (const LayoutEntry& e : picture.drawing.layout)
        out << Stem(picture.file) << '\t' << e.kind << '\t' << e.number << '\t' << e.text << '\t' << e.box.x0 << ' '
            << e.box.y0 << ' ' << e.box.x1 << ' ' << e.box.y1 << '\n';
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

int Run(const std::filesystem::path& assets, const std::filesystem::path& run_dir,
        const std::filesystem::path& preview_dir) {
  const Texts texts = Texts::Load(assets / "texts.txt");
  std::filesystem::create_directories(preview_dir / "drawn");
  std::vector<PaletteGroup> groups;
  groups.push_back({{"SNDCARD.PAL"}, {{"SNDCARD.BSV", DrawDeviceScreen(texts)}}, false, true});
  groups.push_back({{"present2.pal"}, {{"Present2.bsv", DrawPresents(texts)}}});
  groups.push_back({{"glim.pal"}, {{"glim.bsv", DrawTitle(texts)}}});
  // One menu picture for each entry; the palette under each entry's name.
  PaletteGroup menu{{}, {}, true, false};
  const std::vector<std::string> entries = MenuEntries(texts);
  for (int n = 1; n <= static_cast<int>(entries.size()); ++n) {
    menu.palette_files.push_back("menu00" + std::to_string(n) + ".pal");
    menu.pictures.push_back({"Menu00" + std::to_string(n) + ".bsv", DrawMenu(texts, entries, n)});
  }
  groups.push_back(std::move(menu));
  // The first credit is shown under the music palette.
  groups.push_back({{"music.pal"},
                    {{"idea.bsv", DrawCredit(texts, Credit::Idea)}, {"music.bsv", DrawCredit(texts, Credit::Music)}}});
  groups.push_back({{"code.pal"}, {{"code.bsv", DrawCredit(texts, Credit::Code)}}});
  groups.push_back({{"art.pal"}, {{"art.bsv", DrawCredit(texts, Credit::Art)}}});
  for (const PaletteGroup& group : groups) WriteGroup(group, run_dir, preview_dir);
  WriteLayout(groups, preview_dir / "layout.txt");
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
