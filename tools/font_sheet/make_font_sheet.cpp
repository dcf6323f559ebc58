// SPDX-License-Identifier: MIT
// Writes the demo's font sheet "Times.bsv": make_font_sheet OUTPUT [FONT_FILE].
#include <exception>
#include <fstream>
#include <iostream>

#include "tools/font_sheet/glyph_raster.h"

// Renders the font given as the second argument, or the default font, into a sheet and writes it
// as a memory image. The exit status is 2 for wrong arguments and 1 when rendering or writing
// fails.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make_font_sheet OUTPUT [FONT_FILE]\n";
    return 2;
  }
  try {
    const std::filesystem::path font = argc == 3 ? argv[2] : fontsheet::DefaultFontFile();
    // The image is complete before the output is opened, since opening truncates it: a font that
    // cannot be rendered leaves an existing file as it was.
    const auto image = fontsheet::MemoryImage(fontsheet::BuildSheet(fontsheet::RenderGlyphs(font)));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
      std::cerr << "make_font_sheet: cannot write " << argv[1] << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "make_font_sheet: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
