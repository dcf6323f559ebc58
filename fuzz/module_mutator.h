// SPDX-License-Identifier: MIT
#pragma once
// Mutations that know a module's layout. Byte-level mutation of a 1.5 MB
// module almost always breaks the loader's first checks, and libFuzzer's
// length control keeps inputs it grows itself a few KB long; so the module
// target starts from the real modules and changes one field at a time: a
// header field, an order, an event of a pattern, a sample header's length,
// loop points or flags. Most results still pass the loader's checks and reach
// the player with full-size files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace fuzz {

// Mutates `size` bytes (room for `max_size`) in place and returns the new
// size. `bytes` mutates a slice of raw bytes in place, for an input that is
// no module and for the sample data: libFuzzer's own mutator when it runs.
using ByteMutator = std::function<std::size_t(std::uint8_t* data, std::size_t size, std::size_t max_size)>;

class ModuleMutator {
 public:
  ModuleMutator(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed, ByteMutator bytes)
      : d_(data), size_(size), max_size_(max_size), rng_(seed), bytes_(std::move(bytes)) {}

  std::size_t Run() {
    if (size_ < kHeaderSize || std::memcmp(d_, "GDM\xFE", 4) != 0) return bytes_(d_, size_, max_size_);
    const int count = 1 + static_cast<int>(Below(3));
    for (int i = 0; i < count; ++i) {
      switch (Below(16)) {
        case 0:
        case 1: HeaderField(); break;
        case 2: Order(); break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: PatternEvent(); break;
        case 8: PatternBytes(); break;
        case 9:
        case 10:
        case 11:
        case 12: SampleHeader(); break;
        case 13: SampleData(); break;
        case 14: Truncate(); break;
        default: Offset(); break;
      }
    }
    return size_;
  }

 private:
  static constexpr std::size_t kHeaderSize = 157, kSampleHeaderSize = 62;
  // Header fields: one byte each, then the block offsets (four bytes).
  static constexpr std::size_t kByteFields[] = {0x71, 0x72, 0x73, 0x74, 0x75, 0x7A, 0x7F, 0x88};
  static constexpr std::size_t kOffsetFields[] = {0x76, 0x7B, 0x80, 0x84, 0x89, 0x8D};

  // From 0 to n - 1; 0 for an empty range (a pattern of no events).
  std::uint32_t Below(std::uint32_t n) { return n ? static_cast<std::uint32_t>(rng_() % n) : 0; }
  std::uint32_t U16(std::size_t at) const { return d_[at] | d_[at + 1] << 8u; }
  std::uint32_t U32(std::size_t at) const {
    return d_[at] | d_[at + 1] << 8u | d_[at + 2] << 16u | static_cast<std::uint32_t>(d_[at + 3]) << 24u;
  }
  void Put16(std::size_t at, std::uint32_t v) {
    d_[at] = static_cast<std::uint8_t>(v);
    d_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void Put32(std::size_t at, std::uint32_t v) {
    Put16(at, v & 0xFFFF);
    Put16(at + 2, v >> 16);
  }

  // A value a reader's checks turn on: the edges of its type, near the old
  // value, near `related` (a length, the file size), or any.
  std::uint8_t ByteValue(std::uint8_t old) {
    static constexpr std::uint8_t kEdges[] = {0, 1, 2, 15, 16, 31, 32, 63, 64, 65, 127, 128, 254, 255};
    switch (Below(4)) {
      case 0: return kEdges[Below(sizeof kEdges)];
      case 1: return static_cast<std::uint8_t>(old + 1);
      case 2: return static_cast<std::uint8_t>(old - 1);
      default: return static_cast<std::uint8_t>(rng_());
    }
  }
  std::uint32_t WordValue(std::uint32_t old, std::uint32_t related) {
    static constexpr std::uint32_t kEdges[] = {0,      1,       2,          0x7FFF,     0x8000,
                                               0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    switch (Below(7)) {
      case 0: return kEdges[Below(sizeof kEdges / sizeof kEdges[0])];
      case 1: return old + 1 + Below(4);
      case 2: return old - 1 - Below(4);
      case 3: return related;
      case 4: return related + 1;
      case 5: return related - 1;
      default: return static_cast<std::uint32_t>(rng_()) % (static_cast<std::uint32_t>(size_) + 2);
    }
  }

  void HeaderField() {
    if (Below(3) == 0) {  // the channel map: a channel on, off or panned
      const std::size_t at = 0x51 + Below(32);
      d_[at] = Below(2) ? 255 : ByteValue(d_[at]);
      return;
    }
    const std::size_t at = kByteFields[Below(std::size(kByteFields))];
    d_[at] = ByteValue(d_[at]);
  }

  void Offset() {
    const std::size_t at = kOffsetFields[Below(std::size(kOffsetFields))];
    Put32(at, WordValue(U32(at), static_cast<std::uint32_t>(size_)));
  }

  void Order() {
    const std::uint32_t at = U32(0x76), orders = d_[0x7A] + 1u;
    if (at >= size_ || orders > size_ - at) return;
    std::uint8_t& order = d_[at + Below(orders)];
    const std::uint32_t patterns = d_[0x7F] + 1u;
    switch (Below(3)) {
      case 0: order = static_cast<std::uint8_t>(Below(patterns + 1)); break;  // one past the last too
      case 1: order = Below(2) ? 0xFE : 0xFF; break;                          // the skip and end markers
      default: order = ByteValue(order); break;
    }
  }

  // The patterns' [begin, end) ranges after their length words, as far as
  // they lie inside the file.
  std::vector<std::pair<std::size_t, std::size_t>> Patterns() const {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    std::size_t at = U32(0x7B);
    for (int p = 0; p <= d_[0x7F] && at + 2 <= size_; ++p) {
      const std::size_t length = U16(at);
      if (length < 2 || length > size_ - at) break;
      found.push_back({at + 2, at + length});
      at += length;
    }
    return found;
  }

  // One event of one pattern: its note, sample, an effect or its parameter,
  // with the event's layout kept so that the rest of the pattern still reads.
  void PatternEvent() {
    const auto patterns = Patterns();
    if (patterns.empty()) return;
    const auto [begin, end] = patterns[Below(static_cast<std::uint32_t>(patterns.size()))];
    struct Field {
      std::size_t at;
      enum { kNote, kSample, kEffect, kParameter } kind;
    };
    std::vector<Field> fields;
    for (std::size_t at = begin; at < end;) {
      const std::uint8_t channel = d_[at++];
      if (channel == 0) continue;
      if (channel & 0x20) {
        if (end - at < 2) break;
        fields.push_back({at, Field::kNote});
        fields.push_back({at + 1, Field::kSample});
        at += 2;
      }
      if (channel & 0x40) {
        std::uint8_t effect = 0;
        do {
          if (end - at < 2) return;
          effect = d_[at];
          fields.push_back({at, Field::kEffect});
          fields.push_back({at + 1, Field::kParameter});
          at += 2;
        } while (effect & 0x20);
      }
    }
    if (fields.empty()) return;
    const Field f = fields[Below(static_cast<std::uint32_t>(fields.size()))];
    std::uint8_t& b = d_[f.at];
    switch (f.kind) {
      case Field::kNote: b = Below(2) ? static_cast<std::uint8_t>(Below(8) << 4 | Below(16)) : ByteValue(b); break;
      case Field::kSample: b = static_cast<std::uint8_t>(Below(2) ? Below(d_[0x88] + 3u) : ByteValue(b)); break;
      // A new command and slot; the "another follows" bit stays.
      case Field::kEffect: b = static_cast<std::uint8_t>((b & 0x20) | Below(4) << 6 | Below(32)); break;
      case Field::kParameter: b = ByteValue(b); break;
    }
  }

  // Raw bytes of a pattern, or its length word: the events' layout itself.
  void PatternBytes() {
    const auto patterns = Patterns();
    if (patterns.empty()) return;
    const auto [begin, end] = patterns[Below(static_cast<std::uint32_t>(patterns.size()))];
    if (Below(4) == 0) {
      Put16(begin - 2, WordValue(U16(begin - 2), static_cast<std::uint32_t>(end - begin)) & 0xFFFF);
      return;
    }
    const std::size_t at = begin + Below(static_cast<std::uint32_t>(end - begin));
    Slice(at, std::min<std::size_t>(end - at, 16));
  }

  void SampleHeader() {
    const std::uint32_t headers = U32(0x80), samples = d_[0x88] + 1u;
    if (headers >= size_ || (size_ - headers) / kSampleHeaderSize == 0) return;
    const std::size_t count = std::min<std::size_t>(samples, (size_ - headers) / kSampleHeaderSize);
    const std::size_t h = headers + kSampleHeaderSize * Below(static_cast<std::uint32_t>(count));
    const std::uint32_t length = U32(h + 45), loop_begin = U32(h + 49), loop_end = U32(h + 53);
    switch (Below(8)) {
      case 0:
      case 1: Put32(h + 45, WordValue(length, Below(2) ? loop_end : length / 2)); break;
      case 2: Put32(h + 49, WordValue(loop_begin, Below(2) ? loop_end : length)); break;
      case 3: Put32(h + 53, WordValue(loop_end, Below(2) ? loop_begin : length)); break;
      case 4:  // the loop reversed
        Put32(h + 49, loop_end);
        Put32(h + 53, loop_begin);
        break;
      case 5: d_[h + 57] ^= static_cast<std::uint8_t>(1u << Below(8)); break;  // loop, 16-bit, volume, pan, ...
      case 6: Put16(h + 58, WordValue(U16(h + 58), 8363) & 0xFFFF); break;     // the C4 rate
      default: d_[h + 60 + Below(2)] = ByteValue(d_[h + 60]); break;           // volume, pan
    }
  }

  void SampleData() {
    const std::uint32_t data = U32(0x84);
    if (data >= size_) return;
    Slice(data + Below(static_cast<std::uint32_t>(size_ - data)), 64);
  }

  // The file cut short: inside a block, or just before one starts.
  void Truncate() {
    const std::size_t cut =
        Below(2) ? U32(kOffsetFields[Below(4)]) : kHeaderSize + Below(static_cast<std::uint32_t>(size_));
    if (cut > kHeaderSize && cut < size_) size_ = cut;
  }

  // Up to `length` bytes from `at` through the byte mutator, same size.
  void Slice(std::size_t at, std::size_t length) {
    length = std::min(length, size_ - at);
    if (length == 0) return;
    std::vector<std::uint8_t> slice(d_ + at, d_ + at + length);
    const std::size_t n = bytes_(slice.data(), slice.size(), slice.size());
    std::copy_n(slice.begin(), std::min(n, length), d_ + at);
  }

  std::uint8_t* d_;
  std::size_t size_, max_size_;
  std::minstd_rand rng_;
  ByteMutator bytes_;
};

}  // namespace fuzz
