// SPDX-License-Identifier: MIT
// BlurPage and BlurRows: the plain rule where a page is blurred onto itself,
// and vector loops over the runs between two pages where nothing wraps.
#include <algorithm>
#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "video/blur_loops.h"
#include "video/pages.h"

namespace {

std::uint8_t BlurByte(unsigned up, unsigned left, unsigned right, unsigned down) {
  const unsigned v = (up + left + right + down) >> 2;
  return static_cast<std::uint8_t>(v - (v != 0));
}

// The plain rule for one byte, with every neighbour's offset wrapping.
void BlurOne(Address source, Address destination, int p) {
  destination[p] = BlurByte(source[p - kRowBytes], source[p - 1], source[p + 1], source[p + kRowBytes]);
}

// The same rule without leaving 8 bits, so a vector register holds 16 to 64
// bytes. A carry-save step makes up + down + left into sum + 2 * carry, bit
// by bit; the quarter is then floor((floor((sum + right) / 2) + carry) / 2).
// The vector units' average rounds up, but the rounded-up average of two
// complements is the complement of the rounded-down one, so both halvings
// work on complements. Written on 8-bit values throughout, so that the
// compiler keeps to bytes and finds the averages.
inline std::uint8_t Not(unsigned v) { return static_cast<std::uint8_t>(~v); }

inline std::uint8_t RoundUpHalf(std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x + y + 1) >> 1); }

inline std::uint8_t BlurStep(std::uint8_t up, std::uint8_t left, std::uint8_t right, std::uint8_t down) {
  const std::uint8_t not_sum = Not(up ^ down ^ left);
  const std::uint8_t not_carry = Not((up & down) | ((up ^ down) & left));
  const std::uint8_t quarter = Not(RoundUpHalf(RoundUpHalf(not_sum, Not(right)), not_carry));
  return static_cast<std::uint8_t>(std::max<std::uint8_t>(quarter, 1) - 1);
}

// The loop the compiler vectorises, built once per instruction set below.
[[gnu::always_inline]] inline void BlurSpanLoop(const std::uint8_t* __restrict up,
                                                const std::uint8_t* __restrict centre,
                                                const std::uint8_t* __restrict down,
                                                std::uint8_t* __restrict destination, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) destination[i] = BlurStep(up[i], centre[i - 1], centre[i + 1], down[i]);
}

// A run's loop: byte i of `destination` from up[i], centre[i - 1],
// centre[i + 1] and down[i]. A run longer than a row has its rows 320
// bytes either side of the centre, as on a page, and the loops may take
// them from there; a shorter one may take them from anywhere (the top row
// of a page at offset 0 reads the end of the space).
using Span = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t);

void BlurSpanPlain(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                   std::uint8_t* destination, std::size_t n) {
  BlurSpanLoop(up, centre, down, destination, n);
}

#if defined(__x86_64__)
#define XMAS_AVX2_TARGET [[gnu::target("avx2")]]
#define XMAS_AVX512_TARGET [[gnu::target("avx512bw")]]
#define XMAS_PERMUTE_TARGET [[gnu::target("avx512bw,avx512vbmi")]]

// BlurStep on 32 bytes: the sum and carry of up + down + left bit by bit,
// the complements the averages need, and 254 - ~quarter, saturating, for
// the quarter less one unless it is 0.
XMAS_AVX2_TARGET inline __m256i BlurBlock(__m256i up, __m256i down, __m256i left, __m256i right) {
  const __m256i ones = _mm256_set1_epi8(-1);
  const __m256i up_xor_down = _mm256_xor_si256(up, down);
  const __m256i not_sum = _mm256_xor_si256(_mm256_xor_si256(up_xor_down, left), ones);
  const __m256i carry = _mm256_or_si256(_mm256_and_si256(up, down), _mm256_and_si256(up_xor_down, left));
  const __m256i not_quarter =
      _mm256_avg_epu8(_mm256_avg_epu8(not_sum, _mm256_xor_si256(right, ones)), _mm256_xor_si256(carry, ones));
  return _mm256_subs_epu8(_mm256_set1_epi8(static_cast<char>(254)), not_quarter);
}

// A row's 32 bytes in a register of their own: the empty asm keeps the
// compiler from folding the load into both steps that read it, which loads
// the bytes twice and, with four rows a block, makes the loop wait on loads.
// The right neighbours, read by one step only, are loaded by that step.
XMAS_AVX2_TARGET inline __m256i Load32(const std::uint8_t* from) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  asm("" : "+x"(v));
  return v;
}

XMAS_AVX2_TARGET inline void BlurBlock32(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                                         std::uint8_t* destination) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination),
                      BlurBlock(Load32(up), Load32(down), Load32(centre - 1),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + 1))));
}

// The row neighbours by loads one byte either side of the centre, two
// blocks a turn so that the loop's own steps are fewer beside the block's;
// the last bytes through the compiler's loop.
XMAS_AVX2_TARGET void BlurSpanAvx2(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                                   std::uint8_t* destination, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    BlurBlock32(up + i, centre + i, down + i, destination + i);
    BlurBlock32(up + i + 32, centre + i + 32, down + i + 32, destination + i + 32);
  }
  if (i + 32 <= n) {
    BlurBlock32(up + i, centre + i, down + i, destination + i);
    i += 32;
  }
  BlurSpanLoop(up + i, centre + i, down + i, destination + i, n - i);
}

// The immediate of a three-input bitwise function f(a, b, c) for vpternlog.
template <typename F>
constexpr int Ternary(F f) {
  int bits = 0;
  for (int i = 0; i < 8; ++i) bits |= (f((i >> 2) & 1, (i >> 1) & 1, i & 1) & 1) << i;
  return bits;
}

// BlurStep on 64 bytes, given the complement of the right neighbours: the
// complements of the sum and of the carry (the carry from up, down and that
// sum), two averages, and 254 - ~quarter, saturating. Written as the
// instructions themselves: each bitwise step overwrites its first operand,
// and from intrinsics the compiler keeps register copies of values nothing
// reads again, which cost as much here as the steps.
XMAS_AVX512_TARGET inline __m512i BlurBlock(__m512i up, __m512i down, __m512i left, __m512i not_right) {
  constexpr int kNotSum = Ternary([](int l, int u, int d) { return ~(l ^ u ^ d); });
  constexpr int kNotCarry = Ternary([](int u, int d, int not_sum) { return ~((u & d) | ((u ^ d) & not_sum)); });
  asm("vpternlogd %[not_sum], %[down], %[up], %[left]\n\t"
      "vpternlogd %[not_carry], %[left], %[down], %[up]\n\t"
      "vpavgb %[not_right], %[left], %[left]\n\t"
      "vpavgb %[up], %[left], %[left]\n\t"
      "vpsubusb %[left], %[k254], %[left]"
      : [left] "+v"(left), [up] "+v"(up)
      : [down] "v"(down), [not_right] "v"(not_right), [k254] "v"(_mm512_set1_epi8(static_cast<char>(254))),
        [not_sum] "i"(kNotSum), [not_carry] "i"(kNotCarry));
  return left;
}

XMAS_AVX512_TARGET inline __mmask64 FirstBytes(std::size_t bytes) {
  return bytes >= 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1;
}

// The first `bytes` bytes from `from`, the rest of the block 0.
XMAS_AVX512_TARGET inline __m512i LoadFirst(const std::uint8_t* from, std::size_t bytes) {
  return bytes >= 64 ? _mm512_loadu_si512(from) : _mm512_maskz_loadu_epi8(FirstBytes(bytes), from);
}

XMAS_AVX512_TARGET inline __m512i Complement(__m512i v) { return _mm512_ternarylogic_epi32(v, v, v, 0x55); }

// Without byte permutes, the row neighbours come by loads one byte either
// side of the centre. Masked loads and stores take the last block without
// touching a byte past the run.
XMAS_AVX512_TARGET void BlurSpanAvx512(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                                       std::uint8_t* destination, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 64) {
    const std::size_t bytes = n - i;
    const __m512i block = BlurBlock(LoadFirst(up + i, bytes), LoadFirst(down + i, bytes),
                                    LoadFirst(centre + i - 1, bytes), Complement(LoadFirst(centre + i + 1, bytes)));
    if (bytes >= 64) _mm512_storeu_si512(destination + i, block);
    else _mm512_mask_storeu_epi8(destination + i, FirstBytes(bytes), block);
  }
}

// Byte indices into two blocks side by side (64 and up: the second block):
// each byte's left neighbour, the previous block's last byte and then ours.
constexpr std::array<std::uint8_t, 64> kToLeft = [] {
  std::array<std::uint8_t, 64> t{};
  for (int j = 0; j < 64; ++j) t[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j == 0 ? 63 : 63 + j);
  return t;
}();

// The left neighbours of a block of the centre row, from the previous block
// (overwritten) and it.
XMAS_PERMUTE_TARGET inline __m512i Left(__m512i previous, __m512i current, __m512i to_left) {
  asm("vpermt2b %[current], %[to_left], %[previous]"
      : [previous] "+v"(previous)
      : [current] "v"(current), [to_left] "v"(to_left));
  return previous;
}

// The complement by an exclusive or with all ones, which more of the vector
// units take than the three-input step the compiler would make of it.
XMAS_PERMUTE_TARGET inline __m512i Flip(__m512i v, __m512i ones) {
  asm("vpxord %[ones], %[v], %[v]" : [v] "+v"(v) : [ones] "v"(ones));
  return v;
}

// One row of the page in registers.
constexpr std::size_t kRow = kRowBytes;
constexpr std::size_t kRowBlocks = kRow / 64;
struct Row {
  __m512i blocks[kRowBlocks];
};

// The row's first `bytes` bytes from `from`, the rest 0.
[[gnu::always_inline]] XMAS_PERMUTE_TARGET inline Row LoadRow(const std::uint8_t* from, std::size_t bytes) {
  Row row;
#pragma GCC unroll 5
  for (std::size_t j = 0; j < kRowBlocks; ++j)
    row.blocks[j] = LoadFirst(from + 64 * j, bytes > 64 * j ? bytes - 64 * j : 0);
  return row;
}

// The complement of the 64 bytes at `from`, loaded by the exclusive or
// itself: the loop is bound by how many instructions it issues, and a
// separate load would be one more a block.
XMAS_PERMUTE_TARGET inline __m512i FlipLoad(const std::uint8_t* from, __m512i ones) {
  __m512i v;
  asm("vpxord %[bytes], %[ones], %[v]"
      : [v] "=v"(v)
      : [bytes] "m"(*reinterpret_cast<const __m512i*>(from)), [ones] "v"(ones));
  return v;
}

// The first `bytes` bytes of a row, given the rows above, at and below it
// and the block before the centre row's (whose last byte is the first
// byte's left neighbour). The left neighbours come by permutes of the
// centre row's blocks; the right ones by a load one byte on, since the
// loop is bound by its vector steps more than by its loads.
[[gnu::always_inline]] XMAS_PERMUTE_TARGET inline void BlurRow(const Row& up, __m512i before, const Row& centre,
                                                               const Row& down, const std::uint8_t* from,
                                                               std::uint8_t* destination, std::size_t bytes,
                                                               __m512i to_left) {
  const __m512i ones = _mm512_set1_epi8(-1);
#pragma GCC unroll 5
  for (std::size_t j = 0; j < kRowBlocks; ++j) {
    if (64 * j >= bytes) return;
    const std::size_t left = bytes - 64 * j;
    const __m512i not_right =
        left >= 64 ? FlipLoad(from + 64 * j + 1, ones) : Flip(LoadFirst(from + 64 * j + 1, left), ones);
    const __m512i block = BlurBlock(up.blocks[j], down.blocks[j],
                                    Left(j == 0 ? before : centre.blocks[j - 1], centre.blocks[j], to_left), not_right);
    if (left >= 64) _mm512_storeu_si512(destination + 64 * j, block);
    else _mm512_mask_storeu_epi8(destination + 64 * j, FirstBytes(left), block);
  }
}

// A span shorter than a row, whose rows may lie anywhere; also the last
// part of a longer span, its rows reloaded.
[[gnu::noinline]] XMAS_PERMUTE_TARGET void BlurShortSpan(const std::uint8_t* up, const std::uint8_t* centre,
                                                         const std::uint8_t* down, std::uint8_t* destination,
                                                         std::size_t n, __m512i to_left) {
  const __m512i before = _mm512_set1_epi8(static_cast<char>(centre[-1]));
  BlurRow(LoadRow(up, n), before, LoadRow(centre, n), LoadRow(down, n), centre, destination, n, to_left);
}

// The whole row `r` bytes into the span, from the rows above and at it
// and the row below (loaded here from centre + r + 320).
[[gnu::always_inline]] XMAS_PERMUTE_TARGET inline void BlurWholeRow(const Row& up, const Row& centre, Row& down,
                                                                    const std::uint8_t* centre_row,
                                                                    std::uint8_t* destination, std::size_t r,
                                                                    __m512i to_left) {
  down = LoadRow(centre_row + r + kRow, kRow);
  BlurRow(up, up.blocks[kRowBlocks - 1], centre, down, centre_row + r, destination + r, kRow, to_left);
}

// Row by row with three rows in registers, so that each byte is loaded
// once as part of a row: the row below becomes the centre and then the row
// above. Past the first row, the rows are the centre's own, 320 bytes
// apart. The loop takes three rows a turn, each row in the same registers
// throughout, since register copies cost the loop as much as its steps;
// the rows stay in registers only (no call takes them), and the last part
// of a row goes through the short span's loop.
XMAS_PERMUTE_TARGET void BlurSpanPermute(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                                         std::uint8_t* destination, std::size_t n) {
  const __m512i to_left = _mm512_loadu_si512(kToLeft.data());
  if (n < kRow) {
    BlurShortSpan(up, centre, down, destination, n, to_left);
    return;
  }
  // The first byte's left neighbour, which need not lie before the centre
  // row's first block.
  const __m512i before = _mm512_set1_epi8(static_cast<char>(centre[-1]));
  Row a = LoadRow(up, kRow);
  Row b = LoadRow(centre, kRow);
  Row c = LoadRow(down, kRow);
  BlurRow(a, before, b, c, centre, destination, kRow, to_left);
  const std::size_t whole = n / kRow * kRow;
  std::size_t r = kRow;
  for (; r + 3 * kRow <= whole; r += 3 * kRow) {
    BlurWholeRow(b, c, a, centre, destination, r, to_left);
    BlurWholeRow(c, a, b, centre, destination, r + kRow, to_left);
    BlurWholeRow(a, b, c, centre, destination, r + 2 * kRow, to_left);
  }
  if (r < whole) {
    BlurWholeRow(b, c, a, centre, destination, r, to_left);
    r += kRow;
  }
  if (r < whole) {
    BlurWholeRow(c, a, b, centre, destination, r, to_left);
    r += kRow;
  }
  if (r < n) BlurShortSpan(centre + r - kRow, centre + r, centre + r + kRow, destination + r, n - r, to_left);
}
#endif

struct Loop {
  BlurLoop loop;
  const char* name;
  Span span;
  bool (*runs)();
};

bool Always() { return true; }

// The CPU's features may be asked before main, when benchmarks register.
bool Supports(bool (*feature)()) {
#if defined(__x86_64__)
  __builtin_cpu_init();
#endif
  return feature();
}

// Slowest first: the blur takes the last this CPU runs.
const Loop kLoops[] = {
    {BlurLoop::kPlain, "plain", BlurSpanPlain, Always},
#if defined(__x86_64__)
    {BlurLoop::kAvx2, "avx2", BlurSpanAvx2, [] { return __builtin_cpu_supports("avx2") != 0; }},
    {BlurLoop::kAvx512, "avx512", BlurSpanAvx512, [] { return __builtin_cpu_supports("avx512bw") != 0; }},
    {BlurLoop::kBytePermute, "byte-permute", BlurSpanPermute,
     [] { return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"); }},
#endif
};

const Loop& LoopOf(BlurLoop loop) {
  return *std::find_if(std::begin(kLoops), std::end(kLoops), [loop](const Loop& l) { return l.loop == loop; });
}

Span Fastest() {
  static const Span span = [] {
    Span best = BlurSpanPlain;
    for (const Loop& l : kLoops)
      if (Supports(l.runs)) best = l.span;
    return best;
  }();
  return span;
}

void Blur(Address source, Address destination, int length, Span span) {
  if (source.space == destination.space) {
    // Reading and writing one page in one pass: keep the exact order.
    for (int p = 0; p < length; ++p) BlurOne(source, destination, p);
    return;
  }
  // Cut the run where an offset passes 65535 back to 0: the upper or lower
  // neighbour's, the destination's, and around the two bytes whose row
  // neighbours are not beside them in memory (the centre at 65535, whose
  // right neighbour is at 0, and the centre at 0, whose left neighbour is at
  // 65535; for a page at offset 0, its first byte). Those two go one at a
  // time, every piece between through the vector loop.
  const int centre_last = (65535 - source.offset) & 0xFFFF;
  const int centre_first = (centre_last + 1) & 0xFFFF;
  const std::array<int, 7> cuts = {(65536 - source.offset + kRowBytes) & 0xFFFF,
                                   (65536 - source.offset - kRowBytes) & 0xFFFF,
                                   (65536 - destination.offset) & 0xFFFF,
                                   centre_last,
                                   centre_last + 1,
                                   centre_first,
                                   centre_first + 1};
  for (int a = 0; a < length;) {
    int cut = length;
    for (const int c : cuts)
      if (c > a && c < cut) cut = c;
    if (a == centre_last || a == centre_first) BlurOne(source, destination, a);  // a piece of one byte
    else
      span(&source[a - kRowBytes], &source[a], &source[a + kRowBytes], &destination[a],
           static_cast<std::size_t>(cut - a));
    a = cut;
  }
}

}  // namespace

void BlurPage(Address source, Address destination) { Blur(source, destination, kPageBytes, Fastest()); }

void BlurRows(Address source, Address destination, std::uint16_t n) { Blur(source, destination, 2 * n, Fastest()); }

std::vector<BlurLoop> BlurLoopsThisCpuRuns() {
  std::vector<BlurLoop> loops;
  for (const Loop& l : kLoops)
    if (Supports(l.runs)) loops.push_back(l.loop);
  return loops;
}

const char* BlurLoopName(BlurLoop loop) { return LoopOf(loop).name; }

void BlurRowsWith(BlurLoop loop, Address source, Address destination, std::uint16_t n) {
  Blur(source, destination, 2 * n, LoopOf(loop).span);
}

void BlurSpanWith(BlurLoop loop, const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                  std::uint8_t* destination, std::size_t n) {
  LoopOf(loop).span(up, centre, down, destination, n);
}
