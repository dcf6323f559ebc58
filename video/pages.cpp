// SPDX-License-Identifier: MIT
// The page primitives: copies that wrap in their space, clears, lines, blits.
#include "video/pages.h"

#include <algorithm>
#include <cstring>

namespace {

void Copy(Address source, Address destination, std::size_t bytes) {
  const bool same = source.space == destination.space;
  const bool ahead = same && destination.offset > source.offset && destination.offset < source.offset + bytes;
  if (!ahead && source.Contiguous(bytes) && destination.Contiguous(bytes)) {
    // Ascending 4-byte units give what memmove gives when the destination
    // does not lie ahead of the source inside it.
    std::memmove(destination.Pointer(), source.Pointer(), bytes);
    return;
  }
  for (std::size_t unit = 0; unit < bytes; unit += 4) {
    std::uint8_t v[4];
    for (int b = 0; b < 4; ++b) v[b] = source[static_cast<int>(unit) + b];
    for (int b = 0; b < 4; ++b) destination[static_cast<int>(unit) + b] = v[b];
  }
}

// The source's bytes over the destination's where they are not 0, N bytes
// in one vector, read when the piece is made and stored when asked.
template <int N>
struct BlendedPiece {
  using Bytes [[gnu::vector_size(N)]] = std::uint8_t;
  Bytes bytes;

  BlendedPiece(const std::uint8_t* destination, const std::uint8_t* source) {
    Bytes s, d;
    std::memcpy(&s, source, N);
    std::memcpy(&d, destination, N);
    bytes = s != 0 ? s : d;
  }
  void Store(std::uint8_t* destination) const { std::memcpy(destination, &bytes, N); }
};

// A row of w bytes in pieces of 16 (8 in a row of fewer), the last piece
// ending at the row's end and overlapping the one before. The last piece is
// read before the others are stored: the overlap then blends the same bytes
// alike in both, and no load has to wait for a store it half overlaps.
void BlendRow(std::uint8_t* destination, const std::uint8_t* source, int w) {
  if (w < 8) {
    for (int c = 0; c < w; ++c) destination[c] = source[c] ? source[c] : destination[c];
    return;
  }
  if (w < 16) {
    const BlendedPiece<8> first(destination, source), last(destination + w - 8, source + w - 8);
    first.Store(destination);
    last.Store(destination + w - 8);
    return;
  }
  const BlendedPiece<16> last(destination + w - 16, source + w - 16);
  for (int c = 0; c + 16 <= w; c += 16) BlendedPiece<16>(destination + c, source + c).Store(destination + c);
  last.Store(destination + w - 16);
}

void Clear(Address page, std::size_t bytes) {
  if (page.Contiguous(bytes)) {
    std::memset(page.Pointer(), 0, bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes; ++i) page[static_cast<int>(i)] = 0;
}

}  // namespace

void CopyPage(Address source, Address destination) { Copy(source, destination, kPageBytes); }

void CopyDwords(Address source, Address destination, std::uint16_t count) { Copy(source, destination, 4u * count); }

void ClearPage(Address page) { Clear(page, kPageBytes); }

void ClearDwords(Address page, std::uint16_t n) { Clear(page, 4u * (n / 2u)); }

std::int16_t ShiftLeft(std::int16_t value, std::int16_t count) {
  // Every bit shifted past bit 15 is lost, so a count of 16 or more leaves 0.
  const auto bits = static_cast<std::uint16_t>(count);
  if (bits >= 16) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value) << bits);
}

void PokeByte(Address address, std::int16_t value) { address[0] = static_cast<std::uint8_t>(value & 0xFF); }

void VLine(Address page, std::int16_t x, std::int16_t y1, std::int16_t y2, std::int16_t colour) {
  if (y1 == y2) return;
  const int top = std::min(y1, y2);
  const int count = std::max(y1, y2) - top;
  Address at = page + top * kRowBytes + x;
  for (int i = 0; i < count; ++i, at = at + kRowBytes) at[0] = static_cast<std::uint8_t>(colour);
}

void BlitMasked(Address destination, Address source, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  if (w <= 0 || h <= 0) return;
  const Address d = destination + y * kRowBytes + x;
  const auto reach = static_cast<std::size_t>((h - 1) * kRowBytes + w);
  const auto area = static_cast<std::size_t>(w * h);
  if (d.space != source.space && d.Contiguous(reach) && source.Contiguous(area)) {
    // Nothing wraps and nothing that is read is written: plain pointers,
    // whole vectors a row.
    const std::uint8_t* s = source.Pointer();
    std::uint8_t* row = d.Pointer();
    for (int r = 0; r < h; ++r, s += w, row += kRowBytes) BlendRow(row, s, w);
    return;
  }
  // One byte after another, so that where the source lies in the
  // destination's space a byte reads what earlier ones wrote.
  Address at = d;
  Address s = source;
  for (int r = 0; r < h; ++r, at = at + kRowBytes) {
    for (int c = 0; c < w; ++c, s = s + 1) {
      if (const std::uint8_t b = s[0]) at[c] = b;
    }
  }
}
