// SPDX-License-Identifier: MIT
// The GDM writer's checks and layout: header, orders, samples, packed patterns.
#include "tools/gdm/gdm_writer.h"

#include <algorithm>
#include <stdexcept>

namespace gdm {
namespace {

// Serializes a Module into the bytes of a GDM file, refusing with std::invalid_argument what the
// format cannot hold. Write checks the module as a whole, lays down the fixed header and appends
// the blocks one after another, filling in each block's offset as it is reached. Samples and
// pattern cells are checked when they are encoded, so a refusal can come late, but no partial
// result is returned. Multi-byte numbers go through the little-endian helpers at the end.
constexpr std::uint16_t kOriginalFormatS3m = 3;

[[noreturn]] void Refuse(const std::string& why) { throw std::invalid_argument("GDM writer: " + why); }

void Require(bool ok, const std::string& why) {
  if (!ok) Refuse(why);
}

// Writes no terminator and no padding: the rest of the field keeps the zeros the caller's buffer
// was filled with, and a text of exactly size characters has no zero after it.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text, std::size_t size) {
  Require(text.size() <= size, "text \"" + text + "\" is longer than " + std::to_string(size));
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void Append(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }

// Must run before Header, which stores the counts as last indexes in single bytes: 256 patterns
// become 255, while an empty list would wrap to 255 as well. Sample and cell contents are left to
// SampleHeader, StoredFrames and CheckCell.
void CheckModule(const Module& m) {
  Require(!m.channel_pans.empty() && m.channel_pans.size() <= kMaxChannels, "1 to 32 channels");
  for (std::uint8_t pan : m.channel_pans) Require(pan <= kSurround, "channel pan 0..16");
  Require(!m.orders.empty() && m.orders.size() <= 255, "1 to 255 orders");
  Require(!m.patterns.empty() && m.patterns.size() <= 256, "1 to 256 patterns");
  Require(!m.samples.empty() && m.samples.size() <= 255, "1 to 255 samples");
  for (std::uint8_t order : m.orders)
    Require(order < m.patterns.size(), "order names pattern " + std::to_string(order));
  Require(m.master_volume <= 64, "master volume 0..64");
  Require(m.speed >= 1, "speed 1..255");
  Require(m.bpm >= 32, "BPM 32..255");
}

void CheckEffect(const Effect& e, const std::string& where) {
  // WriteCell puts the command in the low five bits and uses the upper three for the continuation
  // flag and the slot, so a command of 32 would be read as that flag.
  Require(e.command < 32 && e.command != 0x11, where + ": effect command");
  Require(e.command != kPatternBreak || e.parameter <= 9, where + ": pattern break row 0..9");
  Require(e.command != kSetSpeed || e.parameter >= 1, where + ": speed 0");
  Require(e.command != kSetBpm || e.parameter >= 32, where + ": BPM below 32");
}

void CheckCell(const Module& m, const Cell& c, int channel, const std::string& where) {
  Require(static_cast<std::size_t>(channel) < m.channel_pans.size(), where + ": event on an unused channel");
  if (c.note != 0) {
    const int semitone = c.note & 0x0F;
    // The low four bits count semitones from 1, so 0x41 passes, while 0x40 (semitone 0) and 0x4D
    // (semitone 13) are refused.
    Require(semitone >= 1 && semitone <= 12 && (c.note & 0x80) == 0, where + ": note byte");
  }
  // Sample numbers count from 1, and 0 names none: with 3 samples, 0 to 3 pass and 4 is refused.
  Require(c.instrument <= m.samples.size(), where + ": no such sample");
  int non_volume = 0;
  for (const Effect& e : c.effects) {
    if (e.command == kNoEffect) continue;
    CheckEffect(e, where);
    if (e.command != kSetVolume) ++non_volume;
  }
  Require(non_volume <= 1, where + ": two effects that are not set volume");
}

// The first byte holds the channel in its low five bits, 0x20 when a note and instrument pair
// follows and 0x40 when effects follow. Channel 3 with a note and an effect starts with 0x63. An
// event with neither flag on channel 0 would be a 0 byte, the end-of-row mark, so PackPattern
// skips empty cells.
void WriteCell(std::vector<std::uint8_t>& out, const Cell& c, int channel) {
  const bool has_note = c.note != 0 || c.instrument != 0;
  // Unused slots are squeezed out, because the flag for a further effect must be set on all but
  // the last one written.
  std::vector<Effect> effects;
  for (const Effect& e : c.effects)
    if (e.command != kNoEffect) effects.push_back(e);
  out.push_back(static_cast<std::uint8_t>(channel | (has_note ? 0x20 : 0) | (effects.empty() ? 0 : 0x40)));
  if (has_note) Append(out, {c.note, c.instrument});
  for (std::size_t slot = 0; slot < effects.size(); ++slot) {
    const bool more = slot + 1 < effects.size();
    // Bit 5 says another effect follows and the top two bits number the slot: commands 5 and 2 are
    // written as 0x25 and 0x42, each followed by its parameter.
    out.push_back(static_cast<std::uint8_t>(effects[slot].command | (more ? 0x20 : 0) | (slot << 6)));
    out.push_back(effects[slot].parameter);
  }
}

std::vector<std::uint8_t> PackPattern(const Module& m, const Pattern& p, std::size_t index) {
  // Room for the pattern's length, which is known only at the end. The length counts these two
  // bytes too, so a pattern without events takes 2 + kRows bytes.
  std::vector<std::uint8_t> out = {0, 0};
  for (int row = 0; row < kRows; ++row) {
    // Goes through all kMaxChannels, not just the channels in use, so that an event on an unused
    // one is refused by CheckCell instead of being dropped.
    for (int channel = 0; channel < kMaxChannels; ++channel) {
      const Cell& c = p.At(row, channel);
      if (c.Empty()) continue;
      CheckCell(
          m, c, channel,
          "pattern " + std::to_string(index) + " row " + std::to_string(row) + " channel " + std::to_string(channel));
      WriteCell(out, c, channel);
    }
    out.push_back(0);  // end of row
  }
  Require(out.size() <= 65535, "pattern " + std::to_string(index) + " is over 65535 bytes");
  PutU16(out, 0, static_cast<std::uint16_t>(out.size()));
  return out;
}

// The frames as stored: a looped sample ends with a guard frame equal to the
// loop's first, and the stored loop end is one past it, so readers that take
// the end as inclusive and those that take it as exclusive play the same loop.
std::vector<std::uint8_t> StoredFrames(const Sample& s) {
  std::vector<std::int8_t> frames = s.data;
  if (s.loop) {
    Require(s.loop_begin < s.loop_end && s.loop_end <= s.data.size(),
            "sample \"" + s.name + "\": loop outside its data");
    // Frames after the loop end are dropped, as the guard must follow it directly. With 10 frames
    // and a loop from 2 to 6, 7 are stored, the last a copy of frame 2, and SampleHeader writes 7
    // as the loop end.
    frames.resize(s.loop_end);
    frames.push_back(s.data[s.loop_begin]);
  }
  std::vector<std::uint8_t> stored(frames.size());
  // Flipping the top bit turns signed frames into unsigned ones: -128 becomes 0, 0 becomes 128 and
  // 127 becomes 255.
  std::transform(frames.begin(), frames.end(), stored.begin(),
                 [](std::int8_t v) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(v) ^ 0x80); });
  return stored;
}

// stored_length is the size StoredFrames returned, not that of s.data, since a loop can shorten
// the data and adds the guard frame.
std::vector<std::uint8_t> SampleHeader(const Sample& s, std::uint32_t stored_length) {
  Require(s.volume <= 64, "sample \"" + s.name + "\": volume 0..64");
  Require(s.pan >= -1 && s.pan <= kSurround, "sample \"" + s.name + "\": pan");
  std::vector<std::uint8_t> h(kSampleHeaderSize, 0);
  PutText(h, 0, s.name, 32);
  PutU32(h, field::kSampleLength, stored_length);
  if (s.loop) {
    PutU32(h, field::kSampleLoopBegin, s.loop_begin);
    PutU32(h, field::kSampleLoopEnd, s.loop_end + 1);
  }
  h[field::kSampleFlags] = static_cast<std::uint8_t>(sample_flag::kVolume | (s.loop ? sample_flag::kLoop : 0) |
                                                     (s.pan >= 0 ? sample_flag::kPan : 0));
  PutU16(h, field::kSampleC4Rate, s.c4_rate);
  h[field::kSampleVolume] = s.volume;
  // A pan of -1 means the sample sets none: the pan flag stays clear and the field holds 255.
  h[field::kSamplePan] = s.pan >= 0 ? static_cast<std::uint8_t>(s.pan) : 255;
  return h;
}

// The block offsets stay 0 here; Write fills them in once it knows where each block starts.
std::vector<std::uint8_t> Header(const Module& m) {
  std::vector<std::uint8_t> h(kHeaderSize, 0);
  std::copy_n("GDM\xFE", 4, h.begin() + field::kMagic1);
  PutText(h, 4, m.title, 32);
  PutText(h, 36, m.author, 32);
  std::copy_n("\r\n\x1A", 3, h.begin() + field::kEndOfText);
  std::copy_n("GMFS", 4, h.begin() + field::kMagic2);
  h[field::kVersionMajor] = 1;
  h[field::kVersionMinor] = 0;
  h[0x4F] = 1;  // tracker version, informational
  // Marks every channel unused first, then the module's own pans overwrite the front of the map.
  std::fill_n(h.begin() + field::kPanMap, kMaxChannels, kUnusedChannel);
  std::copy(m.channel_pans.begin(), m.channel_pans.end(), h.begin() + field::kPanMap);
  h[field::kMasterVolume] = m.master_volume;
  h[field::kSpeed] = m.speed;
  h[field::kBpm] = m.bpm;
  // Readers play the module by the rules of the format named here; S3M keeps
  // a volume column, so "set volume" beside another effect survives.
  PutU16(h, field::kOriginalFormat, kOriginalFormatS3m);
  h[field::kLastOrder] = static_cast<std::uint8_t>(m.orders.size() - 1);
  h[field::kLastPattern] = static_cast<std::uint8_t>(m.patterns.size() - 1);
  h[field::kLastSample] = static_cast<std::uint8_t>(m.samples.size() - 1);
  return h;
}

}  // namespace

// Little-endian: the bytes 78 56 34 12 (hex) read as 0x12345678. Reading past the end throws
// std::out_of_range through at().
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
                                    bytes.at(at + 3) << 24);
}

std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// Overwrites four bytes in place, lowest first, and never grows the vector: the field must already
// exist, or at() throws std::out_of_range.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// Layout: header | orders | sample headers | sample data | patterns. The
// patterns go last because they are never empty, so every block offset stays
// inside the file even when all samples are empty. The smallest module is 286
// bytes, above the 256 that some readers ask for.
std::vector<std::uint8_t> Write(const Module& module) {
  CheckModule(module);
  std::vector<std::uint8_t> out = Header(module);

  // Each offset is the size of the output just before its block is appended, so the two steps must
  // stay in this order.
  PutU32(out, field::kOrderOffset, static_cast<std::uint32_t>(out.size()));
  out.insert(out.end(), module.orders.begin(), module.orders.end());

  // The samples are converted ahead of time because their headers come first in the file and need
  // the stored lengths.
  std::vector<std::vector<std::uint8_t>> data;
  for (const Sample& s : module.samples) data.push_back(StoredFrames(s));
  PutU32(out, field::kSampleHeaderOffset, static_cast<std::uint32_t>(out.size()));
  for (std::size_t i = 0; i < module.samples.size(); ++i) {
    const auto h = SampleHeader(module.samples[i], static_cast<std::uint32_t>(data[i].size()));
    out.insert(out.end(), h.begin(), h.end());
  }

  PutU32(out, field::kSampleDataOffset, static_cast<std::uint32_t>(out.size()));
  // Joined in the order of the headers with no padding, so a sample's start is the sum of the
  // stored lengths before it.
  for (const auto& d : data) out.insert(out.end(), d.begin(), d.end());

  PutU32(out, field::kPatternOffset, static_cast<std::uint32_t>(out.size()));
  for (std::size_t i = 0; i < module.patterns.size(); ++i) {
    const auto p = PackPattern(module, module.patterns[i], i);
    out.insert(out.end(), p.begin(), p.end());
  }

  return out;
}

}  // namespace gdm
