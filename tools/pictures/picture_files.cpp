// SPDX-License-Identifier: MIT
// Writing a picture's memory image, palette, PNG preview and drawing files.
#include "tools/pictures/picture_files.h"

#include <cairo.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "tools/pictures/canvas.h"

namespace art {
namespace {

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open as well, since writing to a stream that did not open leaves it in a
  // failed state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // Takes the whole file whatever its length; the caller checks the size.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void WriteMemoryImage(const std::string& path, const IndexedPicture& picture) {
  // Words are stored low byte first: segment 0xA000 is 00 A0, the offset 00 00, and the length
  // 64000 = 0xFA00 is 00 FA. The length is the fixed screen size, not the size of the vector
  // passed in.
  std::vector<std::uint8_t> bytes = {0xFD, 0x00, 0xA0, 0x00, 0x00, kPixels & 0xFF, kPixels >> 8};
  bytes.insert(bytes.end(), picture.begin(), picture.end());
  WriteBytes(path, bytes);
}

void WritePalette(const std::string& path, const Palette& palette) {
  WriteBytes(path, std::vector<std::uint8_t>(palette.begin(), palette.end()));
}

void WritePreview(const std::string& png_path, const std::string& bsv_path, const std::string& pal_path) {
  const std::vector<std::uint8_t> image = ReadBytes(bsv_path);
  const std::vector<std::uint8_t> palette = ReadBytes(pal_path);
  // Checked before any indexing below: 7 header bytes plus the pixels, and 768 palette bytes so
  // that entry 255 still finds its blue at 767.
  if (image.size() != 7 + kPixels || palette.size() != 768)
    throw std::runtime_error("unexpected size of " + bsv_path + " or " + pal_path);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, so
  // that it does not work from stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Rows are found by the stride in bytes, which cairo chooses and which may exceed four bytes
  // times the width.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int i = 0; i < kPixels; ++i) {
    const int entry = image[7 + i];
    // RGB24 keeps a pixel in a native 32-bit word with red in bits 16 to 23, so writing whole
    // words works in either byte order.
    auto* pixel = reinterpret_cast<std::uint32_t*>(data + (i / kWidth) * stride) + i % kWidth;
    *pixel = static_cast<std::uint32_t>(Expand(palette[3 * entry]) << 16 | Expand(palette[3 * entry + 1]) << 8 |
                                        Expand(palette[3 * entry + 2]));
  }
  cairo_surface_mark_dirty(surface);
  // The status is kept so that the surface is destroyed before a failure throws.
  const cairo_status_t status = cairo_surface_write_to_png(surface, png_path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + png_path);
}

void WriteDrawing(const std::string& ppm_path, const Drawing& drawing) {
  const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  std::vector<std::uint8_t> rgb(header.begin(), header.end());
  // PPM components run to 255, so the 6-bit values are widened: 63 becomes 252 | 3 = 255 and 32
  // becomes 130.
  for (Colour c : drawing.pixels) rgb.insert(rgb.end(), {Expand(c.r), Expand(c.g), Expand(c.b)});
  WriteBytes(ppm_path, rgb);
}

void WriteGlyphs(const std::string& path, const Drawing& drawing) {
  std::ofstream out(path, std::ios::trunc);
  for (const GlyphInk& g : drawing.glyphs) {
    out << g.code << '\t' << g.size << '\t' << g.font_file << '\t' << g.box.x0 << ' ' << g.box.y0 << ' ' << g.box.x1
        << ' ' << g.box.y1 << '\t';
    for (bool ink : g.ink) out << (ink ? '1' : '0');
    out << '\n';
  }
  // One check at the end is enough for the open and the writes, because a stream's failure state
  // persists.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace art
