// SPDX-License-Identifier: MIT
// The score file's parser: settings, instruments, voices, phrases, words.
#include "tools/score_compiler/score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace score {
namespace {

constexpr int kMaxVolume = 64;
constexpr int kMaxPhraseDepth = 16;
// A module holds at most 255 order positions of 64 rows; phrases repeated
// within phrases must not run away either.
constexpr int kMaxRows = 255 * 64;
constexpr long kMaxTokens = 1'000'000;

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string word;
  while (in >> word) {
    if (word[0] == '#') break;  // a comment runs to the end of the line
    out.push_back(word);
  }
  return out;
}

int ToInt(const std::string& text, int bar, const std::string& what) {
  int value = 0;
  int base = 10;
  std::string_view digits = text;
  if (digits.starts_with("0x")) {
    base = 16;
    digits.remove_prefix(2);
  }
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    throw ScoreError(bar, what + " is not a number: \"" + text + "\"");
  }
  return value;
}

int RequireRange(int value, int low, int high, int bar, const std::string& what) {
  if (value < low || value > high) {
    throw ScoreError(
        bar, what + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

// "c4" = 48, "f#3", "bb2"; -1 when the text is no pitch.
int ParsePitch(std::string_view text) {
  static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') return -1;
  int semitone = kSteps[text[0] - 'a'];
  std::size_t at = 1;
  if (text[at] == '#') {
    ++semitone;
    ++at;
  } else if (text[at] == 'b' && at + 1 < text.size()) {
    --semitone;
    ++at;
  }
  if (at + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
  const int pitch = (text[at] - '0') * 12 + semitone;
  return pitch >= 0 && pitch < 96 ? pitch : -1;
}

int NamedVolume(const std::string& name) {
  static const std::map<std::string, int> kLevels = {{"pp", 16}, {"p", 24}, {"mp", 32},
                                                     {"mf", 40}, {"f", 50}, {"ff", 60}};
  const auto it = kLevels.find(name);
  return it == kLevels.end() ? -1 : it->second;
}

struct Drum {
  std::string instrument;
  int pitch = 48;
};

// What a voice is doing while its tokens are read.
struct VoiceCursor {
  int row = 0;
  int bar_start = 0;
  int duration = 4;
  int volume = 40;
  bool tie = false;
  bool damp = false;             // "x": what still rings stops at the next note or rest
  std::size_t next_channel = 0;  // where a spreading voice puts its next single note
  int short_bar_end = -1;        // where a last bar short by the pick-up ends
};

class Parser {
 public:
  Score Parse(std::string_view text);

 private:
  using Words = std::vector<std::string>;
  void Directive(const Words& words);
  bool NumberSetting(const Words& words);
  void NeedValues(const Words& words, std::size_t values) const;
  void Title(const Words& words);
  void Author(const Words& words);
  void Loop(const Words& words);
  void AddInstrument(const Words& words);
  void AddVoice(const Words& words);
  void AddDrum(const Words& words);
  void OpenPhrase(const Words& words);
  void OpenPlay(const Words& words);
  void OpenWords(const Words& words);
  Instrument ParseInstrument(const Words& words) const;
  Voice ParseVoice(const Words& words);
  void Body(const Words& words);
  void Token(std::size_t voice, const std::string& token, int depth);
  void BarLine(std::size_t voice);
  void PlayPhrase(std::size_t voice, const std::string& token, int depth);
  void SetVolume(std::size_t voice, const std::string& token);
  void MarkTempo(std::size_t voice, const std::string& token);
  void PlayNotes(std::size_t voice, const std::string& token);
  void Notes(std::size_t voice, std::string_view body, int duration, bool tie);
  void AddEvent(std::size_t voice, std::size_t channel, int pitch, const std::string& instrument, int duration);
  void Continue(std::size_t voice, std::size_t channel, int duration);
  void AssignWords();
  void MakeEcho(Voice& echo);
  void SpreadTempoChanges();
  void Finish();
  // Metric stress: the first beat of a bar most, then the middle, the other
  // beats as written, eighths and sixteenths between them a little softer.
  int Accent(int row) const {
    const int at = ((row - score_.pickup_rows) % score_.bar_rows + score_.bar_rows) % score_.bar_rows;
    const int beat = std::max(1, score_.bar_rows / 4);
    if (at == 0) return score_.accent;
    if (at * 2 == score_.bar_rows) return score_.accent / 2;
    if (at % beat == 0) return 0;
    return at % std::max(1, beat / 2) == 0 ? -score_.accent / 2 : -score_.accent;
  }
  int Bar(std::size_t voice) const { return score_.BarOfRow(cursors_[voice].row); }
  std::size_t VoiceIndex(const std::string& name, int bar) const;

  Score score_;
  std::map<std::string, Drum> drums_;
  std::map<std::string, std::vector<std::string>> phrases_;
  std::vector<VoiceCursor> cursors_;
  struct WordBlock {
    int bar = 0;
    std::vector<std::string> syllables;
  };
  std::vector<WordBlock> word_blocks_;

  enum class Block { kNone, kPlay, kPhrase, kWords } block_ = Block::kNone;
  std::size_t play_voice_ = 0;
  std::string phrase_name_;
  int line_ = 0;
  long tokens_ = 0;
};

std::size_t Parser::VoiceIndex(const std::string& name, int bar) const {
  for (std::size_t i = 0; i < score_.voices.size(); ++i) {
    if (score_.voices[i].name == name) return i;
  }
  throw ScoreError(bar, "no voice is called \"" + name + "\"");
}

Score Parser::Parse(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line_;
    const auto words = SplitWords(text.substr(start, end - start));
    start = end + 1;
    if (words.empty()) continue;
    static const std::vector<std::string> kDirectives = {"title",  "author", "speed", "bpm",        "bar",   "pickup",
                                                         "level",  "accent", "loop",  "instrument", "voice", "drum",
                                                         "phrase", "end",    "play",  "words"};
    if (std::find(kDirectives.begin(), kDirectives.end(), words[0]) != kDirectives.end()) {
      Directive(words);
    } else {
      Body(words);
    }
  }
  Finish();
  return std::move(score_);
}

Instrument Parser::ParseInstrument(const Words& w) const {
  Instrument in;
  in.name = w[1];
  in.synth = w[2];
  for (std::size_t i = 3; i < w.size(); ++i) {
    const auto eq = w[i].find('=');
    const std::string key = w[i].substr(0, eq);
    const std::string value = eq == std::string::npos ? "1" : w[i].substr(eq + 1);
    if (key == "release") {
      in.release = RequireRange(ToInt(value, 0, key), 0, 64, 0, "release");
    } else if (key == "ring") {
      in.ring = value != "0";
    } else if (key == "vibrato") {
      in.vibrato = RequireRange(ToInt(value, 0, key), 0, 15, 0, "vibrato speed");
    } else if (key == "gain") {
      in.gain_percent = RequireRange(ToInt(value, 0, key), 1, 100, 0, "gain");
    } else {
      in.params[key] = value;  // the sound recipe's own settings
    }
  }
  return in;
}

Voice Parser::ParseVoice(const Words& w) {
  score_.FindInstrument(w[2]);
  Voice v;
  v.name = w[1];
  v.instrument = w[2];
  for (std::size_t i = 3; i < w.size(); ++i) {
    if (w[i] == "sings") {
      score_.sung_voice = v.name;
    } else if (w[i] == "hold") {
      v.hold = true;
    } else if (w[i] == "spread") {
      v.spread = true;
    } else if (w[i] == "legato") {
      v.legato = true;
    } else if (w[i].starts_with("pan=")) {
      v.pan = RequireRange(ToInt(w[i].substr(4), 0, "pan"), 0, 15, 0, "pan");
    } else if (w[i].starts_with("channels=")) {
      v.channels = RequireRange(ToInt(w[i].substr(9), 0, "channels"), 1, 8, 0, "channels");
    } else if (w[i].starts_with("echo=")) {  // echo=VOICE,ROWS,PERCENT
      std::string echo = w[i].substr(5);
      std::replace(echo.begin(), echo.end(), ',', ' ');
      const auto fields = SplitWords(echo);
      if (fields.size() != 3) throw ScoreError(0, "voice " + v.name + ": echo needs VOICE,ROWS,PERCENT");
      v.echo_of = fields[0];
      v.channels = score_.voices[VoiceIndex(fields[0], 0)].channels;
      v.echo_delay = RequireRange(ToInt(fields[1], 0, "echo delay"), 1, 64, 0, "echo delay");
      v.echo_percent = RequireRange(ToInt(fields[2], 0, "echo volume"), 1, 100, 0, "echo volume");
    } else {
      throw ScoreError(0, "voice " + v.name + ": unknown setting \"" + w[i] + "\"");
    }
  }
  v.parts.resize(static_cast<std::size_t>(v.channels));
  return v;
}

// Rest of the line from word `from` on, as one text.
std::string Joined(const std::vector<std::string>& w, std::size_t from) {
  std::string joined;
  for (std::size_t i = from; i < w.size(); ++i) joined += (i > from ? " " : "") + w[i];
  return joined;
}

void Parser::NeedValues(const Words& w, std::size_t values) const {
  if (w.size() < values + 1) {
    throw ScoreError(
        0, "line " + std::to_string(line_) + ": \"" + w[0] + "\" needs " + std::to_string(values) + " values");
  }
}

// The numeric settings, one value each within its range.
bool Parser::NumberSetting(const Words& w) {
  struct Number {
    const char* name;
    int Score::*field;
    int low, high;
  };
  static constexpr Number kNumbers[] = {{"speed", &Score::speed, 1, 255},  {"bpm", &Score::bpm, 32, 255},
                                        {"bar", &Score::bar_rows, 1, 64},  {"level", &Score::level_percent, 1, 100},
                                        {"accent", &Score::accent, 0, 16}, {"pickup", &Score::pickup_rows, 0, 63}};
  for (const auto& n : kNumbers) {
    if (w[0] != n.name) continue;
    NeedValues(w, 1);
    score_.*n.field = RequireRange(ToInt(w[1], 0, w[0]), n.low, n.high, 0, w[0]);
    return true;
  }
  return false;
}

void Parser::Directive(const Words& w) {
  block_ = Block::kNone;
  if (NumberSetting(w)) return;
  struct Kind {
    const char* name;
    std::size_t values;  // at least
    void (Parser::*read)(const Words&);
  };
  static constexpr Kind kKinds[] = {{"title", 0, &Parser::Title},       {"author", 0, &Parser::Author},
                                    {"loop", 0, &Parser::Loop},         {"instrument", 2, &Parser::AddInstrument},
                                    {"voice", 2, &Parser::AddVoice},    {"drum", 2, &Parser::AddDrum},
                                    {"phrase", 1, &Parser::OpenPhrase}, {"play", 1, &Parser::OpenPlay},
                                    {"words", 1, &Parser::OpenWords}};
  for (const Kind& k : kKinds) {
    if (w[0] != k.name) continue;
    NeedValues(w, k.values);
    (this->*k.read)(w);
    return;
  }
  // "end" closes a phrase: block_ is already reset.
}

void Parser::Title(const Words& w) { score_.title = Joined(w, 1); }
void Parser::Author(const Words& w) { score_.author = Joined(w, 1); }
void Parser::Loop(const Words&) { score_.loops = true; }
void Parser::AddInstrument(const Words& w) { score_.instruments.push_back(ParseInstrument(w)); }

void Parser::AddVoice(const Words& w) {
  if (score_.pickup_rows >= score_.bar_rows) {
    throw ScoreError(0, "a pick-up of " + std::to_string(score_.pickup_rows) + " rows is not shorter than a bar");
  }
  score_.voices.push_back(ParseVoice(w));
  cursors_.emplace_back();
  // The first bar line comes after the pick-up.
  if (score_.pickup_rows > 0) cursors_.back().bar_start = score_.pickup_rows - score_.bar_rows;
}

void Parser::AddDrum(const Words& w) {
  score_.FindInstrument(w[2]);
  const int pitch = w.size() > 3 ? ParsePitch(w[3]) : 48;
  if (pitch < 0) throw ScoreError(0, "drum " + w[1] + ": \"" + w[3] + "\" is no pitch");
  drums_[w[1]] = Drum{w[2], pitch};
}

void Parser::OpenPhrase(const Words& w) {
  block_ = Block::kPhrase;
  phrase_name_ = w[1];
  phrases_[phrase_name_].clear();
  // A short phrase may stand on its line: "phrase NAME tokens... end".
  if (w.size() > 2) {
    const bool closed = w.back() == "end";
    phrases_[phrase_name_].assign(w.begin() + 2, w.end() - (closed ? 1 : 0));
    if (closed) block_ = Block::kNone;
  }
}

void Parser::OpenPlay(const Words& w) {
  block_ = Block::kPlay;
  play_voice_ = VoiceIndex(w[1], 0);
}

void Parser::OpenWords(const Words& w) {
  block_ = Block::kWords;
  word_blocks_.push_back({ToInt(w[1], 0, "words bar"), {}});
}

void Parser::Body(const Words& w) {
  switch (block_) {
    case Block::kPlay:
      for (const auto& token : w) Token(play_voice_, token, 0);
      return;
    case Block::kPhrase: phrases_[phrase_name_].insert(phrases_[phrase_name_].end(), w.begin(), w.end()); return;
    case Block::kWords:
      word_blocks_.back().syllables.insert(word_blocks_.back().syllables.end(), w.begin(), w.end());
      return;
    case Block::kNone:
      throw ScoreError(
          0, "line " + std::to_string(line_) + ": \"" + w[0] + "\" stands outside a play, phrase or words block");
  }
}

void Parser::Token(std::size_t voice, const std::string& token, int depth) {
  if (++tokens_ > kMaxTokens) throw ScoreError(Bar(voice), "the phrases expand to more than a million notes");
  if (token == "|") return BarLine(voice);
  if (token == "x") {
    cursors_[voice].damp = true;
    return;
  }
  switch (token[0]) {
    case '*': return PlayPhrase(voice, token, depth);
    case '!': return SetVolume(voice, token);
    case '@': return MarkTempo(voice, token);
    default: return PlayNotes(voice, token);
  }
}

// Phrases may leave out their bar lines, so a bar line checks that whole
// bars have passed since the one before. After a pick-up, the last bar may
// be short by it, as the pick-up completes it.
void Parser::BarLine(std::size_t voice) {
  VoiceCursor& c = cursors_[voice];
  const int rows = (c.row - c.bar_start) % score_.bar_rows;
  const bool short_last = score_.pickup_rows > 0 && c.row > score_.pickup_rows &&
                          rows == score_.bar_rows - score_.pickup_rows && c.short_bar_end < 0;
  if (rows != 0 && !short_last) {
    throw ScoreError(score_.BarOfRow(c.row), "voice " + score_.voices[voice].name + " is " + std::to_string(rows) +
                                                 " rows into this bar at a bar line, a bar has " +
                                                 std::to_string(score_.bar_rows));
  }
  if (short_last) c.short_bar_end = c.row;
  c.bar_start = c.row;
}

// "*NAME" plays a phrase, "*NAME*N" N times, "*NAME:rows" a one-chord phrase
// for that many rows.
void Parser::PlayPhrase(std::size_t voice, const std::string& token, int depth) {
  std::string name = token.substr(1);
  if (const auto colon = name.find(':'); colon != std::string::npos) {
    const auto it = phrases_.find(name.substr(0, colon));
    if (it == phrases_.end() || it->second.size() != 1) {
      throw ScoreError(Bar(voice), "\"" + token + "\" needs a phrase of one chord");
    }
    Token(voice, it->second[0] + name.substr(colon), depth + 1);
    return;
  }
  int times = 1;
  if (const auto star = name.find('*'); star != std::string::npos) {
    times = ToInt(name.substr(star + 1), Bar(voice), "repeat count");
    name.resize(star);
  }
  const auto it = phrases_.find(name);
  if (it == phrases_.end()) throw ScoreError(Bar(voice), "no phrase is called \"" + name + "\"");
  if (depth >= kMaxPhraseDepth) throw ScoreError(Bar(voice), "phrase \"" + name + "\" calls itself");
  const auto tokens = it->second;  // a copy: the phrase table may not change, but stay safe
  for (int i = 0; i < times; ++i) {
    for (const auto& t : tokens) Token(voice, t, depth + 1);
  }
}

// "!48" or a named level sets the volume of the notes that follow.
void Parser::SetVolume(std::size_t voice, const std::string& token) {
  const std::string level = token.substr(1);
  const int named = NamedVolume(level);
  cursors_[voice].volume =
      named >= 0 ? named : RequireRange(ToInt(level, Bar(voice), "volume"), 0, kMaxVolume, Bar(voice), "volume");
}

// "@100" changes the tempo here; "@88:32" moves it there over 32 rows.
void Parser::MarkTempo(std::size_t voice, const std::string& token) {
  std::string mark = token.substr(1);
  int rows = 0;
  if (const auto colon = mark.find(':'); colon != std::string::npos) {
    rows = RequireRange(ToInt(mark.substr(colon + 1), Bar(voice), "tempo change rows"), 1, 1024, Bar(voice),
                        "tempo change rows");
    mark.resize(colon);
  }
  const int bpm = ToInt(mark, Bar(voice), "tempo");
  score_.tempo_marks.push_back(
      {cursors_[voice].row, static_cast<int>(voice), RequireRange(bpm, 32, 255, Bar(voice), "BPM"), rows});
}

// A note, chord, drum or rest with an optional ":rows" and a "~" tie.
void Parser::PlayNotes(std::size_t voice, const std::string& token) {
  std::string body = token;
  bool tie = false;
  if (body.back() == '~') {
    tie = true;
    body.pop_back();
  }
  VoiceCursor& c = cursors_[voice];
  int duration = c.duration;
  if (const auto colon = body.find(':'); colon != std::string::npos) {
    duration = RequireRange(ToInt(body.substr(colon + 1), Bar(voice), "duration"), 1, 1024, Bar(voice), "duration");
    body.resize(colon);
  }
  if (body.empty()) throw ScoreError(Bar(voice), "\"" + token + "\" holds no note");
  Notes(voice, body, duration, tie);
  c.duration = duration;
}

void Parser::Notes(std::size_t voice, std::string_view body, int duration, bool tie) {
  VoiceCursor& c = cursors_[voice];
  Voice& v = score_.voices[voice];
  std::vector<std::string> names;
  if (body.front() == '[' && body.back() == ']') {
    std::string inner(body.substr(1, body.size() - 2));
    std::replace(inner.begin(), inner.end(), ',', ' ');
    names = SplitWords(inner);
  } else {
    names.emplace_back(body);
  }
  if (names.size() > v.parts.size()) {
    throw ScoreError(Bar(voice), "voice " + v.name + " has " + std::to_string(v.parts.size()) +
                                     " channels, the chord " + std::string(body) + " needs " +
                                     std::to_string(names.size()));
  }
  // A spreading voice's single note goes to the next channel in turn; the
  // others go on with what they sound.
  const bool dealt = v.spread && names.size() == 1 && names[0] != "r";
  const std::size_t dealt_to = c.next_channel;
  if (dealt) c.next_channel = (c.next_channel + 1) % v.parts.size();
  for (std::size_t ch = 0; ch < v.parts.size(); ++ch) {
    if (dealt && ch != dealt_to) {
      Continue(voice, ch, duration);
      continue;
    }
    const std::size_t name = dealt ? 0 : ch;
    int pitch = -1;
    std::string instrument = v.instrument;
    if (name < names.size() && names[name] != "r") {
      const std::string& text = names[name];
      if (const auto drum = drums_.find(text); drum != drums_.end()) {
        pitch = drum->second.pitch;
        instrument = drum->second.instrument;
      } else if ((pitch = ParsePitch(text)) < 0) {
        throw ScoreError(Bar(voice), "\"" + text + "\" is neither a note, a rest nor a drum");
      }
    }
    AddEvent(voice, ch, pitch, instrument, duration);
  }
  c.row += duration;
  c.tie = tie;
  c.damp = false;
  if (c.row > kMaxRows) {
    throw ScoreError(score_.BarOfRow(c.row - 1), "voice " + v.name + " runs past the 255 patterns a module holds");
  }
}

void Parser::AddEvent(std::size_t voice, std::size_t channel, int pitch, const std::string& instrument, int duration) {
  VoiceCursor& c = cursors_[voice];
  auto& part = score_.voices[voice].parts[channel];
  // A tied or held note, or a rest after a rest, lengthens what is already
  // there; a rest after an "x" damps, unless what is there damped already.
  const bool tied = c.tie || score_.voices[voice].hold;
  const bool damp = c.damp && pitch < 0;
  if (!part.empty() && part.back().row + part.back().length == c.row &&
      ((tied && part.back().pitch == pitch && pitch >= 0) ||
       (pitch < 0 && part.back().pitch < 0 && (part.back().damp || !damp)))) {
    part.back().length += duration;
    return;
  }
  part.push_back(NoteEvent{.row = c.row,
                           .length = duration,
                           .pitch = pitch,
                           .instrument = instrument,
                           .volume = std::clamp(c.volume + Accent(c.row), 0, kMaxVolume),
                           .sung = pitch >= 0 && score_.voices[voice].name == score_.sung_voice && channel == 0,
                           .damp = damp});
}

// A channel goes on with what it sounds, note or rest, for `duration` rows;
// after an "x" it is damped instead.
void Parser::Continue(std::size_t voice, std::size_t channel, int duration) {
  const VoiceCursor& c = cursors_[voice];
  auto& part = score_.voices[voice].parts[channel];
  if (!c.damp && !part.empty() && part.back().row + part.back().length == c.row) {
    part.back().length += duration;
    return;
  }
  NoteEvent rest;
  rest.row = c.row;
  rest.length = duration;
  rest.damp = c.damp;
  part.push_back(rest);
}

void Parser::AssignWords() {
  if (word_blocks_.empty()) return;
  if (score_.sung_voice.empty()) throw ScoreError(0, "the score has words but no voice that sings");
  const auto& melody = score_.voices[VoiceIndex(score_.sung_voice, 0)].parts[0];
  for (const auto& block : word_blocks_) {
    const int first_row = score_.BarStartRow(block.bar);
    auto note =
        std::find_if(melody.begin(), melody.end(), [&](const NoteEvent& e) { return e.sung && e.row >= first_row; });
    bool joining = false;
    for (const auto& syllable : block.syllables) {
      if (syllable == "/") {  // a phrase breaks here
        if (!score_.words.empty()) score_.words.back().ends_phrase = true;
        continue;
      }
      if (note == melody.end()) {
        throw ScoreError(block.bar, "the words from here on have more syllables than the melody has notes");
      }
      if (syllable != "_") {
        std::string text = syllable;
        // "hol-" joins the next syllable; "one--" joins it keeping a hyphen.
        const bool joins_next = text.size() > 1 && text.back() == '-';
        if (joins_next) text.pop_back();
        if (joining) {
          score_.words.back().text += text;
        } else {
          score_.words.push_back({note->row, text});
        }
        joining = joins_next;
      }
      note = std::find_if(std::next(note), melody.end(), [](const NoteEvent& e) { return e.sung; });
    }
  }
  for (auto& w : score_.words) {
    if (std::string_view(",;:.!?").find(w.text.back()) != std::string_view::npos) w.ends_phrase = true;
  }
  std::stable_sort(score_.words.begin(), score_.words.end(),
                   [](const Word& a, const Word& b) { return a.row < b.row; });
  for (std::size_t i = 1; i < score_.words.size(); ++i) {
    if (score_.words[i].row == score_.words[i - 1].row) {
      throw ScoreError(score_.BarOfRow(score_.words[i].row), "two words are sung on one note");
    }
  }
}

// Whether two pitches stand a semitone apart, or a major seventh, give or
// take octaves: the intervals that rub.
bool Rubs(int a, int b) {
  const int interval = std::abs(a - b) % 12;
  return interval == 1 || interval == 11;
}

// The echo's notes are the source's, shifted and softened. Each sounds as
// long as its source note was written: the next echo note takes over from
// it, and where its source was followed by a rest, the echo of that rest
// damps it, ringing instrument or not. Where the source, moving on, stands a
// semitone from an echo note still sounding, the echo has faded an eighth
// note later, a passing second. In a piece that loops, what falls past
// the end sounds at the start, as it will on the next pass.
void Parser::MakeEcho(Voice& echo) {
  const Voice& source = score_.voices[VoiceIndex(echo.echo_of, 0)];
  if (!source.echo_of.empty()) throw ScoreError(0, "voice " + echo.name + " echoes an echo");
  const int length = score_.length_rows;
  // A damp fades the note over its instrument's release: it starts that
  // much before the eighth note is up.
  const int give_way = std::max(0, score_.bar_rows / 8 - score_.FindInstrument(echo.instrument).release);
  // The source's notes on every channel, and in a loop the next pass's too.
  std::vector<NoteEvent> heard;
  for (const auto& part : source.parts) {
    for (const auto& e : part) {
      if (e.pitch < 0) continue;
      heard.push_back(e);
      if (!score_.loops) continue;
      heard.push_back(e);
      heard.back().row += length;
    }
  }
  for (std::size_t ch = 0; ch < source.parts.size(); ++ch) {
    std::vector<NoteEvent> shifted;  // on the time line of one pass and what follows it
    for (NoteEvent e : source.parts[ch]) {
      e.row += echo.echo_delay;
      e.volume = e.volume * echo.echo_percent / 100;
      e.sung = false;
      e.damp = e.pitch < 0;
      shifted.push_back(e);
    }
    std::vector<NoteEvent> events;
    for (std::size_t i = 0; i < shifted.size(); ++i) {
      const NoteEvent& e = shifted[i];
      events.push_back(e);
      if (e.pitch < 0) continue;
      int end = i + 1 < shifted.size() ? shifted[i + 1].row
                                       : (score_.loops && !shifted.empty() ? shifted.front().row + length : length);
      int damp_at = end;
      for (const auto& h : heard) {
        if (h.row < end && h.row + h.length > e.row && Rubs(h.pitch, e.pitch)) {
          damp_at = std::min(damp_at, std::max(h.row, e.row) + give_way);
        }
      }
      if (damp_at < end) {
        NoteEvent damp;
        damp.row = damp_at;
        damp.damp = true;
        events.push_back(damp);
      }
    }
    std::vector<NoteEvent> wrapped;
    for (NoteEvent e : events) {
      if (e.row >= length) {
        if (!score_.loops) continue;
        e.row -= length;
      }
      wrapped.push_back(e);
    }
    std::stable_sort(wrapped.begin(), wrapped.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.row < b.row; });
    if (wrapped.empty() || wrapped.front().row > 0) wrapped.insert(wrapped.begin(), NoteEvent{});
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
      wrapped[i].length = (i + 1 < wrapped.size() ? wrapped[i + 1].row : length) - wrapped[i].row;
    }
    echo.parts[ch] = std::move(wrapped);
  }
  echo.length_rows = length;
}

// A gradual change becomes a mark on each row of its span where the tempo,
// moving evenly from the one in force before it, reaches a new whole BPM; the
// last row of the span plays at the tempo asked for.
void Parser::SpreadTempoChanges() {
  auto& marks = score_.tempo_marks;
  std::stable_sort(marks.begin(), marks.end(), [](const TempoMark& a, const TempoMark& b) { return a.row < b.row; });
  std::vector<TempoMark> spread;
  int bpm = score_.bpm;
  for (const auto& mark : marks) {
    if (mark.rows == 0) {
      spread.push_back(mark);
      bpm = mark.bpm;
      continue;
    }
    const int from = bpm;
    for (int k = 1; k <= mark.rows; ++k) {
      const int at = from + static_cast<int>(std::lround(static_cast<double>(mark.bpm - from) * k / mark.rows));
      if (at == bpm) continue;
      spread.push_back({mark.row + k - 1, mark.voice_channel, at, 0});
      bpm = at;
    }
  }
  marks = std::move(spread);
}

void Parser::Finish() {
  if (block_ == Block::kPhrase) throw ScoreError(0, "phrase \"" + phrase_name_ + "\" has no \"end\"");
  int channel = 0;
  for (std::size_t i = 0; i < score_.voices.size(); ++i) {
    auto& v = score_.voices[i];
    v.first_channel = channel;
    channel += v.channels;
    v.length_rows = cursors_[i].row;
    score_.length_rows = std::max(score_.length_rows, v.length_rows);
    if (cursors_[i].row > 0 && cursors_[i].row != cursors_[i].bar_start) {  // a voice that plays nothing has no bars
      throw ScoreError(score_.BarOfRow(cursors_[i].bar_start), "voice " + v.name + " ends without a closing bar line");
    }
    if (cursors_[i].short_bar_end >= 0 && cursors_[i].short_bar_end != cursors_[i].row) {
      throw ScoreError(score_.BarOfRow(cursors_[i].short_bar_end - 1),
                       "voice " + v.name + " has a bar short by the pick-up before its last");
    }
  }
  if (score_.voices.empty()) throw ScoreError(0, "the score has no voice");
  for (auto& v : score_.voices) {
    if (!v.echo_of.empty()) MakeEcho(v);
  }
  for (auto& mark : score_.tempo_marks) {
    mark.voice_channel = score_.voices[static_cast<std::size_t>(mark.voice_channel)].first_channel;
  }
  SpreadTempoChanges();
  AssignWords();
}

}  // namespace

const Instrument& Score::FindInstrument(const std::string& name) const {
  for (const auto& in : instruments) {
    if (in.name == name) return in;
  }
  throw ScoreError(0, "no instrument is called \"" + name + "\"");
}

int Score::ChannelCount() const {
  int count = 0;
  for (const auto& v : voices) count += v.channels;
  return count;
}

Score ParseScore(std::string_view text) { return Parser().Parse(text); }

}  // namespace score
