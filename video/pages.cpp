#include "video/pages.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint8_t BlurByte(unsigned up, unsigned left, unsigned right, unsigned down) {
  const unsigned v = (up + left + right + down) >> 2;
  return static_cast<std::uint8_t>(v - (v != 0));
}

// The plain rule for one byte, with every neighbour's offset wrapping.
void BlurOne(Address source, Address destination, int p) {
  destination[p] = BlurByte(source[p - kRowBytes], source[p - 1], source[p + 1], source[p + kRowBytes]);
}

// floor((a + b + c + d) / 4) without leaving 8 bits, so the vector loop
// keeps 16 or 32 bytes to a register. RoundUpHalf is the rounding average
// the vector units have; floor((a + b) / 2) is that minus the dropped bit.
// The quarter is then the rounding average of the two halves, less one when
// their sum is odd and the pairs' dropped bits do not make up for it.
inline std::uint8_t RoundUpHalf(unsigned x, unsigned y) {
  return static_cast<std::uint8_t>((x + y + 1) >> 1);
}

inline std::uint8_t QuarterSum(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  const std::uint8_t l1 = (a ^ b) & 1;
  const std::uint8_t l2 = (c ^ d) & 1;
  const std::uint8_t h1 = static_cast<std::uint8_t>(RoundUpHalf(a, b) - l1);
  const std::uint8_t h2 = static_cast<std::uint8_t>(RoundUpHalf(c, d) - l2);
  const std::uint8_t odd = (h1 ^ h2) & 1 & ~(l1 & l2);
  return static_cast<std::uint8_t>(RoundUpHalf(h1, h2) - odd);
}

// The inner loop, on plain pointers where nothing wraps; written so that the
// compiler turns it into vector code (the final step is a saturating
// subtract). Built twice, for AVX2 and for the baseline, picked at run time.
__attribute__((target_clones("avx2", "default")))
void BlurSpan(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t v = QuarterSum(src[i - kRowBytes], src[i - 1], src[i + 1], src[i + kRowBytes]);
    dst[i] = v > 0 ? static_cast<std::uint8_t>(v - 1) : 0;
  }
}

void Blur(Address source, Address destination, int length) {
  if (source.space == destination.space) {
    // Reading and writing one page in one pass: keep the exact order.
    for (int p = 0; p < length; ++p) BlurOne(source, destination, p);
    return;
  }
  // Bytes whose neighbours and destination all lie inside the spaces without
  // wrapping go through the vector loop; the few others byte by byte.
  const int first = std::clamp(kRowBytes - source.offset, 0, length);
  const int last = std::clamp(std::min(65535 - kRowBytes - source.offset + 1,
                                       65536 - destination.offset), first, length);
  for (int p = 0; p < first; ++p) BlurOne(source, destination, p);
  BlurSpan(source.Pointer() + first, destination.Pointer() + first,
           static_cast<std::size_t>(last - first));
  for (int p = last; p < length; ++p) BlurOne(source, destination, p);
}

void Copy(Address source, Address destination, std::size_t bytes) {
  const bool same = source.space == destination.space;
  const bool ahead = same && destination.offset > source.offset &&
                     destination.offset < source.offset + bytes;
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

void Clear(Address page, std::size_t bytes) {
  if (page.Contiguous(bytes)) {
    std::memset(page.Pointer(), 0, bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes; ++i) page[static_cast<int>(i)] = 0;
}

}  // namespace

void CopyPage(Address source, Address destination) { Copy(source, destination, kPageBytes); }

void CopyDwords(Address source, Address destination, std::uint16_t count) {
  Copy(source, destination, 4u * count);
}

void ClearPage(Address page) { Clear(page, kPageBytes); }

void ClearDwords(Address page, std::uint16_t n) { Clear(page, 4u * (n / 2u)); }

void BlurPage(Address source, Address destination) { Blur(source, destination, kPageBytes); }

void BlurRows(Address source, Address destination, std::uint16_t n) {
  Blur(source, destination, 2 * n);
}

std::int16_t ShiftLeft(std::int16_t value, std::int16_t count) {
  // Every bit shifted past bit 15 is lost, so a count of 16 or more leaves 0.
  const auto bits = static_cast<std::uint16_t>(count);
  if (bits >= 16) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value) << bits);
}

void PokeByte(Address address, std::int16_t value) {
  address[0] = static_cast<std::uint8_t>(value & 0xFF);
}

void VLine(Address page, std::int16_t x, std::int16_t y1, std::int16_t y2, std::int16_t colour) {
  if (y1 == y2) return;
  const int top = std::min(y1, y2);
  const int count = std::max(y1, y2) - top;
  Address at = page + top * kRowBytes + x;
  for (int i = 0; i < count; ++i, at = at + kRowBytes) at[0] = static_cast<std::uint8_t>(colour);
}

void BlitMasked(Address destination, Address source, std::int16_t x, std::int16_t y,
                std::int16_t w, std::int16_t h) {
  if (w <= 0 || h <= 0) return;
  const Address d = destination + y * kRowBytes + x;
  const auto reach = static_cast<std::size_t>((h - 1) * kRowBytes + w);
  const auto area = static_cast<std::size_t>(w * h);
  if (d.Contiguous(reach) && source.Contiguous(area)) {
    // Nothing wraps: plain pointers, and a row the compiler can blend.
    const std::uint8_t* s = source.Pointer();
    std::uint8_t* row = d.Pointer();
    for (int r = 0; r < h; ++r, s += w, row += kRowBytes)
      for (int c = 0; c < w; ++c) row[c] = s[c] ? s[c] : row[c];
    return;
  }
  Address at = d;
  Address s = source;
  for (int r = 0; r < h; ++r, at = at + kRowBytes) {
    for (int c = 0; c < w; ++c, s = s + 1) {
      if (const std::uint8_t b = s[0]) at[c] = b;
    }
  }
}
