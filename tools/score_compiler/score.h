// SPDX-License-Identifier: MIT
#pragma once
// A piece of music as written in a score file: instruments, voices with their
// notes on a row grid, and the words sung on the melody's notes.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace score {

// A fault in a score, with the bar it is in (0 when it concerns no bar).
class ScoreError : public std::runtime_error {
 public:
  ScoreError(int bar, const std::string& what)
      : std::runtime_error(bar > 0 ? "bar " + std::to_string(bar) + ": " + what : what), bar_(bar) {}
  int bar() const { return bar_; }

 private:
  int bar_;
};

struct Instrument {
  std::string name;
  std::string synth;                          // the sound recipe, see synth.h
  std::map<std::string, std::string> params;  // key=value settings of the recipe
  int release = 1;                            // rows over which a note fades when a rest follows
  bool ring = false;                          // a rest leaves the note ringing
  int vibrato = 0;                            // speed (1..15) of the vibrato on long notes, 0 none
  // The sample's peak, in percent of full scale. A quiet voice made softer
  // plays at higher volumes, so the least volume, 1, where a fading note
  // ends, is softer beside its notes.
  int gain_percent = 100;
};

// One sounding note on one channel of a voice.
struct NoteEvent {
  int row = 0;     // absolute row from the start of the piece
  int length = 0;  // rows until the next event of the channel
  int pitch = -1;  // semitones above C0 (C4 = 48); -1 for a rest
  std::string instrument;
  int volume = 48;    // 0..64
  bool sung = false;  // a melody note that may carry a syllable
  bool damp = false;  // a rest that silences even a ringing instrument
};

struct TempoMark {
  int row = 0;
  int voice_channel = 0;  // the module channel the change is written on
  int bpm = 0;
  // Rows over which the tempo moves evenly to bpm from the one before, a
  // step on every row; 0 changes it at once. The parser spreads a gradual
  // change into a mark on each row, so a parsed score holds none.
  int rows = 0;
};

struct Voice {
  std::string name;
  std::string instrument;
  int pan = 8;
  int channels = 1;
  int first_channel = 0;  // module channel of this voice's first channel
  // A sustained voice holds a pitch that a channel repeats straight after
  // itself instead of striking it again, so held chords do not pump.
  bool hold = false;
  // A voice that spreads deals its single notes to its channels in turn, so
  // each rings on under the next ones, as a harp's strings do, until its
  // channel comes round again.
  bool spread = false;
  // A legato voice slurs a note into the next of another pitch when no rest
  // parts them: the pitch moves on without striking the sound again.
  bool legato = false;
  int length_rows = 0;
  std::vector<std::vector<NoteEvent>> parts;  // one list per channel
  // An echo plays another voice's notes later and softer.
  std::string echo_of;
  int echo_delay = 0;    // rows
  int echo_percent = 0;  // of the source's volume
};

// A word as shown on screen: its text and the row where its first syllable
// is sung.
struct Word {
  int row = 0;
  std::string text;
  // The word ends a phrase: its text ends in a stop, a comma, a colon, a
  // semicolon, "!" or "?", or the score marks a break after it with "/".
  bool ends_phrase = false;
};

struct Score {
  std::string title;
  std::string author;
  int speed = 6;
  int bpm = 125;
  int bar_rows = 16;
  // Rows before bar 1, a pick-up: the piece's patterns, and the lines of
  // words the song scene shows, begin that many rows before a bar line.
  int pickup_rows = 0;
  // Percent of every note's volume, to even out the loudness of the pieces;
  // the module's master volume stays at full, which some players ignore.
  int level_percent = 100;
  int accent = 0;      // volume added on the first beat, less on weaker ones
  bool loops = false;  // plays round and round (the menu music)
  std::vector<Instrument> instruments;
  std::vector<Voice> voices;
  std::vector<TempoMark> tempo_marks;
  std::string sung_voice;  // the voice that the words belong to
  std::vector<Word> words;
  int length_rows = 0;  // the longest voice

  const Instrument& FindInstrument(const std::string& name) const;
  // Bar 0 is the pick-up.
  int BarOfRow(int row) const { return row < pickup_rows ? 0 : (row - pickup_rows) / bar_rows + 1; }
  int BarStartRow(int bar) const { return bar < 1 ? 0 : pickup_rows + (bar - 1) * bar_rows; }
  int ChannelCount() const;
};

// Parses the text of a score. Throws ScoreError naming the bar and the fault.
Score ParseScore(std::string_view text);

}  // namespace score
