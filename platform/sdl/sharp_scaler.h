// SPDX-License-Identifier: MIT
#pragma once
// The window's scaling, done on the CPU: nearest neighbour to whole
// multiples keeps the pixels sharp, then a smooth step to the picture's size,
// less than one multiple, so that edges neither blur nor shimmer. Only what
// changed since the last picture is drawn again.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// One output pixel of the sharp scaling along an axis: the two source pixels
// it lies between and the second one's weight, 0 to 256 (0 inside a pixel).
struct SharpTap {
  int first = 0;
  int second = 0;
  Uint32 weight = 0;
};
std::vector<SharpTap> SharpTaps(int out_size, int sharp_size, int factor);

// Columns first to last of a row; empty when last < first.
struct ColumnSpan {
  int first = 0;
  int last = -1;
  bool empty() const { return last < first; }
};

// The changed columns of one row, as a few spans from left to right. An
// unchanged stretch shorter than kGap columns is taken in with its
// neighbours: drawing it again costs less than another span would.
struct RowChanges {
  static constexpr int kGap = 16;
  static constexpr int kMaxSpans = 8;
  std::array<ColumnSpan, kMaxSpans> spans{};
  int count = 0;

  static RowChanges All(int width);
  bool empty() const { return count == 0; }
  const ColumnSpan* begin() const { return spans.data(); }
  const ColumnSpan* end() const { return spans.data() + count; }
  // Takes in columns that lie right of or over the last span's start.
  void Add(ColumnSpan span);
};
// The columns of either.
RowChanges Union(const RowChanges& a, const RowChanges& b);
// The numbers of output pixels this processor widens at once, widest first:
// 16 with AVX-512, 8 with AVX2, and always 1, one by one.
const std::vector<int>& WideningLanes();

// Puts each of `width` palette indices' pixel into `pixels`, and gives the
// columns whose pixel it changed: only what shows another colour is drawn
// again, after a change of the indices or of the palette. `shown` holds the
// indices `pixels` were looked up from with the same palette, and the steps of
// sixteen whose indices are all as they were there may be passed over; null
// after a change of the palette. Sixteen pixels at once where `lanes` is 16
// (sixty-four where the processor permutes bytes), otherwise one by one.
RowChanges RecolourRow(const std::uint8_t* indices, const std::uint8_t* shown, const std::array<Uint32, 256>& palette,
                       Uint32* pixels, int width, int lanes = WideningLanes().front());

// Mixes two 0xAARRGGBB pixels, `weight` of 256 from b.
Uint32 Blend(Uint32 a, Uint32 b, Uint32 weight);

// Both steps at once for one size of source and picture. An output pixel is
// its row's two source rows, each first mixed along the row, then mixed with
// each other: the same as scaling the whole picture sharp and then smooth.
class SharpScaler {
 public:
  // A source of `source` pixels, scaled by whole numbers to `sharp`, shown
  // in a picture of `out` pixels, widened `lanes` pixels at once (one of
  // WideningLanes(); the widest when not given).
  SharpScaler(SDL_Point source, SDL_Point sharp, SDL_Point out, int lanes = WideningLanes().front());

  // Draws into `out` (rows `pitch` bytes apart) the output rows that show a
  // changed source row, in the output columns that its changed columns
  // reach. `source` holds the source's rows one after another; `changed`
  // gives each source row's changed columns. Returns the bands that changed:
  // output rows one under another, as wide as all of theirs; valid until the
  // next call.
  const std::vector<SDL_Rect>& Draw(const Uint32* source, const std::vector<RowChanges>& changed, Uint32* out,
                                    int pitch);

 private:
  ColumnSpan OutputColumns(ColumnSpan source) const;
  ColumnSpan WholeBlocks(ColumnSpan columns) const;
  void DrawRow(const Uint32* first, const Uint32* second, Uint32 row_weight, ColumnSpan columns, Uint32* out);
  void Widen(const Uint32* row, ColumnSpan columns, Uint32* out) const;
  void MixColumns(const Uint32* row, ColumnSpan columns, Uint32* out) const;

  SDL_Point source_, out_;
  std::vector<SharpTap> columns_;   // per output column
  std::vector<SharpTap> rows_;      // per output row
  std::vector<ColumnSpan> reach_;   // the output columns each source column reaches
  std::vector<int> mixed_columns_;  // the output columns that mix two source pixels, in order
  // Per block of `lanes_` output columns (the vector unit's width), the first
  // of the source pixels they take unmixed and each column's pixel counted
  // from it: in an enlargement a block shows at most as many neighbouring
  // pixels as it has columns. 1 when pixels are widened one by one.
  int lanes_ = 1;
  std::vector<int> block_sources_;
  std::vector<std::int32_t> block_offsets_;
  std::vector<Uint32> mixed_row_;  // two source rows mixed
  // Where columns mix, blocks of sixteen mix them at once: per block its
  // columns' first and then second source pixels counted from the block's
  // first, and per output column its weight, once for each of its bytes.
  bool mix_blocks_ = false;
  std::vector<std::int32_t> pair_offsets_;
  std::vector<Uint16> column_weights_;
  std::vector<Uint32> upper_row_, lower_row_;  // each source row mixed along itself
  std::vector<SDL_Rect> bands_;                // what the last Draw changed
};

}  // namespace pc
