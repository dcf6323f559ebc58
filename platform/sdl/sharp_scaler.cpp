// SPDX-License-Identifier: MIT
// Sharp scaling on the CPU: taps, changed columns, rows widened and mixed.
#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/target_clones.h"

namespace pc {
namespace {

// Byte by byte in 16 bits, which is the vector units' best case, twice as
// wide where the processor has AVX2; alpha stays 255 because the weights add
// up to 256.
XMAS_TARGET_CLONES("avx2", "default")
void MixBytes(const Uint8* a, const Uint8* b, Uint8* out, int bytes, Uint16 weight) {
  const auto keep = static_cast<Uint16>(256 - weight);
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<Uint8>(static_cast<Uint16>(a[i] * keep + b[i] * weight) >> 8);
}

#if defined(__x86_64__)
// 32 bytes in 16 bits each, each with its own weight of 256 from y.
__attribute__((target("avx512f,avx512bw"))) inline __m512i MixWords(__m512i x, __m512i y, __m512i weight) {
  const __m512i keep = _mm512_sub_epi16(_mm512_set1_epi16(256), weight);
  return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(x, keep), _mm512_mullo_epi16(y, weight)), 8);
}

// MixBytes 64 bytes a step: unpacked to 16 bits and packed back within each
// 128-bit lane, which keeps them in order; the last step masked.
__attribute__((target("avx512bw,avx512vl"))) void MixBytesAvx512(const Uint8* a, const Uint8* b, Uint8* out, int bytes,
                                                                 Uint16 weight) {
  const __m512i w = _mm512_set1_epi16(static_cast<short>(weight)), zero = _mm512_setzero_si512();
  for (int i = 0; i < bytes; i += 64) {
    const __mmask64 inside = bytes - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (bytes - i)) - 1;
    const __m512i x = _mm512_maskz_loadu_epi8(inside, a + i), y = _mm512_maskz_loadu_epi8(inside, b + i);
    const __m512i low = MixWords(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(y, zero), w);
    const __m512i high = MixWords(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(y, zero), w);
    _mm512_mask_storeu_epi8(out + i, inside, _mm512_packus_epi16(low, high));
  }
}
const bool kHasAvx512Bw = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
constexpr bool kHasAvx512Bw = false;
#endif

void MixRows(const Uint32* a, const Uint32* b, Uint32* out, int width, Uint32 weight) {
  const auto* pa = reinterpret_cast<const Uint8*>(a);
  const auto* pb = reinterpret_cast<const Uint8*>(b);
  auto* po = reinterpret_cast<Uint8*>(out);
#if defined(__x86_64__)
  if (kHasAvx512Bw) return MixBytesAvx512(pa, pb, po, 4 * width, static_cast<Uint16>(weight));
#endif
  MixBytes(pa, pb, po, 4 * width, static_cast<Uint16>(weight));
}

#if defined(__x86_64__)
// Eight output pixels a store, picked out of eight source pixels loaded at
// once; near the row's end only the pixels inside it are loaded.
__attribute__((target("avx2"))) void WidenBlocksAvx2(const Uint32* row, int width, const std::int32_t* offsets,
                                                     const int* sources, int blocks, Uint32* out) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int b = 0; b < blocks; ++b) {
    const Uint32* from = row + sources[b];
    const __m256i pixels =
        sources[b] + 8 <= width
            ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from))
            : _mm256_maskload_epi32(reinterpret_cast<const int*>(from),
                                    _mm256_cmpgt_epi32(_mm256_set1_epi32(width - sources[b]), lanes));
    const __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + 8 * b));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_permutevar8x32_epi32(pixels, pick));
  }
}

// The same sixteen at a time: half the stores of eight, and where the
// window's rows are aligned each a whole cache line, written past the cache.
// The X server reads the window's pixels next, from another core; a store
// that goes through the cache first takes each line back from it. The fence
// that makes such stores seen is Draw's, once a picture: one a row held each
// row until the last one had reached memory, and took as long again as the
// stores themselves.
__attribute__((target("avx512f"))) void WidenBlocksAvx512(const Uint32* row, int width, const std::int32_t* offsets,
                                                          const int* sources, int blocks, Uint32* out) {
  const bool aligned = reinterpret_cast<std::uintptr_t>(out) % 64 == 0;
  for (int b = 0; b < blocks; ++b) {
    const Uint32* from = row + sources[b];
    const int inside = width - sources[b];
    const __m512i pixels = inside >= 16 ? _mm512_loadu_si512(from)
                                        : _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << inside) - 1), from);
    const __m512i pick = _mm512_loadu_si512(offsets + 16 * b);
    const __m512i widened = _mm512_maskz_permutexvar_epi32(0xFFFF, pick, pixels);
    if (aligned) _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 16 * b), widened);
    else _mm512_storeu_si512(out + 16 * b, widened);
  }
}

// Sixteen output pixels a step, each the mix of its two source pixels with
// its own weight: both picked out of the 32 source pixels from the block's
// first, then mixed byte by byte in 16 bits, as MixBytes does with one
// weight. Unpacking to 16 bits and packing back keep to 128-bit lanes, so
// `weights` holds each byte's weight in the unpacked order: a block's low
// bytes of each lane (pixels 0, 1, 4, 5, ...), then its high ones.
__attribute__((target("avx512f,avx512bw"))) void MixColumnBlocksAvx512(const Uint32* row, int width,
                                                                       const std::int32_t* offsets, const int* sources,
                                                                       const Uint16* weights, int blocks, Uint32* out) {
  const __m512i zero = _mm512_setzero_si512();
  auto inside = [](int pixels) {
    return pixels >= 16 ? __mmask16{0xFFFF} : pixels <= 0 ? __mmask16{0} : static_cast<__mmask16>((1u << pixels) - 1);
  };
  for (int b = 0; b < blocks; ++b) {
    const Uint32* from = row + sources[b];
    const int left = width - sources[b];
    const __m512i low = _mm512_maskz_loadu_epi32(inside(left), from);
    const __m512i high = _mm512_maskz_loadu_epi32(inside(left - 16), from + 16);
    const __m512i a = _mm512_permutex2var_epi32(low, _mm512_loadu_si512(offsets + 32 * b), high);
    const __m512i c = _mm512_permutex2var_epi32(low, _mm512_loadu_si512(offsets + 32 * b + 16), high);
    const __m512i lows =
        MixWords(_mm512_unpacklo_epi8(a, zero), _mm512_unpacklo_epi8(c, zero), _mm512_loadu_si512(weights + 64 * b));
    const __m512i highs = MixWords(_mm512_unpackhi_epi8(a, zero), _mm512_unpackhi_epi8(c, zero),
                                   _mm512_loadu_si512(weights + 64 * b + 32));
    _mm512_storeu_si512(out + 16 * b, _mm512_packus_epi16(lows, highs));
  }
}

// Sixteen pixels a step, the palette held in sixteen registers: each pair of
// them looks up the indices' low five bits, and the next three bits pick
// among the eight answers. Gathers are slower, many times so on some
// processors.
__attribute__((target("avx512f"))) void RecolourAvx512(const std::uint8_t* indices, const std::uint8_t* shown,
                                                       const Uint32* palette, Uint32* pixels, int steps,
                                                       std::uint16_t* masks) {
  // Unrolled by hand so that the table and the tree stay in registers;
  // as loops over arrays they went through the stack at every step.
  __m512i table[16];
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) table[k] = _mm512_loadu_si512(palette + 16 * k);
  for (int s = 0; s < steps; ++s) {
    if (shown && std::memcmp(indices + 16 * s, shown + 16 * s, 16) == 0) continue;
    const __m512i index =
        _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + 16 * s)));
    __m512i low[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) low[k] = _mm512_permutex2var_epi32(table[2 * k], index, table[2 * k + 1]);
#pragma GCC unroll 3
    for (int bit = 32, n = 8; bit <= 128; bit *= 2, n /= 2) {
      const __mmask16 high = _mm512_test_epi32_mask(index, _mm512_set1_epi32(bit));
#pragma GCC unroll 4
      for (int k = 0; k < n / 2; ++k) low[k] = _mm512_mask_mov_epi32(low[2 * k], high, low[2 * k + 1]);
    }
    Uint32* at = pixels + 16 * s;
    masks[s] = _mm512_cmpneq_epi32_mask(low[0], _mm512_loadu_si512(at));
    _mm512_storeu_si512(at, low[0]);
  }
}

// Sixty-four pixels a step with byte permutes, the steps of sixteen whose
// indices are all as `shown` (where given) passed over: the palette as four
// planes of 256 bytes, one a channel, each in four registers, looked up
// sixty-four indices at once. The indices' groups of four are first put in
// the order that the interleaving of the planes back into pixels undoes.
XMAS_BYTE_PERMUTES void RecolourBytePermutes(const std::uint8_t* indices, const std::uint8_t* shown,
                                             const Uint32* palette, Uint32* pixels, int steps, std::uint16_t* masks) {
  __m512i table[16];
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) table[k] = _mm512_loadu_si512(palette + 16 * k);
  // Plane c, entries 64 j to 64 j + 63: byte c of each of them, from the
  // 256 bytes of table 4 j to 4 j + 3.
  const __m512i first_bytes =
      _mm512_set_epi8(124, 120, 116, 112, 108, 104, 100, 96, 92, 88, 84, 80, 76, 72, 68, 64, 60, 56, 52, 48, 44, 40, 36,
                      32, 28, 24, 20, 16, 12, 8, 4, 0, 124, 120, 116, 112, 108, 104, 100, 96, 92, 88, 84, 80, 76, 72,
                      68, 64, 60, 56, 52, 48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0);
  __m512i plane[4][4];
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    const __m512i pick = _mm512_add_epi8(first_bytes, _mm512_set1_epi8(static_cast<char>(c)));
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
      plane[c][j] =
          _mm512_mask_blend_epi8(0xFFFFFFFF00000000ull, _mm512_permutex2var_epi8(table[4 * j], pick, table[4 * j + 1]),
                                 _mm512_permutex2var_epi8(table[4 * j + 2], pick, table[4 * j + 3]));
  }
  // Group 4 l + k of the indices to group 4 k + l.
  const __m512i transpose = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  for (int s = 0; s < steps; ++s) {
    const __m512i given = _mm512_loadu_si512(indices + 64 * s);
    // Bit i set when index i is not as shown; all when nothing was.
    const __mmask64 moved = shown ? _mm512_cmpneq_epi8_mask(given, _mm512_loadu_si512(shown + 64 * s)) : ~__mmask64{0};
    if (!moved) continue;
    const __m512i index = _mm512_maskz_permutexvar_epi32(0xFFFF, transpose, given);
    const __mmask64 high = _mm512_movepi8_mask(index);
    __m512i channel[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c)
      channel[c] = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(plane[c][0], index, plane[c][1]),
                                          _mm512_permutex2var_epi8(plane[c][2], index, plane[c][3]));
    const __m512i low_bg = _mm512_unpacklo_epi8(channel[0], channel[1]);
    const __m512i high_bg = _mm512_unpackhi_epi8(channel[0], channel[1]);
    const __m512i low_ra = _mm512_unpacklo_epi8(channel[2], channel[3]);
    const __m512i high_ra = _mm512_unpackhi_epi8(channel[2], channel[3]);
    const __m512i looked_up[4] = {_mm512_unpacklo_epi16(low_bg, low_ra), _mm512_unpackhi_epi16(low_bg, low_ra),
                                  _mm512_unpacklo_epi16(high_bg, high_ra), _mm512_unpackhi_epi16(high_bg, high_ra)};
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      if (!(moved >> 16 * k & 0xFFFF)) continue;  // its sixteen indices are as shown
      Uint32* at = pixels + 64 * s + 16 * k;
      masks[4 * s + k] = _mm512_cmpneq_epi32_mask(looked_up[k], _mm512_loadu_si512(at));
      _mm512_storeu_si512(at, looked_up[k]);
    }
  }
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
const bool kHasAvx512 = __builtin_cpu_supports("avx512f");
const bool kHasBytePermutes = HasBytePermutes();
#else
constexpr bool kHasAvx2 = false;
constexpr bool kHasAvx512 = false;
constexpr bool kHasBytePermutes = false;
#endif

}  // namespace

std::vector<SharpTap> SharpTaps(int out_size, int sharp_size, int factor) {
  std::vector<SharpTap> taps(static_cast<std::size_t>(out_size));
  for (int x = 0; x < out_size; ++x) {
    const double u = std::clamp((x + 0.5) * sharp_size / out_size - 0.5, 0.0, sharp_size - 1.0);
    const int i0 = static_cast<int>(u);
    const int first = i0 / factor, second = std::min(i0 + 1, sharp_size - 1) / factor;
    taps[static_cast<std::size_t>(x)] = {first, second,
                                         first == second ? 0u : static_cast<Uint32>(std::lround((u - i0) * 256))};
  }
  return taps;
}

RowChanges RowChanges::All(int width) {
  RowChanges all;
  all.Add({0, width - 1});
  return all;
}

void RowChanges::Add(ColumnSpan span) {
  ColumnSpan* last = count ? &spans[static_cast<std::size_t>(count - 1)] : nullptr;
  if (last && (span.first - last->last <= kGap || count == kMaxSpans)) last->last = std::max(last->last, span.last);
  else spans[static_cast<std::size_t>(count++)] = span;
}

RowChanges Union(const RowChanges& a, const RowChanges& b) {
  RowChanges both;
  const ColumnSpan *x = a.begin(), *y = b.begin();
  while (x != a.end() || y != b.end()) both.Add(y == b.end() || (x != a.end() && x->first <= y->first) ? *x++ : *y++);
  return both;
}

RowChanges RecolourRow(const std::uint8_t* indices, const std::uint8_t* shown, const std::array<Uint32, 256>& palette,
                       Uint32* pixels, int width, int lanes) {
  RowChanges changed;
  // Bit i of step s set when pixel 16 s + i changed.
  std::array<std::uint16_t, 40> masks{};
  const int steps = std::min(width / 16, static_cast<int>(masks.size()));
  int x = 0;
#if defined(__x86_64__)
  // Byte permutes look up a step four times as wide for little more work.
  if (lanes == 16 && kHasBytePermutes) {
    RecolourBytePermutes(indices, shown, palette.data(), pixels, steps / 4, masks.data());
    x = 64 * (steps / 4);
  }
  if (lanes == 16 && kHasAvx512) {
    RecolourAvx512(indices + x, shown ? shown + x : nullptr, palette.data(), pixels + x, steps - x / 16,
                   masks.data() + x / 16);
    x = 16 * steps;
  }
#endif
  for (; x < 16 * steps; ++x) {
    if (shown && indices[x] == shown[x]) continue;
    const Uint32 pixel = palette[indices[x]];
    if (pixel != pixels[x]) masks[static_cast<std::size_t>(x / 16)] |= static_cast<std::uint16_t>(1u << (x % 16));
    pixels[x] = pixel;
  }
  for (int s = 0; s < steps; ++s)
    if (const unsigned m = masks[static_cast<std::size_t>(s)])
      changed.Add({16 * s + __builtin_ctz(m), 16 * s + 31 - __builtin_clz(m)});
  for (; x < width; ++x) {
    const Uint32 pixel = palette[indices[x]];
    if (pixel != pixels[x]) changed.Add({x, x});
    pixels[x] = pixel;
  }
  return changed;
}

// Two channels at once in each half of 32 bits: a channel's mix is at most
// 255 * 256, so it never reaches the channel above.
Uint32 Blend(Uint32 a, Uint32 b, Uint32 weight) {
  const Uint32 keep = 256 - weight;
  const Uint32 even = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
  const Uint32 odd = ((a >> 8 & 0xFF00FFu) * keep + (b >> 8 & 0xFF00FFu) * weight) & 0xFF00FF00u;
  return even | odd;
}

const std::vector<int>& WideningLanes() {
  static const std::vector<int> lanes = [] {
    std::vector<int> widths;
    if (kHasAvx512) widths.push_back(16);
    if (kHasAvx2) widths.push_back(8);
    widths.push_back(1);
    return widths;
  }();
  return lanes;
}

SharpScaler::SharpScaler(SDL_Point source, SDL_Point sharp, SDL_Point out, int lanes)
    : source_(source),
      out_(out),
      columns_(SharpTaps(out.x, sharp.x, sharp.x / source.x)),
      rows_(SharpTaps(out.y, sharp.y, sharp.y / source.y)),
      reach_(static_cast<std::size_t>(source.x), ColumnSpan{out.x, -1}),
      mixed_row_(static_cast<std::size_t>(source.x)) {
  for (int x = 0; x < out.x; ++x) {
    const SharpTap& t = columns_[static_cast<std::size_t>(x)];
    for (int s : {t.first, t.second}) {
      ColumnSpan& r = reach_[static_cast<std::size_t>(s)];
      if (s == t.first || t.weight) r = {std::min(r.first, x), std::max(r.last, x)};
    }
    if (t.weight) mixed_columns_.push_back(x);
  }
  lanes_ = lanes;
  for (int b = 0; lanes * b + lanes <= out.x && lanes > 1; ++b) {
    block_sources_.push_back(columns_[static_cast<std::size_t>(lanes * b)].first);
    for (int i = 0; i < lanes; ++i) {
      const int offset = columns_[static_cast<std::size_t>(lanes * b + i)].first - block_sources_.back();
      block_offsets_.push_back(offset);
      if (offset >= lanes) lanes_ = 1;  // shrinking, as the text screen in a small window
    }
  }
  // Where columns mix (the text screen, sizes between whole multiples), the
  // blocks of sixteen mix them too when both pixels lie within 32 of the
  // block's first.
  mix_blocks_ = kHasAvx512Bw && lanes_ == 16 && !mixed_columns_.empty();
  for (int b = 0; mix_blocks_ && 16 * b + 16 <= out.x; ++b) {
    const int from = block_sources_[static_cast<std::size_t>(b)];
    for (const bool second : {false, true})
      for (int i = 0; i < 16; ++i) {
        const SharpTap& t = columns_[static_cast<std::size_t>(16 * b + i)];
        pair_offsets_.push_back((second ? t.second : t.first) - from);
        if (pair_offsets_.back() >= 32) mix_blocks_ = false;
      }
  }
  if (!mix_blocks_) return;
  // Byte k of each 128-bit lane L of the low half, then of the high half.
  for (int b = 0; 16 * b + 16 <= out.x; ++b)
    for (const int half : {0, 8})
      for (int lane = 0; lane < 4; ++lane)
        for (int k = 0; k < 8; ++k)
          column_weights_.push_back(
              static_cast<Uint16>(columns_[static_cast<std::size_t>(16 * b + 4 * lane + (half + k) / 4)].weight));
  upper_row_.resize(static_cast<std::size_t>(out.x));
  lower_row_.resize(static_cast<std::size_t>(out.x));
}

ColumnSpan SharpScaler::OutputColumns(ColumnSpan source) const {
  return {reach_[static_cast<std::size_t>(source.first)].first, reach_[static_cast<std::size_t>(source.last)].last};
}

// Whole blocks are widened even where a span starts or ends inside one: the
// columns taken in show source pixels that did not change, so they are drawn
// again as they were, and are not counted as changed.
ColumnSpan SharpScaler::WholeBlocks(ColumnSpan columns) const {
  const int blocks_end = out_.x / lanes_ * lanes_;
  const int first = columns.first < blocks_end ? columns.first / lanes_ * lanes_ : columns.first;
  const int last = columns.last < blocks_end ? columns.last / lanes_ * lanes_ + lanes_ - 1 : columns.last;
  return {first, last};
}

const std::vector<SDL_Rect>& SharpScaler::Draw(const Uint32* source, const std::vector<RowChanges>& changed,
                                               Uint32* out, int pitch) {
  bands_.clear();
  RowChanges both;
  for (int y = 0; y < out_.y; ++y) {
    const SharpTap& t = rows_[static_cast<std::size_t>(y)];
    const RowChanges* spans = &changed[static_cast<std::size_t>(t.first)];
    if (t.weight) {
      const RowChanges& lower = changed[static_cast<std::size_t>(t.second)];
      if (spans->empty()) spans = &lower;
      else if (!lower.empty()) spans = &(both = Union(*spans, lower));
    }
    if (spans->empty()) continue;
    auto* row = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(out) + static_cast<std::ptrdiff_t>(y) * pitch);
    ColumnSpan drawn{out_.x, -1};
    for (const ColumnSpan& span : *spans) {
      const ColumnSpan columns = OutputColumns(span);
      DrawRow(source + static_cast<std::ptrdiff_t>(t.first) * source_.x,
              source + static_cast<std::ptrdiff_t>(t.second) * source_.x, t.weight, WholeBlocks(columns), row);
      drawn = {std::min(drawn.first, columns.first), std::max(drawn.last, columns.last)};
    }
    SDL_Rect* last = bands_.empty() ? nullptr : &bands_.back();
    if (last && last->y + last->h == y) {
      const int right = std::max(last->x + last->w, drawn.last + 1);
      last->x = std::min(last->x, drawn.first);
      last->w = right - last->x;
      ++last->h;
    } else {
      bands_.push_back({drawn.first, y, drawn.last - drawn.first + 1, 1});
    }
  }
#if defined(__x86_64__)
  // The widening's stores past the cache, seen before the picture is put.
  if (lanes_ == 16) _mm_sfence();
#endif
  return bands_;
}

// Where no two columns mix, mixing the two rows first and then widening is
// the same as widening both and then mixing, at a quarter of the mixes for
// four times enlarged; the columns that do mix are mixed in the full order.
void SharpScaler::DrawRow(const Uint32* first, const Uint32* second, Uint32 row_weight, ColumnSpan columns,
                          Uint32* out) {
  if (mix_blocks_) {
    // Each row mixed along itself, then the two rows with each other.
    if (!row_weight) return MixColumns(first, columns, out);
    MixColumns(first, columns, upper_row_.data());
    MixColumns(second, columns, lower_row_.data());
    MixRows(upper_row_.data() + columns.first, lower_row_.data() + columns.first, out + columns.first,
            columns.last - columns.first + 1, row_weight);
    return;
  }
  const Uint32* row = first;
  if (row_weight) {
    const SharpTap& end = columns_[static_cast<std::size_t>(columns.last)];
    const int from = columns_[static_cast<std::size_t>(columns.first)].first;
    const int to = end.weight ? end.second : end.first;
    MixRows(first + from, second + from, mixed_row_.data() + from, to - from + 1, row_weight);
    row = mixed_row_.data();
  }
  Widen(row, columns, out);
  for (auto x = std::lower_bound(mixed_columns_.begin(), mixed_columns_.end(), columns.first);
       x != mixed_columns_.end() && *x <= columns.last; ++x) {
    const SharpTap& t = columns_[static_cast<std::size_t>(*x)];
    const Uint32 upper = Blend(first[t.first], first[t.second], t.weight);
    out[*x] = Blend(upper, Blend(second[t.first], second[t.second], t.weight), row_weight);
  }
}

// Each output column's pixel mixed from its two source pixels.
void SharpScaler::MixColumns(const Uint32* row, ColumnSpan columns, Uint32* out) const {
  auto mixed = [&](int x) {
    const SharpTap& t = columns_[static_cast<std::size_t>(x)];
    out[x] = Blend(row[t.first], row[t.second], t.weight);
  };
  int x = columns.first;
#if defined(__x86_64__)
  const int first_block = (columns.first + 15) / 16, end_block = (columns.last + 1) / 16;
  if (first_block < end_block) {
    for (; x < 16 * first_block; ++x) mixed(x);
    MixColumnBlocksAvx512(row, source_.x, &pair_offsets_[static_cast<std::size_t>(32 * first_block)],
                          &block_sources_[static_cast<std::size_t>(first_block)],
                          &column_weights_[static_cast<std::size_t>(64 * first_block)], end_block - first_block,
                          out + x);
    x = 16 * end_block;
  }
#endif
  for (; x <= columns.last; ++x) mixed(x);
}

// Each output column's unmixed source pixel.
void SharpScaler::Widen(const Uint32* row, ColumnSpan columns, Uint32* out) const {
  int x = columns.first;
  const int first_block = (columns.first + lanes_ - 1) / lanes_, end_block = (columns.last + 1) / lanes_;
  if (lanes_ > 1 && first_block < end_block) {
    for (; x < lanes_ * first_block; ++x) out[x] = row[columns_[static_cast<std::size_t>(x)].first];
#if defined(__x86_64__)
    const std::int32_t* offsets = &block_offsets_[static_cast<std::size_t>(lanes_ * first_block)];
    const int* sources = &block_sources_[static_cast<std::size_t>(first_block)];
    if (lanes_ == 16) WidenBlocksAvx512(row, source_.x, offsets, sources, end_block - first_block, out + x);
    else WidenBlocksAvx2(row, source_.x, offsets, sources, end_block - first_block, out + x);
#endif
    x = lanes_ * end_block;
  }
  for (; x <= columns.last; ++x) out[x] = row[columns_[static_cast<std::size_t>(x)].first];
}

}  // namespace pc
