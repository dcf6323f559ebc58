// SPDX-License-Identifier: MIT
// The GDM writer: packed rows, header and samples, played back, and refusals.
#include "tools/gdm/gdm_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <stdexcept>

namespace {

// Builds the smallest module that still reaches each part of the format these tests read: a looped
// sample and an empty one, cells with none, one and two effects, a pattern break, and an order
// list that plays pattern 0 twice. The tests compare against its exact bytes and length, so a
// change here changes their expected numbers.
gdm::Module FourChannelModule() {
  gdm::Module m;
  m.title = "Writer test";
  m.channel_pans = {3, 12, 12, 3};
  gdm::Sample tone;
  tone.name = "tone";
  // A square wave of 16-frame period, eight frames at 90 and eight at -90. The loop set below, 16
  // up to but not including 48, holds exactly two periods, and 16 frames of data lie behind it.
  for (int i = 0; i < 64; ++i) tone.data.push_back(static_cast<std::int8_t>(i % 16 < 8 ? 90 : -90));
  tone.loop = true;
  tone.loop_begin = 16;
  tone.loop_end = 48;
  m.samples = {tone, gdm::Sample{"empty", {}, false, 0, 0, 8363, 64, 8}};
  m.patterns.resize(2);
  m.patterns[0].At(0, 0) = {gdm::Note(4, 0), 1, {{{gdm::kSetSpeed, 6}}}};
  m.patterns[0].At(0, 1) = {gdm::Note(4, 4), 1, {{{gdm::kSetVolume, 32}, {gdm::kSetBpm, 125}}}};
  m.patterns[0].At(32, 2) = {0, 0, {{{gdm::kPatternBreak, 0}}}};
  m.patterns[1].At(0, 3) = {gdm::Note(3, 7), 2, {}};
  m.orders = {0, 1, 0};
  return m;
}

// Reads one row byte by byte. A cell opens with its channel in the low bits, plus 0x20 if a note
// and sample follow and 0x40 if effects follow: channel 1 with both gives 0x61. In an effect byte
// 0x20 announces another effect and the top bits number it, so volume 0x0C becomes 0x2C and the
// second effect 0x1F becomes 0x5F. A zero byte ends the row.
TEST(GdmWriter, EncodesCellsAsThePackedRowFormat) {
  const auto bytes = gdm::Write(FourChannelModule());
  const std::size_t p0 = gdm::ReadU32(bytes, gdm::field::kPatternOffset);
  const std::vector<std::uint8_t> row0 = {0x60, 0x41, 0x01, 0x0F, 0x06,              // ch0
                                          0x61, 0x45, 0x01, 0x2C, 0x20, 0x5F, 0x7D,  // ch1
                                          0x00};
  EXPECT_TRUE(std::equal(row0.begin(), row0.end(), bytes.begin() + p0 + 2));
  // The length word counts its own two bytes, which gives 81 here, so p0 + length0 is where
  // pattern 1 starts and two more bytes lead to its first cell.
  const std::size_t length0 = gdm::ReadU16(bytes, p0);
  // 13 bytes of row 0, 31 empty rows, the break row (42 0D 00 00), 31 empty rows.
  EXPECT_EQ(length0, 2u + 13 + 31 + 4 + 31);
  EXPECT_EQ(bytes[p0 + 2 + 13 + 31], 0x42);
  EXPECT_EQ(bytes[p0 + length0 + 2], 0x23);  // pattern 1 row 0: ch3 with a note
}

// Checks fixed header fields first, then follows the stored offsets to the sample records and the
// sample data. Order and sample counts are stored as the last index, so three orders give 2 and
// two samples give 1.
TEST(GdmWriter, WritesHeaderSamplesAndTheLoopGuardFrame) {
  const auto bytes = gdm::Write(FourChannelModule());
  const std::vector<std::uint8_t> ids = {'G', 'D', 'M', 0xFE, 0x0D, 0x0A, 0x1A, 'G', 'M', 'F', 'S', 1, 0};
  EXPECT_TRUE(std::equal(ids.begin(), ids.begin() + 4, bytes.begin()));
  EXPECT_TRUE(std::equal(ids.begin() + 4, ids.end(), bytes.begin() + 0x44));
  EXPECT_EQ(bytes[gdm::field::kPanMap + 3], 3);
  EXPECT_EQ(bytes[gdm::field::kPanMap + 4], gdm::kUnusedChannel);
  EXPECT_EQ(bytes[gdm::field::kLastOrder], 2);
  EXPECT_EQ(bytes[gdm::field::kLastSample], 1);

  const std::size_t h = gdm::ReadU32(bytes, gdm::field::kSampleHeaderOffset);
  // The 64 frames are cut at the loop end, 48, and one frame is added. The stored loop end moves
  // to 49 with it, while the loop begin stays at 16.
  EXPECT_EQ(gdm::ReadU32(bytes, h + gdm::field::kSampleLength), 49u);  // 48 frames + guard
  EXPECT_EQ(gdm::ReadU32(bytes, h + gdm::field::kSampleLoopBegin), 16u);
  EXPECT_EQ(gdm::ReadU32(bytes, h + gdm::field::kSampleLoopEnd), 49u);
  EXPECT_EQ(bytes[h + gdm::field::kSampleFlags], gdm::sample_flag::kLoop | gdm::sample_flag::kVolume);
  // Sample headers are 62 bytes each, so this is the second sample, which has no loop but does
  // carry a pan.
  EXPECT_EQ(bytes[h + 62 + gdm::field::kSampleFlags], gdm::sample_flag::kVolume | gdm::sample_flag::kPan);
  const std::size_t d = gdm::ReadU32(bytes, gdm::field::kSampleDataOffset);
  EXPECT_EQ(bytes[d], 90 ^ 0x80);           // signed frames stored unsigned
  EXPECT_EQ(bytes[d + 48], bytes[d + 16]);  // the guard repeats the loop's first frame
  for (int f : {gdm::field::kOrderOffset, gdm::field::kPatternOffset, gdm::field::kSampleHeaderOffset,
                gdm::field::kSampleDataOffset}) {
    // The header takes 157 bytes, so no block may start before that, and each must start inside
    // the file.
    EXPECT_GE(gdm::ReadU32(bytes, f), 157u);
    EXPECT_LT(gdm::ReadU32(bytes, f), bytes.size());
  }
}

// An independent reader has to agree with the writer. The break on row 32 ends pattern 0 after 33
// rows, and the order list plays it twice around the 64 rows of pattern 1, 15.6 seconds in all.
TEST(GdmWriter, LibopenmptPlaysWhatWasWritten) {
  const auto bytes = gdm::Write(FourChannelModule());
  std::ostringstream log;
  openmpt::module mod(bytes, log);
  EXPECT_EQ(mod.get_num_channels(), 4);
  EXPECT_EQ(mod.get_num_orders(), 3);
  EXPECT_EQ(mod.get_num_patterns(), 2);
  EXPECT_EQ(mod.get_num_samples(), 2);
  // 33 + 64 + 33 rows at 6 ticks of 2.5/125 s.
  EXPECT_NEAR(mod.get_duration_seconds(), 130 * 0.12, 1e-6);
  // The cell also sets the BPM, so its volume must arrive in the volume column, leaving the effect
  // column free.
  EXPECT_EQ(mod.get_pattern_row_channel_command(0, 0, 1, openmpt::module::command_volume), 32);
}

TEST(GdmWriter, RefusesWhatSomeReaderWouldMisread) {
  // Each entry makes one change to a module that is otherwise accepted, so a refusal can only come
  // from that change. Several sit just past a limit: channel 4 of 0 to 3, sample 3 of 2, loop end
  // 65 of 64 frames, and a note whose low digit is 13 where semitones run from 1 to 12.
  const std::vector<std::pair<const char*, std::function<void(gdm::Module&)>>> cases = {
      {"event on an unused channel", [](gdm::Module& m) { m.patterns[0].At(5, 4).note = gdm::Note(4, 0); }},
      {"two effects that are not volume",
       [](gdm::Module& m) {
         m.patterns[0].At(1, 0).effects = {{{gdm::kSetSpeed, 3}, {gdm::kSetBpm, 90}}};
       }},
      {"pattern break row 10",
       [](gdm::Module& m) {
         // From 10 on, a row number has different bytes in binary (0x0A) and in decimal digits
         // (0x10); below 10 both are the same.
         m.patterns[0].At(1, 0).effects[0] = {gdm::kPatternBreak, 10};
       }},
      {"BPM below 32", [](gdm::Module& m) { m.bpm = 31; }},
      {"order names a missing pattern", [](gdm::Module& m) { m.orders.push_back(2); }},
      {"no orders", [](gdm::Module& m) { m.orders.clear(); }},
      {"33 channels", [](gdm::Module& m) { m.channel_pans.assign(33, 8); }},
      {"loop past the data", [](gdm::Module& m) { m.samples[0].loop_end = 65; }},
      {"sample number past the last", [](gdm::Module& m) { m.patterns[1].At(2, 0).instrument = 3; }},
      {"note byte 0x4D", [](gdm::Module& m) { m.patterns[1].At(2, 0).note = 0x4D; }},
  };
  for (const auto& [name, breakIt] : cases) {
    // A fresh module for each case keeps one change from hiding behind the one before.
    gdm::Module m = FourChannelModule();
    breakIt(m);
    EXPECT_THROW(gdm::Write(m), std::invalid_argument) << name;
  }
}

}  // namespace
