// SPDX-License-Identifier: MIT
// The GDM structure check: header, samples, packed patterns, text blocks.
#include "platform/sound_engine/gdm_check.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Walks a GDM file held in memory and gives a load code for the first thing found wrong. CheckGdm
// establishes that the whole header is there, then follows its offsets to the orders, samples,
// patterns and text blocks. Reader fetches bytes without bounds checks, so each range has to be
// proved inside the file before it is read. The order of the checks decides which code a file with
// several faults gets.
constexpr std::array<std::uint8_t, 4> kMagic1 = {'G', 'D', 'M', 0xFE};
constexpr std::array<std::uint8_t, 4> kMagic2 = {'G', 'M', 'F', 'S'};
constexpr std::array<std::uint8_t, 3> kEndOfText = {0x0D, 0x0A, 0x1A};
constexpr std::uint8_t kCompressedFlag = 0x10;

// Where the header keeps what the check reads. Counts are stored less one.
namespace field {
constexpr std::size_t kEndOfText = 0x44, kMagic2 = 0x47, kMajorVersion = 0x4B, kMinorVersion = 0x4C;
constexpr std::size_t kOrderOffset = 0x76, kLastOrder = 0x7A;
constexpr std::size_t kPatternOffset = 0x7B, kLastPattern = 0x7F;
constexpr std::size_t kSampleHeaderOffset = 0x80, kSampleDataOffset = 0x84, kLastSample = 0x88;
constexpr std::size_t kMessageOffset = 0x89, kMessageLength = 0x8D;          // u32 length
constexpr std::size_t kScrollyOffset = 0x91, kScrollyLength = 0x95;          // u16 length
constexpr std::size_t kTextGraphicOffset = 0x97, kTextGraphicLength = 0x9B;  // u16 length
}  // namespace field

// A sample header, one per sample, one after another.
namespace sample {
constexpr std::size_t kHeaderSize = 62;
constexpr std::size_t kLength = 45, kFlags = 57;
}  // namespace sample

// A little-endian view of the file's bytes, which it does not own. U8, U16, U32 and Equals need
// their range checked beforehand, by Inside or by the header size test.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> file) : f_(file) {}

  std::uint32_t U16(std::size_t at) const { return f_[at] | f_[at + 1] << 8u; }
  std::uint32_t U32(std::size_t at) const {
    return f_[at] | f_[at + 1] << 8u | f_[at + 2] << 16u | static_cast<std::uint32_t>(f_[at + 3]) << 24u;
  }
  std::uint8_t U8(std::size_t at) const { return f_[at]; }
  // Whether `length` bytes from `offset` lie inside the file; 64-bit sums
  // cannot overflow with 32-bit fields.
  bool Inside(std::uint64_t offset, std::uint64_t length) const {
    // The offset is compared first, so the subtraction cannot wrap. An empty range right at the
    // end of the file counts as inside.
    return offset <= f_.size() && length <= f_.size() - offset;
  }
  template <std::size_t N>
  bool Equals(std::size_t at, const std::array<std::uint8_t, N>& bytes) const {
    return std::equal(bytes.begin(), bytes.end(), f_.begin() + static_cast<std::ptrdiff_t>(at));
  }

 private:
  std::span<const std::uint8_t> f_;
};

// Channel events of one pattern: each must end inside the pattern.
bool PatternParses(const Reader& r, std::size_t at, std::size_t end) {
  // Here at never passes end, so end - at cannot wrap below. As an example, 63 31 01 21 05 02 00
  // is one event: 63 has both flag bits, 31 01 are skipped, 21 05 announces another pair through
  // bit 0x20, and 02 00 ends it.
  while (at < end) {
    const std::uint8_t channel = r.U8(at++);
    if (channel == 0) continue;  // end of row
    if (channel & 0x20) {
      if (end - at < 2) return false;
      at += 2;
    }
    if (channel & 0x40) {
      std::uint8_t effect = 0;
      do {
        if (end - at < 2) return false;
        effect = r.U8(at);
        at += 2;
      } while (effect & 0x20);
    }
  }
  return true;
}

bool PatternsInside(const Reader& r, std::uint64_t at, int count) {
  for (int i = 0; i < count; ++i) {
    if (!r.Inside(at, 2)) return false;
    const std::uint32_t length = r.U16(static_cast<std::size_t>(at));
    // The length counts its own two bytes, so anything below 2 is impossible. A pattern at 1000
    // with length 10 has its events in 1002 to 1009, and the next pattern starts at 1010.
    if (length < 2 || !r.Inside(at, length)) return false;
    if (!PatternParses(r, static_cast<std::size_t>(at) + 2, static_cast<std::size_t>(at + length))) return false;
    at += length;
  }
  return true;
}

LoadCode CheckSamples(const Reader& r, std::uint64_t headers, std::uint64_t data, int count) {
  // The whole header table is proved inside first, which lets the loop read every field unchecked.
  if (!r.Inside(headers, sample::kHeaderSize * static_cast<std::uint64_t>(count))) return kCorrupt;
  std::uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const auto h = static_cast<std::size_t>(headers + sample::kHeaderSize * static_cast<std::uint64_t>(i));
    // Returning at once means a compressed sample is reported even when the sample data is also
    // cut short.
    if (r.U8(h + sample::kFlags) & kCompressedFlag) return kCompressedSample;
    total += r.U32(h + sample::kLength);
  }
  // The samples are taken to lie end to end from data, so one test of their summed length covers
  // them. At most 256 lengths of 32 bits fit easily in the 64-bit total.
  return r.Inside(data, total) ? kLoaded : kCorrupt;
}

// An optional block: a zero length needs no offset.
bool OptionalBlockInside(const Reader& r, std::size_t offset_field, std::uint32_t length) {
  return length == 0 || r.Inside(r.U32(offset_field), length);
}

}  // namespace

LoadCode CheckGdm(std::span<const std::uint8_t> file) {
  const Reader r(file);
  if (file.size() < kMagic1.size() || !r.Equals(0, kMagic1)) return kNotGdm;
  // A file with the right first mark but only 4 to 156 bytes is corrupt, not kNotGdm. Past this
  // line every header field can be read: the last one, the u16 at 0x9B, ends exactly at byte 157.
  if (file.size() < kGdmHeaderSize) return kCorrupt;
  if (!r.Equals(field::kMagic2, kMagic2) || r.U8(field::kMajorVersion) != 1 || r.U8(field::kMinorVersion) != 0)
    return kBadFormatId;
  if (!r.Equals(field::kEndOfText, kEndOfText)) return kCorrupt;

  // Added as int, so a stored 255 means 256 and does not wrap to 0, and there is at least one of
  // each.
  const int orders = r.U8(field::kLastOrder) + 1;
  const int patterns = r.U8(field::kLastPattern) + 1;
  const int samples = r.U8(field::kLastSample) + 1;
  if (!r.Inside(r.U32(field::kOrderOffset), static_cast<std::uint64_t>(orders))) return kCorrupt;
  // Samples come before patterns, so a compressed sample is named even if a pattern is broken as
  // well.
  if (const LoadCode c = CheckSamples(r, r.U32(field::kSampleHeaderOffset), r.U32(field::kSampleDataOffset), samples);
      c != kLoaded)
    return c;
  if (!PatternsInside(r, r.U32(field::kPatternOffset), patterns)) return kCorrupt;
  if (!OptionalBlockInside(r, field::kMessageOffset, r.U32(field::kMessageLength)) ||
      !OptionalBlockInside(r, field::kScrollyOffset, r.U16(field::kScrollyLength)) ||
      !OptionalBlockInside(r, field::kTextGraphicOffset, r.U16(field::kTextGraphicLength)))
    return kCorrupt;
  return kLoaded;
}

}  // namespace engine
