// SPDX-License-Identifier: MIT
// The four modules and three lyric files that the build writes: what the
// demo and its sound engine read of them, and how they sound.
#include <xmp.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>

#include "music_measure.h"
#include "scenes/lyric_file.h"
#include "test_machine.h"
#include "tools/score_compiler/compile.h"

namespace {

using music_measure::kPieces;
using music_measure::ModuleBytes;
using music_measure::Piece;
constexpr int kRate = 48000;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the score says the files must hold: patterns, channels and words.
score::Compiled Expected(const Piece& p) {
  const auto font = fontmetrics::LoadSheetFile(std::filesystem::path(XMAS_RUN_DIR) / "Times.bsv");
  return score::Arrange(score::ParseScore(ReadAll(std::filesystem::path(XMAS_MUSIC_DIR) / p.score)), font);
}

struct Render {
  double peak = 0;
  double rms_db = 0;
  std::vector<float> frames;  // interleaved stereo
};

// Renders the piece as the viewer hears it: a carol up to the end of its
// last pattern with words, where the song scene leaves.
Render RenderPiece(const Piece& p, int last_position, int repeats = 0) {
  const std::string bytes = ModuleBytes(p);
  openmpt::module mod(bytes.data(), bytes.size());
  mod.set_repeat_count(repeats);
  Render r;
  std::vector<float> chunk(2 * 1024);
  while (last_position < 0 || mod.get_current_order() <= last_position) {
    const std::size_t n = mod.read_interleaved_stereo(kRate, 1024, chunk.data());
    if (n == 0) break;
    r.frames.insert(r.frames.end(), chunk.begin(), chunk.begin() + 2 * n);
  }
  double sum = 0;
  for (float v : r.frames) {
    r.peak = std::max(r.peak, static_cast<double>(std::abs(v)));
    sum += static_cast<double>(v) * v;
  }
  r.rms_db = 10 * std::log10(sum / static_cast<double>(r.frames.size()));
  return r;
}

TEST(MusicFiles, ModulesHoldTheScoresOrdersPatternsAndChannels) {
  for (const auto& p : kPieces) {
    const auto expected = Expected(p);
    const std::string bytes = ModuleBytes(p);
    ASSERT_GT(bytes.size(), 81u + 32u) << p.module;
    openmpt::module mod(bytes.data(), bytes.size());
    EXPECT_EQ(mod.get_num_orders(), static_cast<int>(expected.module.orders.size())) << p.module;
    EXPECT_EQ(mod.get_num_patterns(), static_cast<int>(expected.module.patterns.size())) << p.module;
    const int channels = static_cast<int>(expected.module.channel_pans.size());
    EXPECT_EQ(mod.get_num_channels(), channels) << p.module;
    // The channel table the demo counts: the used channels first, 255 after.
    for (int ch = 0; ch < 32; ++ch) {
      EXPECT_EQ(static_cast<std::uint8_t>(bytes[81 + ch]) != 255, ch < channels) << p.module << " channel " << ch;
    }
    // A carol ends within its last pattern with words: the one after it only
    // lets the sound die away while the menu fades it out.
    if (expected.last_lyric_position < 0) continue;
    const int tail = mod.get_order_pattern(expected.last_lyric_position + 1);
    for (int row = 0; row < mod.get_pattern_num_rows(tail); ++row) {
      for (int ch = 0; ch < channels; ++ch) {
        EXPECT_EQ(mod.get_pattern_row_channel_command(tail, row, ch, openmpt::module::command_note), 0)
            << p.module << " row " << row << " channel " << ch;
      }
    }
  }
}

// The two players the modules must sound right in, rendering a probe module
// to mono.
enum class Player { kLibopenmpt, kLibxmp };

std::vector<float> RenderMono(Player player, const std::vector<std::uint8_t>& bytes, std::size_t frames) {
  std::vector<float> x(frames);
  if (player == Player::kLibopenmpt) {
    openmpt::module mod(bytes.data(), bytes.size());
    mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    x.resize(mod.read(kRate, x.size(), x.data()));
    return x;
  }
  xmp_context xmp = xmp_create_context();
  std::vector<std::uint8_t> copy = bytes;  // libxmp's loader takes a pointer to writable bytes
  EXPECT_EQ(xmp_load_module_from_memory(xmp, copy.data(), static_cast<long>(copy.size())), 0);
  xmp_start_player(xmp, kRate, XMP_FORMAT_MONO);
  xmp_set_player(xmp, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
  std::vector<std::int16_t> pcm(frames);
  xmp_play_buffer(xmp, pcm.data(), static_cast<int>(pcm.size() * sizeof(std::int16_t)), 0);
  xmp_end_player(xmp);
  xmp_release_module(xmp);
  xmp_free_context(xmp);
  for (std::size_t i = 0; i < frames; ++i) x[i] = pcm[i] / 32768.0f;
  return x;
}

// The frequency a player plays each pitch of a sample at: a probe module
// plays a sine in place of the sample, with the sample's C4 rate, its frames
// sounding C4 at `sounding_c4`, one note every four rows, each struck or,
// `slurred`, reached from the one before by the fastest tone portamento; the
// frequency is read from the upward zero crossings in the middle of each note.
std::map<int, double> PlayedHz(Player player, int c4_rate, double sounding_c4, const std::set<int>& pitches,
                               bool slurred) {
  constexpr double kC4 = 261.6255653005986;
  gdm::Module m;
  m.channel_pans = {8};
  gdm::Sample sine;
  sine.c4_rate = static_cast<std::uint16_t>(c4_rate);
  sine.loop = true;
  // Whole periods over many frames, so that rounding the length leaves the pitch.
  const double period = sounding_c4 / kC4;
  const int periods = static_cast<int>(std::ceil(20000 / period));
  const auto frames = static_cast<std::uint32_t>(std::lround(period * periods));
  for (std::uint32_t i = 0; i < frames; ++i) {
    sine.data.push_back(static_cast<std::int8_t>(std::lround(120 * std::sin(2 * M_PI * periods * i / frames))));
  }
  sine.loop_end = frames;
  m.samples.push_back(sine);
  m.patterns.resize((pitches.size() * 4 + gdm::kRows - 1) / gdm::kRows);
  int row = 0;
  for (int pitch : pitches) {
    auto& cell = m.patterns[static_cast<std::size_t>(row / gdm::kRows)].At(row % gdm::kRows, 0);
    cell.note = gdm::Note(pitch / 12, pitch % 12);
    cell.instrument = slurred && row > 0 ? 0 : 1;
    if (slurred && row > 0) cell.effects[0] = gdm::Effect{gdm::kTonePortamento, 0xFF};
    row += 4;
  }
  for (std::size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(static_cast<std::uint8_t>(i));
  const auto note_frames = static_cast<std::size_t>(kRate * 4 * 6 * 2.5 / 125);
  const auto all = RenderMono(player, gdm::Write(m), note_frames * pitches.size());
  std::map<int, double> hz;
  std::size_t at = 0;
  for (int pitch : pitches) {
    const float* x = all.data() + at;
    at += note_frames;
    if (at > all.size()) break;
    // A crossing counts once the wave has swung well below zero since the
    // last: libxmp's spline mixer can put a small glitch at a loop's seam,
    // which may cross zero twice.
    const std::size_t from = note_frames / 4, to = note_frames * 15 / 16;
    const float low = -0.5f * *std::max_element(x + from, x + to);
    double first = -1, last = 0;
    int crossings = 0;
    bool armed = false;
    for (std::size_t i = from; i + 1 < to; ++i) {
      armed = armed || x[i] < low;
      if (!armed || x[i] > 0 || x[i + 1] <= 0) continue;
      armed = false;
      const double t = static_cast<double>(i) + x[i] / (x[i] - x[i + 1]);
      if (first < 0) first = t;
      else ++crossings;
      last = t;
    }
    hz[pitch] = crossings * kRate / (last - first);
  }
  return hz;
}

// libopenmpt rounds its pitches in ways that put notes up to 15 cents sharp,
// while libxmp computes them exactly; each sample is tuned for the notes it
// plays, so that every note of every piece comes within 3 cents of equal
// temperament at A = 440 Hz in both, struck or slurred from another. The build's modules must be what the
// compiler makes of the scores.
TEST(MusicFiles, EveryNoteIsInTuneInLibopenmptAndLibxmp) {
  const auto font = fontmetrics::LoadSheetFile(std::filesystem::path(XMAS_RUN_DIR) / "Times.bsv");
  // Synthesising the samples takes a while: the pieces are compiled side by side.
  std::vector<std::future<score::Compiled>> compiling;
  for (const auto& p : kPieces) {
    compiling.push_back(std::async(std::launch::async, [&font, &p] {
      return score::Compile(score::ParseScore(ReadAll(std::filesystem::path(XMAS_MUSIC_DIR) / p.score)), font);
    }));
  }
  for (std::size_t piece = 0; piece < std::size(kPieces); ++piece) {
    const auto& p = kPieces[piece];
    const auto compiled = compiling[piece].get();
    const auto written = gdm::Write(compiled.module);
    ASSERT_EQ(ModuleBytes(p), std::string(written.begin(), written.end())) << p.module;
    // By sample number; a slurred note names no sample and plays the one before.
    std::map<int, std::set<int>> pitches;
    for (std::size_t ch = 0; ch < compiled.module.channel_pans.size(); ++ch) {
      int sample = 0;
      for (const int order : compiled.module.orders) {
        for (const auto& row : compiled.module.patterns[static_cast<std::size_t>(order)].rows) {
          const auto& cell = row[ch];
          if (cell.instrument != 0) sample = cell.instrument;
          if (cell.note != 0 && sample != 0) pitches[sample].insert((cell.note >> 4) * 12 + (cell.note & 15) - 1);
        }
      }
    }
    for (const Player player : {Player::kLibopenmpt, Player::kLibxmp}) {
      const char* name = player == Player::kLibopenmpt ? "libopenmpt" : "libxmp";
      double low = 0, high = 0;
      for (const auto& [number, played] : pitches) {
        const auto i = static_cast<std::size_t>(number - 1);
        const auto& sample = compiled.module.samples[i];
        for (const bool slurred : {false, true}) {
          for (const auto& [pitch, hz] : PlayedHz(player, sample.c4_rate, compiled.sounding_c4[i], played, slurred)) {
            const double cents = 1200 * std::log2(hz / (440 * std::pow(2.0, (pitch - 57) / 12.0)));
            low = std::min(low, cents);
            high = std::max(high, cents);
            EXPECT_LE(std::abs(cents), 3.0)
                << p.module << " " << name << " " << sample.name << " pitch " << pitch << (slurred ? " slurred" : "");
          }
        }
      }
      std::printf("%-13s %-10s every note from %+.2f to %+.2f cents\n", p.module, name, low, high);
    }
  }
}

TEST(MusicFiles, NeverClipAndSoundEquallyLoud) {
  std::map<std::string, double> loudness;
  for (const auto& p : kPieces) {
    const auto r = RenderPiece(p, Expected(p).last_lyric_position);
    EXPECT_LT(r.peak, 0.98) << p.module;
    loudness[p.module] = r.rms_db;
  }
  const auto [quietest, loudest] = std::minmax_element(
      loudness.begin(), loudness.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_LE(loudest->second - quietest->second, 2.0)
      << loudest->first << " at " << loudest->second << " dB, " << quietest->first << " at " << quietest->second;
}

TEST(MusicFiles, TheMenuMusicLoopsWithoutAGap) {
  const Piece& menu = kPieces[0];
  const std::string bytes = ModuleBytes(menu);
  const double once = openmpt::module(bytes.data(), bytes.size()).get_duration_seconds();
  const auto twice = RenderPiece(menu, -1, 1);
  const double frames = static_cast<double>(twice.frames.size()) / 2;
  // Two passes back to back; the renderer adds a 0.1 s fade after the end.
  EXPECT_NEAR(frames / kRate, 2 * once + 0.1, 0.05);
  // No 50 ms window around the seam falls silent.
  const std::size_t seam = static_cast<std::size_t>(once * kRate);
  const std::size_t window = kRate / 20;
  for (std::size_t start = seam - 10 * window; start < seam + 10 * window; start += window) {
    double sum = 0;
    for (std::size_t i = 2 * start; i < 2 * (start + window); ++i) sum += twice.frames[i] * twice.frames[i];
    EXPECT_GT(10 * std::log10(sum / (2.0 * window)), -40.0) << "window at " << static_cast<double>(start) / kRate;
  }
}

// A sustained sample's loop joins without a step in level: the player comes
// to the loop's beginning from its end as it did the first time from the
// frames before it, so over 20 ms the loop's end must sound as loud as those
// frames. (What follows the seam may change level as the sound beats; it does
// so on the first pass too.)
TEST(MusicFiles, SustainedSamplesKeepTheirLevelAcrossTheLoopSeam) {
  for (const auto& p : kPieces) {
    const std::string file = ModuleBytes(p);
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    std::size_t header = gdm::ReadU32(bytes, gdm::field::kSampleHeaderOffset);
    std::size_t data = gdm::ReadU32(bytes, gdm::field::kSampleDataOffset);
    for (int n = 0; n <= bytes[gdm::field::kLastSample]; ++n, header += gdm::kSampleHeaderSize) {
      const std::size_t start = data;
      data += gdm::ReadU32(bytes, header + gdm::field::kSampleLength);
      if (!(bytes[header + gdm::field::kSampleFlags] & gdm::sample_flag::kLoop)) continue;
      const std::size_t loop_begin = gdm::ReadU32(bytes, header + gdm::field::kSampleLoopBegin);
      const std::size_t loop_end =
          gdm::ReadU32(bytes, header + gdm::field::kSampleLoopEnd) - 1;  // before the guard frame
      const std::size_t window = gdm::ReadU16(bytes, header + gdm::field::kSampleC4Rate) / 50;
      ASSERT_LE(window, loop_begin);
      const auto level = [&](std::size_t from) {
        double sum = 0;
        for (std::size_t i = start + from; i < start + from + window; ++i)
          sum += (bytes[i] - 128.0) * (bytes[i] - 128.0);
        return 10 * std::log10(sum / static_cast<double>(window));
      };
      const double step = level(loop_end - window) - level(loop_begin - window);
      const std::string name(reinterpret_cast<const char*>(&bytes[header]), 32);
      const std::string shown = name.substr(0, name.find('\0'));
      std::printf("%-13s %-8s the loop's end against the frames before its beginning %+.2f dB\n", p.module,
                  shown.c_str(), step);
      EXPECT_LE(std::abs(step), 0.25) << p.module << " " << shown;
    }
  }
}

class LyricFiles : public TestMachine {};

TEST_F(LyricFiles, TheDemosReaderFindsTheScoresWordsWhereTheyAreSung) {
  for (const auto& p : kPieces) {
    if (*p.lyrics == '\0') continue;
    const std::string text = ReadAll(std::filesystem::path(XMAS_RUN_DIR) / p.lyrics);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << p.lyrics << ": a line ends without CR LF";
    }
    WriteFile(p.lyrics, text);
    std::int16_t last = -1;
    ReadLyricFile(p.lyrics, last);
    const auto expected = Expected(p);
    EXPECT_EQ(last, expected.last_lyric_position) << p.lyrics;
    std::map<std::pair<int, int>, std::string> words;
    for (const auto& w : expected.lyrics) words[{w.position, w.row}] = w.text;
    for (int pos = 0; pos <= 12; ++pos) {
      for (int row = 0; row <= 63; ++row) {
        const auto it = words.find({pos, row});
        ASSERT_EQ(Shared().Lyrics(pos, row), it == words.end() ? "" : it->second)
            << p.lyrics << " " << pos << "," << row;
      }
    }
  }
}

// Lines that have been sung otherwise, in the words as commonly sung now.
TEST(LyricWords, TheCarolsAreSungAsCommonlySung) {
  const std::pair<const char*, const char*> lines[] = {
      {"hark.txt", "Christ, by highest heav'n adored; Christ, the everlasting Lord;"},
      {"hark.txt", "Pleased as man with man to dwell, Jesus, our Emmanuel."},
  };
  for (const auto& [file, line] : lines) {
    const std::string text = ReadAll(std::filesystem::path(XMAS_RUN_DIR) / file);
    std::string words;  // the records' texts in order, one blank between
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      std::string record = text.substr(at, end - at);
      record = record.substr(record.find(',', record.find(',') + 1) + 1);
      if (record.size() > 1 && record.front() == '"') record = record.substr(1, record.size() - 2);
      words += (words.empty() ? "" : " ") + record;
      at = end + 2;
    }
    EXPECT_NE(words.find(line), std::string::npos) << file << " lacks \"" << line << "\"";
  }
}

}  // namespace
