// SPDX-License-Identifier: MIT
#pragma once
// A GDM module in memory and its writer. The writer keeps to the rules that
// every known reader agrees on: used channels first, 64 rows a pattern, at
// most two effects a cell of which at most one is not "set volume", 8-bit
// samples with a guard frame after a loop, every block inside the file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gdm {

constexpr int kRows = 64;
constexpr int kMaxChannels = 32;
constexpr int kHeaderSize = 157;
constexpr int kSampleHeaderSize = 62;
constexpr std::uint8_t kUnusedChannel = 255;
constexpr std::uint8_t kSurround = 16;

// Effect commands (the low five bits of an effect byte).
enum Command : std::uint8_t {
  kNoEffect = 0x00,
  kPortamentoUp = 0x01,
  kPortamentoDown = 0x02,
  kTonePortamento = 0x03,
  kVibrato = 0x04,
  kTonePortamentoVolumeSlide = 0x05,
  kVibratoVolumeSlide = 0x06,
  kTremolo = 0x07,
  kTremor = 0x08,
  kSampleOffset = 0x09,
  kVolumeSlide = 0x0A,
  kPositionJump = 0x0B,
  kSetVolume = 0x0C,
  kPatternBreak = 0x0D,
  kExtended = 0x0E,
  kSetSpeed = 0x0F,
  kArpeggio = 0x10,
  kRetrigger = 0x12,
  kSetGlobalVolume = 0x13,
  kFineVibrato = 0x14,
  kSpecial = 0x1E,
  kSetBpm = 0x1F,
};

struct Effect {
  std::uint8_t command = kNoEffect;  // kNoEffect: the slot is empty
  std::uint8_t parameter = 0;
};

// Note byte for octave 0..7 and semitone 0 (C) .. 11 (B); Note(4, 0) is the
// C at which a sample plays at its C4 rate.
constexpr std::uint8_t Note(int octave, int semitone) {
  return static_cast<std::uint8_t>((octave << 4) | (semitone + 1));
}

struct Cell {
  std::uint8_t note = 0;        // 0 none, else a Note()
  std::uint8_t instrument = 0;  // 1-based sample number, 0 none
  std::array<Effect, 2> effects{};

  bool Empty() const {
    return note == 0 && instrument == 0 && effects[0].command == kNoEffect && effects[1].command == kNoEffect;
  }
};

struct Pattern {
  std::array<std::array<Cell, kMaxChannels>, kRows> rows{};
  Cell& At(int row, int channel) { return rows.at(row).at(channel); }
  const Cell& At(int row, int channel) const { return rows.at(row).at(channel); }
};

struct Sample {
  std::string name;
  std::vector<std::int8_t> data;  // signed 8-bit mono frames
  bool loop = false;
  std::uint32_t loop_begin = 0;  // loop over frames [loop_begin, loop_end)
  std::uint32_t loop_end = 0;
  std::uint16_t c4_rate = 8363;  // frames per second at Note(4, 0)
  std::uint8_t volume = 64;      // 0..64
  int pan = -1;                  // 0..15, kSurround, or -1 for none
};

struct Module {
  std::string title;
  std::string author;
  // One pan per used channel, 0 (left) .. 15 (right) or kSurround; the
  // channels are 0..size-1, the rest of the table is marked unused.
  std::vector<std::uint8_t> channel_pans;
  std::uint8_t master_volume = 64;   // 0..64
  std::uint8_t speed = 6;            // ticks per row
  std::uint8_t bpm = 125;            // 32..255
  std::vector<std::uint8_t> orders;  // pattern numbers, played in turn
  std::vector<Pattern> patterns;
  std::vector<Sample> samples;
};

// The file's bytes. Throws std::invalid_argument naming the rule that the
// module breaks.
std::vector<std::uint8_t> Write(const Module& module);

// Header field offsets, for readers and for tests that break a file on purpose.
namespace field {
constexpr int kMagic1 = 0x00;
constexpr int kEndOfText = 0x44;
constexpr int kMagic2 = 0x47;
constexpr int kVersionMajor = 0x4B;
constexpr int kVersionMinor = 0x4C;
constexpr int kPanMap = 0x51;
constexpr int kMasterVolume = 0x71;
constexpr int kSpeed = 0x72;
constexpr int kBpm = 0x73;
constexpr int kOriginalFormat = 0x74;
constexpr int kOrderOffset = 0x76;
constexpr int kLastOrder = 0x7A;
constexpr int kPatternOffset = 0x7B;
constexpr int kLastPattern = 0x7F;
constexpr int kSampleHeaderOffset = 0x80;
constexpr int kSampleDataOffset = 0x84;
constexpr int kLastSample = 0x88;
constexpr int kMessageOffset = 0x89;
constexpr int kMessageLength = 0x8D;
// Inside a sample header.
constexpr int kSampleLength = 45;
constexpr int kSampleLoopBegin = 49;
constexpr int kSampleLoopEnd = 53;
constexpr int kSampleFlags = 57;
constexpr int kSampleC4Rate = 58;
constexpr int kSampleVolume = 60;
constexpr int kSamplePan = 61;
}  // namespace field

namespace sample_flag {
constexpr std::uint8_t kLoop = 0x01;
constexpr std::uint8_t k16Bit = 0x02;
constexpr std::uint8_t kVolume = 0x04;
constexpr std::uint8_t kPan = 0x08;
constexpr std::uint8_t kCompressed = 0x10;
constexpr std::uint8_t kStereo = 0x20;
}  // namespace sample_flag

// Little-endian field access on a file's bytes.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);

}  // namespace gdm
