// SPDX-License-Identifier: MIT
// A score made into its module and lyric records: the checks, tuning, vibrato.
#include "tools/score_compiler/compile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "tools/score_compiler/synth.h"
#include "tools/score_compiler/tuning.h"

namespace score {
namespace {

using gdm::Cell;
using gdm::Effect;

// Rows over which every channel fades in the pattern after a carol's last
// one, so the menu's fade-out hears the last chord die away, not a restart.
constexpr int kTailFadeRows = 8;
// Notes shorter than this have no vibrato: a quick note is heard plainly.
constexpr int kVibratoNoteRows = 6;
// Steps of the player's vibrato position in one turn of its sine.
constexpr int kVibratoTurn = 64;
// How far a vibrato swings a note each way, and the most it may.
constexpr double kVibratoCents = 14;
constexpr double kWidestVibratoCents = 19;
// The tone portamento of a slurred note: its fastest, which crosses a tune's
// intervals in a tick.
constexpr std::uint8_t kFastestSlide = 0xFF;

void CheckRowLength(int speed, int bpm, int bar) {
  // A row lasts speed * 2.5 / BPM seconds.
  if (speed * 2500 < kMinRowMilliseconds * bpm) {
    throw ScoreError(bar, "a row lasts " + std::to_string(speed * 2500 / bpm) + " ms at speed " +
                              std::to_string(speed) + " and " + std::to_string(bpm) +
                              " BPM; the song scene needs at least " + std::to_string(kMinRowMilliseconds) +
                              " ms a row");
  }
}

bool IsNonVolume(const Effect& e) { return e.command != gdm::kNoEffect && e.command != gdm::kSetVolume; }

class Builder {
 public:
  Builder(const Score& s, int patterns) : s_(s) { module_.patterns.resize(static_cast<std::size_t>(patterns)); }

  Cell& At(int row, int channel) {
    return module_.patterns.at(static_cast<std::size_t>(PositionOfRow(row))).At(RowInPattern(row), channel);
  }
  bool Inside(int row) const { return PositionOfRow(row) < static_cast<int>(module_.patterns.size()); }

  // Puts an effect that is not "set volume" into a cell of `channel`, or of
  // the first channel that has room on that row; a vibrato gives way.
  void PlaceControl(int row, int channel, Effect effect) {
    const int channels = s_.ChannelCount();
    for (int k = 0; k < channels; ++k) {
      auto& slots = At(row, (channel + k) % channels).effects;
      const auto blocks = [](const Effect& e) { return IsNonVolume(e) && e.command != gdm::kVibrato; };
      if (blocks(slots[0]) || blocks(slots[1])) continue;
      for (auto& slot : slots) {
        if (slot.command == gdm::kVibrato) slot = Effect{};
      }
      (slots[0].command == gdm::kNoEffect ? slots[0] : slots[1]) = effect;
      return;
    }
    throw ScoreError(s_.BarOfRow(row), "no channel has room for a tempo change on this row");
  }

  void Part(const std::vector<NoteEvent>& part, int channel, bool legato) {
    const NoteEvent* sounding = nullptr;
    const NoteEvent* before = nullptr;  // the event just before, note or rest
    for (const auto& e : part) {
      if (!Inside(e.row)) break;
      if (e.pitch >= 0) {
        const bool follows = legato && before != nullptr && before->pitch >= 0 && before->instrument == e.instrument;
        if (follows && before->pitch == e.pitch) FadeBeforeRepeat(*before, e, channel);
        Note(e, channel, follows && before->pitch != e.pitch);
        sounding = &e;
      } else if (sounding != nullptr && Release(*sounding, e, channel)) {
        sounding = nullptr;
      }
      before = &e;
    }
  }

  void Tail(int first_row) {
    for (int row = first_row; row < first_row + kTailFadeRows; ++row) {
      for (int ch = 0; ch < s_.ChannelCount(); ++ch) {
        Effect& slot = At(row, ch).effects[0];
        if (slot.command == gdm::kNoEffect || slot.command == gdm::kVibrato) slot = Effect{gdm::kVolumeSlide, 0x02};
      }
    }
  }

  gdm::Module Take() { return std::move(module_); }

 private:
  // A slurred note keeps the sample sounding and slides its pitch to the new
  // note at the fastest speed, there by the row's second tick. Striking it
  // instead would thump in a player that ends a note by ramping its last
  // output value to zero, when that value is near a peak of the wave.
  void Note(const NoteEvent& e, int channel, bool slurred) {
    const int octave = e.pitch / 12;
    if (octave > 7) throw ScoreError(s_.BarOfRow(e.row), "a note above the top octave 7");
    Cell& cell = At(e.row, channel);
    cell.note = gdm::Note(octave, e.pitch % 12);
    cell.instrument = slurred ? 0 : static_cast<std::uint8_t>(InstrumentIndex(e.instrument) + 1);
    cell.effects[0] = Effect{gdm::kSetVolume, static_cast<std::uint8_t>(Volume(e))};
    if (slurred) cell.effects[1] = Effect{gdm::kTonePortamento, kFastestSlide};
    const Instrument& in = s_.FindInstrument(e.instrument);
    if (!slurred) vibrato_position_[channel] = 0;  // a struck note starts its vibrato's sine afresh
    if (in.vibrato != 0 && e.length >= kVibratoNoteRows) Vibrato(e, channel, in.vibrato);
  }

  // A long note sings plainly for its first half, then with a vibrato that
  // swings sharp first. Its depth waits for the samples' rates (see
  // SetVibratoDepths). The row before, a fine vibrato of the least depth,
  // inaudible, moves the vibrato's sine on past its flat side, about half a
  // turn from where it stands: the row's ticks after the first each step it
  // by the speed. A struck note's sine stands at its start; a slurred note's
  // where the vibratos before it left it.
  void Vibrato(const NoteEvent& e, int channel, int speed) {
    const int start = e.row + e.length / 2;
    const int steps = std::max(1, s_.speed - 1);
    const int half_turn = std::clamp((kVibratoTurn / 2 + steps - 1) / steps, 1, 15);
    int& position = vibrato_position_[channel];
    // The sine's sharp side is its second half: land in it, as near as may be
    // to where a struck note's vibrato starts.
    const int struck_start = half_turn * steps % kVibratoTurn;
    const auto landing = [&](int push) { return (position + push * steps) % kVibratoTurn; };
    const auto miss = [&](int push) {
      const int at = landing(push);
      return at < kVibratoTurn / 2 ? kVibratoTurn : std::abs(at - struck_start);
    };
    int push = half_turn;
    for (int p = 1; p <= 15; ++p) {
      if (miss(p) < miss(push)) push = p;
    }
    if (Inside(start - 1))
      At(start - 1, channel).effects[0] = Effect{gdm::kFineVibrato, static_cast<std::uint8_t>(push << 4 | 1)};
    position = landing(push);
    for (int r = start; r < e.row + e.length && Inside(r); ++r) {
      At(r, channel).effects[0] = Effect{gdm::kVibrato, static_cast<std::uint8_t>(speed << 4 | 1)};
      position = (position + speed * steps) % kVibratoTurn;
    }
  }

  // A legato voice strikes a repeated pitch again; the note before fades
  // over its last row to the least volume, 1, first, so that a player which
  // ends it by ramping its last output value to zero ends it quietly. It
  // stops short of 0, where such a player would end the note in the fade.
  // A slurred note of one row has no room for the fade.
  void FadeBeforeRepeat(const NoteEvent& note, const NoteEvent& repeat, int channel) {
    Cell& cell = At(repeat.row - 1, channel);
    if (cell.effects[1].command != gdm::kNoEffect) return;
    const int ticks = std::max(1, s_.speed - 1);
    const int step = std::clamp((Volume(note) - 1) / ticks, 1, 15);
    const int from = std::min(Volume(note), 1 + step * ticks);
    cell.effects[0] = Effect{gdm::kSetVolume, static_cast<std::uint8_t>(from)};
    cell.effects[1] = Effect{gdm::kVolumeSlide, static_cast<std::uint8_t>(step)};
  }

  // A rest after a note: the note fades over the instrument's release rows,
  // or is cut at once for a release of 0; ringing instruments are left alone
  // unless the rest damps them. False when the note rings on, so that a later
  // rest may still damp it.
  bool Release(const NoteEvent& note, const NoteEvent& rest, int channel) {
    const Instrument& in = s_.FindInstrument(note.instrument);
    if (in.ring && !rest.damp) return false;
    if (in.release == 0) {
      At(rest.row, channel).effects[0] = Effect{gdm::kExtended, 0xC0};
      return true;
    }
    const int rows = std::min(in.release, rest.length);
    const int ticks = std::max(1, (s_.speed - 1) * rows);
    const int step = std::clamp((Volume(note) + ticks - 1) / ticks, 1, 15);
    for (int r = rest.row; r < rest.row + rows && Inside(r); ++r) {
      At(r, channel).effects[0] = Effect{gdm::kVolumeSlide, static_cast<std::uint8_t>(step)};
    }
    return true;
  }

  int Volume(const NoteEvent& e) const { return (e.volume * s_.level_percent + 50) / 100; }

  int InstrumentIndex(const std::string& name) const {
    for (std::size_t i = 0; i < s_.instruments.size(); ++i) {
      if (s_.instruments[i].name == name) return static_cast<int>(i);
    }
    throw ScoreError(0, "no instrument is called \"" + name + "\"");
  }

  const Score& s_;
  gdm::Module module_;
  std::map<int, int> vibrato_position_;  // by channel: the vibrato's sine, in steps of kVibratoTurn
};

std::vector<LyricRecord> LyricRecords(const Score& s, const fontmetrics::FontMetrics& font) {
  std::vector<LyricRecord> records;
  for (const auto& w : s.words) {
    const int bar = s.BarOfRow(w.row);
    const int position = PositionOfRow(w.row);
    if (position >= kLyricPositions) {
      throw ScoreError(bar, "\"" + w.text + "\" is sung in order position " + std::to_string(position) +
                                ", but the lyric table holds positions 0 to " + std::to_string(kLyricPositions - 1));
    }
    if (w.text.find('"') != std::string::npos) {
      throw ScoreError(bar, "\"" + w.text + "\" holds a double quote, which a lyric record cannot carry");
    }
    const auto measure = fontmetrics::MeasureText(font, w.text);
    if (!measure.missing.empty()) {
      throw ScoreError(bar,
                       "\"" + w.text + "\" holds \"" + measure.missing + "\", for which the font sheet has no glyph");
    }
    records.push_back({position, RowInPattern(w.row), w.text});
  }
  return records;
}

// The scene draws the words of a half-pattern one after another, each
// followed by a blank, on one line from x = 0.
void CheckLines(const Score& s, const std::vector<LyricRecord>& records, const fontmetrics::FontMetrics& font) {
  std::map<std::pair<int, int>, std::string> lines;
  for (const auto& r : records) lines[{r.position, r.row / kHalfPatternRows}] += r.text + " ";
  for (const auto& [half, line] : lines) {
    const auto measure = fontmetrics::MeasureText(font, line);
    if (measure.FitsFrom(0)) continue;
    const int first_row = half.second * kHalfPatternRows;
    throw ScoreError(s.BarOfRow(half.first * gdm::kRows + first_row),
                     "the words of rows " + std::to_string(first_row) + " to " +
                         std::to_string(first_row + kHalfPatternRows - 1) + " of order position " +
                         std::to_string(half.first) + " (\"" + line + "\") need " +
                         std::to_string(measure.glyph_extent) + " pixels; the line holds " +
                         std::to_string(fontmetrics::kLastColumn + 1));
  }
}

// Each line of words the scene shows ends where a phrase ends, so that a
// pick-up sung before its bar starts the next line instead of trailing the
// line before: let the patterns begin with the pick-up (a "pickup" setting),
// or mark a break inside a long phrase with "/".
void CheckPhrases(const Score& s) {
  for (std::size_t i = 0; i + 1 < s.words.size(); ++i) {  // the last line has no next one to run into
    const Word& w = s.words[i];
    const int line = w.row / kHalfPatternRows;
    if (w.ends_phrase || s.words[i + 1].row / kHalfPatternRows == line) continue;
    const int first_row = RowInPattern(line * kHalfPatternRows);
    throw ScoreError(s.BarOfRow(w.row),
                     "the words of rows " + std::to_string(first_row) + " to " +
                         std::to_string(first_row + kHalfPatternRows - 1) + " of order position " +
                         std::to_string(PositionOfRow(w.row)) + " end on \"" + w.text +
                         "\", inside a phrase that goes on in the next line; start the patterns with its pick-up "
                         "(pickup) or mark a break in the phrase with /");
  }
}

// The song scene leaves at row 63 of the last position with words: nothing
// may start after it.
void CheckEnding(const Score& s, int last_position) {
  const int end_row = (last_position + 1) * gdm::kRows;
  for (const auto& v : s.voices) {
    for (const auto& part : v.parts) {
      for (const auto& e : part) {
        if (e.pitch >= 0 && e.row >= end_row) {
          throw ScoreError(s.BarOfRow(e.row), "voice " + v.name + " plays after row 63 of order position " +
                                                  std::to_string(last_position) +
                                                  ", the last with words, where the song scene ends the song");
        }
      }
    }
  }
}

}  // namespace

Compiled Arrange(const Score& s, const fontmetrics::FontMetrics& font) {
  Compiled out;
  CheckRowLength(s.speed, s.bpm, 1);
  for (const auto& mark : s.tempo_marks) CheckRowLength(s.speed, mark.bpm, s.BarOfRow(mark.row));
  if (s.ChannelCount() > gdm::kMaxChannels) {
    throw ScoreError(0, "the voices need " + std::to_string(s.ChannelCount()) + " channels; a module has " +
                            std::to_string(gdm::kMaxChannels));
  }
  int patterns = (s.length_rows + gdm::kRows - 1) / gdm::kRows;
  if (s.loops && s.length_rows % gdm::kRows != 0) {
    const auto longest = std::max_element(s.voices.begin(), s.voices.end(),
                                          [](const Voice& a, const Voice& b) { return a.length_rows < b.length_rows; });
    throw ScoreError(s.BarOfRow(s.length_rows - 1),
                     "a piece that loops must fill whole patterns of 64 rows; voice " + longest->name + " ends " +
                         std::to_string(s.length_rows % gdm::kRows) + " rows into its last");
  }
  if (!s.words.empty()) {
    out.lyrics = LyricRecords(s, font);
    CheckLines(s, out.lyrics, font);
    out.last_lyric_position = out.lyrics.back().position;
    CheckEnding(s, out.last_lyric_position);
    CheckPhrases(s);
    patterns = out.last_lyric_position + 2;  // the last sung pattern and its fading tail
  }
  if (patterns == 0) throw ScoreError(0, "the score has no notes");

  Builder b(s, patterns);
  for (const auto& v : s.voices) {
    for (std::size_t ch = 0; ch < v.parts.size(); ++ch)
      b.Part(v.parts[ch], v.first_channel + static_cast<int>(ch), v.legato);
  }
  if (!s.tempo_marks.empty()) {
    // Set the opening tempo again at the start, so a loop starts as the first pass did.
    b.PlaceControl(0, 0, Effect{gdm::kSetSpeed, static_cast<std::uint8_t>(s.speed)});
    b.PlaceControl(0, 1, Effect{gdm::kSetBpm, static_cast<std::uint8_t>(s.bpm)});
  }
  for (const auto& mark : s.tempo_marks) {
    if (b.Inside(mark.row))
      b.PlaceControl(mark.row, mark.voice_channel, Effect{gdm::kSetBpm, static_cast<std::uint8_t>(mark.bpm)});
  }
  if (out.last_lyric_position >= 0) b.Tail((out.last_lyric_position + 1) * gdm::kRows);

  out.module = b.Take();
  out.module.title = s.title.substr(0, 32);
  out.module.author = s.author.substr(0, 32);
  out.module.speed = static_cast<std::uint8_t>(s.speed);
  out.module.bpm = static_cast<std::uint8_t>(s.bpm);
  for (const auto& v : s.voices) {
    for (int ch = 0; ch < v.channels; ++ch) out.module.channel_pans.push_back(static_cast<std::uint8_t>(v.pan));
  }
  for (int i = 0; i < patterns; ++i) out.module.orders.push_back(static_cast<std::uint8_t>(i));
  return out;
}

namespace {

int CellPitch(const Cell& cell) { return (cell.note >> 4) * 12 + (cell.note & 15) - 1; }

// The pitches each sample number (1-based) plays in the module's patterns,
// in two sets: those of the runs that start on a note of each tuning group.
// A slurred note names no sample and plays from the one before it.
std::map<int, std::array<std::set<int>, 2>> PitchesBySample(const gdm::Module& m) {
  std::map<int, std::array<std::set<int>, 2>> pitches;
  for (std::size_t ch = 0; ch < m.channel_pans.size(); ++ch) {
    int sample = 0, group = 0;
    for (const int order : m.orders) {
      for (const auto& row : m.patterns[static_cast<std::size_t>(order)].rows) {
        const Cell& cell = row[ch];
        if (cell.note == 0) continue;
        if (cell.instrument != 0) {
          sample = cell.instrument;
          group = tuning::NoteGroup(CellPitch(cell));
        }
        if (sample != 0) pitches[sample][static_cast<std::size_t>(group)].insert(CellPitch(cell));
      }
    }
  }
  return pitches;
}

// Points the notes of one group of an instrument at another sample; the
// notes slurred from one of them follow it.
void MoveGroup(gdm::Module& m, int instrument, int group, int sample) {
  for (auto& pattern : m.patterns) {
    for (auto& row : pattern.rows) {
      for (auto& cell : row) {
        if (cell.note == 0 || cell.instrument != instrument) continue;
        if (tuning::NoteGroup(CellPitch(cell)) == group) cell.instrument = static_cast<std::uint8_t>(sample);
      }
    }
  }
}

// Each vibrato's depth, now that the samples' rates are known: the one that
// swings its note nearest kVibratoCents.
void SetVibratoDepths(gdm::Module& m) {
  for (int ch = 0; ch < static_cast<int>(m.channel_pans.size()); ++ch) {
    int pitch = -1, sample = 0;
    for (const int order : m.orders) {
      for (auto& row : m.patterns[order].rows) {
        Cell& cell = row[static_cast<std::size_t>(ch)];
        if (cell.note != 0) pitch = CellPitch(cell);
        if (cell.instrument != 0) sample = cell.instrument;
        for (auto& e : cell.effects) {
          if (e.command != gdm::kVibrato || pitch < 0 || sample == 0) continue;
          const int c4_rate = m.samples.at(static_cast<std::size_t>(sample - 1)).c4_rate;
          // Depths go in whole steps: the nearest to kVibratoCents as a listener hears it, by ratio.
          const double step = tuning::VibratoCents(pitch, c4_rate, 1);
          int depth = 1;
          for (int d = 2; d <= 15; ++d) {
            if (std::abs(std::log(d * step / kVibratoCents)) < std::abs(std::log(depth * step / kVibratoCents)))
              depth = d;
          }
          e.parameter = static_cast<std::uint8_t>((e.parameter & 0xF0) | depth);
        }
      }
    }
  }
}

}  // namespace

Compiled Compile(const Score& s, const fontmetrics::FontMetrics& font) {
  Compiled out = Arrange(s, font);
  const auto played = PitchesBySample(out.module);
  // Each instrument plays from one sample tuned for its notes of one group;
  // notes of the other group get a sample of their own, added after all the
  // instruments.
  std::vector<std::pair<int, int>> extra;  // instrument number and group
  const auto add = [&](const Instrument& in, const std::vector<int>& pitches) {
    const double nominal = synth::SoundingC4Rate(synth::Render(in));
    // A vibrato of the least depth must not swing the highest note too wide.
    double highest = 65535;
    for (int pitch : pitches) {
      if (in.vibrato != 0)
        highest = std::min<double>(highest, tuning::HighestRateForVibrato(pitch, kWidestVibratoCents));
    }
    const auto tuned = tuning::Tune(pitches.empty() ? std::vector<int>{48} : pitches, nominal, highest);
    const auto sound = synth::Render(in, tuned.sounding_c4 / nominal);
    auto sample = synth::ToSample(sound, in.name, 64, in.gain_percent);
    sample.c4_rate = static_cast<std::uint16_t>(tuned.c4_rate);
    out.module.samples.push_back(std::move(sample));
    out.sounding_c4.push_back(synth::SoundingC4Rate(sound));
  };
  for (std::size_t i = 0; i < s.instruments.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::vector<int> groups[2];
    if (const auto it = played.find(number); it != played.end()) {
      for (int g = 0; g < 2; ++g) groups[g].assign(it->second[g].begin(), it->second[g].end());
    }
    const int own = groups[0].empty() ? 1 : 0;
    add(s.instruments[i], groups[own]);
    if (own == 0 && !groups[1].empty()) extra.push_back({number, 1});
  }
  for (const auto& [number, group] : extra) {
    const auto& in = s.instruments[static_cast<std::size_t>(number - 1)];
    const auto& set = played.at(number)[static_cast<std::size_t>(group)];
    add(in, std::vector<int>(set.begin(), set.end()));
    MoveGroup(out.module, number, group, static_cast<int>(out.module.samples.size()));
  }
  SetVibratoDepths(out.module);
  return out;
}

std::string LyricFileText(const std::vector<LyricRecord>& records) {
  std::string text;
  for (const auto& r : records) {
    const bool quote = r.text.find(',') != std::string::npos;
    text += std::to_string(r.position) + "," + std::to_string(r.row) + "," + (quote ? "\"" : "") + r.text +
            (quote ? "\"" : "") + "\r\n";
  }
  return text;
}

}  // namespace score
