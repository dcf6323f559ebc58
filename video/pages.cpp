#include "video/pages.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/target_clones.h"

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
// subtract). Built for AVX-512, AVX2 and the baseline, picked at run time.
XMAS_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void BlurSpan(const std::uint8_t* __restrict up, const std::uint8_t* __restrict left,
              const std::uint8_t* __restrict right, const std::uint8_t* __restrict down,
              std::uint8_t* __restrict dst, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t v = QuarterSum(up[i], left[i], right[i], down[i]);
    dst[i] = v > 0 ? static_cast<std::uint8_t>(v - 1) : 0;
  }
}

#if defined(__x86_64__)
#define XMAS_BLUR_PERMUTE 1
#define XMAS_PERMUTE_TARGET __attribute__((target("avx512bw,avx512vbmi")))

// QuarterSum less one, saturating, on 64 bytes at once.
XMAS_PERMUTE_TARGET inline __m512i BlurBlock(__m512i a, __m512i b, __m512i c, __m512i d) {
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i l1 = _mm512_and_si512(_mm512_xor_si512(a, b), one);
  const __m512i l2 = _mm512_and_si512(_mm512_xor_si512(c, d), one);
  const __m512i h1 = _mm512_sub_epi8(_mm512_avg_epu8(a, b), l1);
  const __m512i h2 = _mm512_sub_epi8(_mm512_avg_epu8(c, d), l2);
  // (l1 & l2) ^ 1 is 1 exactly where the dropped bits do not make up for an odd sum.
  const __m512i odd = _mm512_and_si512(_mm512_xor_si512(h1, h2), _mm512_xor_si512(_mm512_and_si512(l1, l2), one));
  return _mm512_subs_epu8(_mm512_sub_epi8(_mm512_avg_epu8(h1, h2), odd), one);
}

// Byte indices into two blocks side by side (64 and up: the second block):
// each byte's left neighbour, the previous block's last byte, then ours ...
constexpr std::array<std::uint8_t, 64> kToLeft = [] {
  std::array<std::uint8_t, 64> t{};
  for (int j = 0; j < 64; ++j) t[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j == 0 ? 63 : 63 + j);
  return t;
}();
// ... and its right neighbour: ours, then the next block's first byte.
constexpr std::array<std::uint8_t, 64> kToRight = [] {
  std::array<std::uint8_t, 64> t{};
  for (int j = 0; j < 64; ++j) t[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j == 63 ? 64 : j + 1);
  return t;
}();

XMAS_PERMUTE_TARGET inline __mmask64 FirstBytes(std::size_t bytes) {
  return bytes >= 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1;
}

// The same rule where the left and right neighbours are one row's bytes
// either side of the centre: the row is loaded once, 64 bytes at a time on
// the pages' cache-line grid, and both neighbours are built from it by byte
// permutes, so no load straddles two cache lines. Masked loads and stores
// take the last blocks without touching a byte past the run.
XMAS_PERMUTE_TARGET void BlurSpanPermute(const std::uint8_t* up, const std::uint8_t* centre,
                                         const std::uint8_t* down, std::uint8_t* dst, std::size_t n) {
  const __m512i left_index = _mm512_loadu_si512(kToLeft.data());
  const __m512i right_index = _mm512_loadu_si512(kToRight.data());
  // The centre row runs from centre[-1] to centre[n].
  __m512i previous = _mm512_set1_epi8(static_cast<char>(centre[-1]));
  __m512i current = _mm512_maskz_loadu_epi8(FirstBytes(n + 1), centre);
  std::size_t i = 0;
  for (; i + 128 <= n + 1; i += 64) {
    const __m512i next = _mm512_loadu_si512(centre + i + 64);
    const __m512i b = _mm512_permutex2var_epi8(previous, left_index, current);
    const __m512i c = _mm512_permutex2var_epi8(current, right_index, next);
    _mm512_storeu_si512(dst + i, BlurBlock(_mm512_loadu_si512(up + i), b, c, _mm512_loadu_si512(down + i)));
    previous = current;
    current = next;
  }
  for (; i < n; i += 64) {
    const __mmask64 lanes = FirstBytes(n - i);
    const __m512i next = _mm512_maskz_loadu_epi8(FirstBytes(n + 1 - std::min(n + 1, i + 64)), centre + i + 64);
    const __m512i b = _mm512_permutex2var_epi8(previous, left_index, current);
    const __m512i c = _mm512_permutex2var_epi8(current, right_index, next);
    const __m512i a = _mm512_maskz_loadu_epi8(lanes, up + i), d = _mm512_maskz_loadu_epi8(lanes, down + i);
    _mm512_mask_storeu_epi8(dst + i, lanes, BlurBlock(a, b, c, d));
    previous = current;
    current = next;
  }
}

bool HasBytePermutes() {
  static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return has;
}
#endif

constexpr int kNeighbours[] = {-kRowBytes, -1, 1, kRowBytes};

// Bytes a to b - 1 of a run in which no neighbour's offset and not the
// destination's wraps: every stream is a plain pointer.
void BlurPiece(Address source, Address destination, int a, int b) {
  const std::uint8_t* n[4];
  for (int k = 0; k < 4; ++k) n[k] = &source[a + kNeighbours[k]];
  const auto length = static_cast<std::size_t>(b - a);
#ifdef XMAS_BLUR_PERMUTE
  if (n[2] == n[1] + 2 && HasBytePermutes()) {
    BlurSpanPermute(n[0], n[1] + 1, n[3], &destination[a], length);
    return;
  }
#endif
  BlurSpan(n[0], n[1], n[2], n[3], &destination[a], length);
}

void Blur(Address source, Address destination, int length) {
  if (source.space == destination.space) {
    // Reading and writing one page in one pass: keep the exact order.
    for (int p = 0; p < length; ++p) BlurOne(source, destination, p);
    return;
  }
  // Cut the run where a neighbour's offset or the destination's passes
  // 65535 back to 0 (the top row's upper and left neighbours, for a page at
  // offset 0); every piece between goes through the vector loop.
  std::array<int, 6> cuts{};
  for (int k = 0; k < 4; ++k) cuts[static_cast<std::size_t>(k)] = (65536 - source.offset - kNeighbours[k]) & 0xFFFF;
  cuts[4] = (65536 - destination.offset) & 0xFFFF;
  cuts[5] = length;
  std::sort(cuts.begin(), cuts.end());
  int a = 0;
  for (const int cut : cuts) {
    if (cut <= a || cut > length) continue;
    BlurPiece(source, destination, a, cut);
    a = cut;
  }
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
