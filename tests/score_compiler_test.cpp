// SPDX-License-Identifier: MIT
// The score notation, the checks that keep a carol showable by the song
// scene, the lyric file's text and the instruments' loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/score_compiler/compile.h"
#include "tools/score_compiler/synth.h"

namespace {

// Every printable character is 6 pixels wide and moves the pen by 7.
fontmetrics::FontMetrics EvenFont() {
  fontmetrics::FontMetrics font;
  font.last_code = 126;
  font.glyphs.assign(126 - fontmetrics::kFirstCode + 1, {6, 10});
  return font;
}

// A carol skeleton: one flute voice that sings, the notes and words given.
std::string Carol(const std::string& settings, const std::string& notes, const std::string& words) {
  return "speed 6\nbpm 125\nbar 16\n" + settings + "\ninstrument flute flute\nvoice lead flute sings\nplay lead\n" +
         notes + "\nwords 1\n" + words + "\n";
}

score::Compiled Arrange(const std::string& text) { return score::Arrange(score::ParseScore(text), EvenFont()); }

TEST(ScoreNotation, NotesChordsTiesAndWordsLandOnTheirRows) {
  const auto s = score::ParseScore(
      "bar 16\ninstrument a flute\ninstrument b pad\n"
      "voice lead a sings\nvoice pad b channels=2\nvoice held b channels=2 hold\n"
      "phrase half [c4,e4]:8 end\n"
      "play lead\n| !50 c4:4 d4 e4:2~ e4:2 f#4:4 | bb3:8 r g4:12 r:4 |\n"
      "play pad\n| *half *half | [g3,b3]:8 g3 r:16 |\n"
      "play held\n| *half *half | [g3,b3]:8 g3 r:16 |\n"
      "words 1\nHel- lo, _ one-- horse sleigh\n");
  ASSERT_EQ(s.ChannelCount(), 5);
  EXPECT_EQ(s.length_rows, 48);
  const auto& lead = s.voices[0].parts[0];
  std::vector<std::tuple<int, int, int>> got;  // row, length, pitch
  for (const auto& e : lead) got.emplace_back(e.row, e.length, e.pitch);
  EXPECT_EQ(got,
            (std::vector<std::tuple<int, int, int>>{
                {0, 4, 48}, {4, 4, 50}, {8, 4, 52}, {12, 4, 54}, {16, 8, 46}, {24, 8, -1}, {32, 12, 55}, {44, 4, -1}}));
  EXPECT_EQ(lead[0].volume, 50);
  // The pad's second channel: a repeated note strikes again, and it rests
  // where the voice plays a single note.
  std::vector<std::tuple<int, int, int>> pad;
  for (const auto& e : s.voices[1].parts[1]) pad.emplace_back(e.row, e.length, e.pitch);
  EXPECT_EQ(pad, (std::vector<std::tuple<int, int, int>>{{0, 8, 52}, {8, 8, 52}, {16, 8, 47}, {24, 24, -1}}));
  EXPECT_EQ(s.voices[1].first_channel, 1);
  // A voice that holds goes on through a pitch it repeats, and strikes what changes.
  const auto events = [&](std::size_t channel) {
    std::vector<std::tuple<int, int, int>> out;
    for (const auto& e : s.voices[2].parts[channel]) out.emplace_back(e.row, e.length, e.pitch);
    return out;
  };
  EXPECT_EQ(events(0), (std::vector<std::tuple<int, int, int>>{{0, 16, 48}, {16, 16, 43}, {32, 16, -1}}));
  EXPECT_EQ(events(1), (std::vector<std::tuple<int, int, int>>{{0, 16, 52}, {16, 8, 47}, {24, 24, -1}}));
  // "Hel- lo," is one word at its first syllable, "one-- horse" one with its
  // hyphen; "_" lets a note pass.
  std::vector<std::pair<int, std::string>> words;
  for (const auto& w : s.words) words.emplace_back(w.row, w.text);
  EXPECT_EQ(words, (std::vector<std::pair<int, std::string>>{{0, "Hello,"}, {12, "one-horse"}, {32, "sleigh"}}));
}

TEST(ScoreNotation, AnEchoFollowsItsVoiceAndWrapsRoundALoop) {
  const auto s = score::ParseScore(
      "loop\nbar 16\ninstrument a celesta\nvoice v a\nvoice e a echo=v,4,50\n"
      "play v\n| !40 c4:8 d4:8 | e4:16 | f4:16 | g4:8 a4:6 b4:2 |\n");
  std::vector<std::tuple<int, int, int, int>> got;  // row, length, pitch, volume
  for (const auto& e : s.voices[1].parts[0]) {
    got.emplace_back(e.row, e.length, e.damp ? -2 : e.pitch, e.pitch < 0 ? 0 : e.volume);
  }
  // Each echo sounds until the next one, and the last wraps round; but an
  // echo is damped (-2) to have faded an eighth note after its voice sounds a
  // semitone from it: the E under the F, the B under the C of the next pass.
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int, int>>{{0, 2, -1, 0},
                                                              {2, 1, 59, 20},
                                                              {3, 1, -2, 0},  // the last B, come round to the C
                                                              {4, 8, 48, 20},
                                                              {12, 8, 50, 20},
                                                              {20, 13, 52, 20},
                                                              {33, 3, -2, 0},
                                                              {36, 16, 53, 20},
                                                              {52, 8, 55, 20},
                                                              {60, 4, 57, 20}}));
  EXPECT_EQ(s.voices[1].first_channel, 1);
}

// A spreading voice deals its single notes to its channels in turn, each
// ringing on until its channel comes round; "x" damps what still rings, on
// the channels the next note does not take, or on all of them at a rest.
TEST(ScoreNotation, ASpreadVoiceDealsItsNotesRoundAndXDampsThem) {
  const auto s = score::ParseScore(
      "bar 16\ninstrument h harp ring\nvoice v h channels=3 spread\n"
      "play v\n| c4:2 e4 g4 c5 x d4 f4 r:2 x r:2 |\n");
  std::vector<std::vector<std::tuple<int, int, int>>> got(3);  // row, length, pitch (-2 a damp)
  for (std::size_t ch = 0; ch < 3; ++ch) {
    for (const auto& e : s.voices[0].parts[ch]) got[ch].emplace_back(e.row, e.length, e.damp ? -2 : e.pitch);
  }
  using Events = std::vector<std::tuple<int, int, int>>;
  EXPECT_EQ(got[0], (Events{{0, 6, 48}, {6, 2, 60}, {8, 8, -2}}));
  EXPECT_EQ(got[1], (Events{{0, 2, -1}, {2, 6, 52}, {8, 4, 50}, {12, 2, -1}, {14, 2, -2}}));
  EXPECT_EQ(got[2], (Events{{0, 4, -1}, {4, 4, 55}, {8, 2, -2}, {10, 2, 53}, {12, 2, -1}, {14, 2, -2}}));
  // A damp after a rest still stops the ringing note: it slides to silence.
  const auto c = Arrange("instrument h harp ring\nvoice v h\nplay v\n| c4:4 r:4 x r:8 |\n");
  EXPECT_EQ(c.module.patterns.at(0).At(4, 0).effects[0].command, gdm::kNoEffect);
  EXPECT_EQ(c.module.patterns.at(0).At(8, 0).effects[0].command, gdm::kVolumeSlide);
}

// A gradual change starts from the tempo in force before it, wherever that
// was set, and steps on each row to reach its tempo on the span's last row.
TEST(ScoreNotation, AGradualTempoChangeStepsEveryRowFromTheTempoBefore) {
  const auto s = score::ParseScore(
      "bpm 120\nbar 16\ninstrument a flute\nvoice v a\nvoice w a\n"
      "play v\n| c4:16 | @100:4 c4:16 |\nplay w\n| c4:8 @110 c4:8 | c4:16 |\n");
  std::vector<std::pair<int, int>> got;  // row, BPM
  for (const auto& m : s.tempo_marks) got.emplace_back(m.row, m.bpm);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{8, 110}, {16, 107}, {17, 105}, {18, 102}, {19, 100}}));
}

TEST(ScoreCompiler, WritesTheLyricFileWithQuotesAndCrLf) {
  const auto c = Arrange(Carol("", "| c4:16 | d4:8 e4 | f4:32 |", "Glo- ry, to / God"));
  EXPECT_EQ(c.last_lyric_position, 0);
  EXPECT_EQ(score::LyricFileText(c.lyrics), "0,0,\"Glory,\"\r\n0,24,to\r\n0,32,God\r\n");
  // Sung pattern, then the tail in which the last sounds die away.
  EXPECT_EQ(c.module.orders.size(), 2u);
  EXPECT_EQ(c.module.channel_pans.size(), 1u);
}

struct Refusal {
  const char* name;
  std::string score;
  std::string message;  // the bar and the rule, as the compiler says them
};

TEST(ScoreCompiler, RefusesAScoreThatBreaksARule) {
  const std::string pattern = "phrase pat c4:64 end\n";
  const std::vector<Refusal> cases = {
      {"words past position 12", Carol("bar 64\n" + pattern, "| *pat*13 c4:64 |", "a b c d e f g h i j k l m n"),
       "bar 14: \"n\" is sung in order position 13, but the lyric table holds positions 0 to 12"},
      {"music after the last worded pattern",
       Carol("", "| c4:16 | d4:16 | e4:16 | f4:16 | g4:16 |", "one two three four"),
       "bar 5: voice lead plays after row 63 of order position 0, the last with words"},
      {"rows shorter than 40 ms", "speed 2\nbpm 200\ninstrument f flute\nvoice v f\nplay v\n| c4:16 |\n",
       "bar 1: a row lasts 25 ms at speed 2 and 200 BPM"},
      {"a tempo change too fast", "speed 3\nbpm 125\ninstrument f flute\nvoice v f\nplay v\n| c4:16 | @200 c4:16 |\n",
       "bar 2: a row lasts 37 ms at speed 3 and 200 BPM"},
      {"a half-pattern too wide",
       Carol("", "| c4:4 c4 c4 c4 | c4:16 | c4:16 | c4:16 |", "aaaaaaaaaaa bbbbbbbbbbb ccccccccccc ddddddddddd"),
       "bar 1: the words of rows 0 to 31 of order position 0 (\"aaaaaaaaaaa bbbbbbbbbbb ccccccccccc ddddddddddd \") "
       "need 323 pixels; the line holds 320"},
      {"a character without a glyph", Carol("", "| c4:16 | c4:16 | c4:16 | c4:16 |", "No\xC3\xABl"),
       "bar 1: \"No\xC3\xABl\" holds \"\xC3\xAB\", for which the font sheet has no glyph"},
      {"a double quote in the words", Carol("", "| c4:16 | c4:16 | c4:16 | c4:16 |", "\"Glory"),
       "bar 1: \"\"Glory\" holds a double quote"},
      {"more syllables than notes", Carol("", "| c4:16 | r:16 | r:16 | r:16 |", "one two"),
       "bar 1: the words from here on have more syllables than the melody has notes"},
      {"a bar of the wrong length", "instrument f flute\nvoice v f\nplay v\n| c4:16 | d4:12 |\n",
       "bar 2: voice v is 12 rows into this bar at a bar line, a bar has 16"},
      {"a loop that leaves a pattern unfilled", "loop\ninstrument f flute\nvoice v f\nplay v\n| c4:16 | d4:16 |\n",
       "bar 2: a piece that loops must fill whole patterns of 64 rows; voice v ends 32 rows into its last"},
      {"an unknown note", "instrument f flute\nvoice v f\nplay v\n| h4:16 |\n",
       "bar 1: \"h4\" is neither a note, a rest nor a drum"},
      {"a line of words that ends inside a phrase",
       Carol("", "| c4:16 | c4:12 c4:4 | c4:16 | c4:16 |", "Snow, fields, in the sleigh"),
       "bar 2: the words of rows 0 to 31 of order position 0 end on \"in\", inside a phrase that goes on in the next "
       "line"},
      {"a pick-up as long as a bar", "pickup 16\ninstrument f flute\nvoice v f\nplay v\n| c4:16 |\n",
       "a pick-up of 16 rows is not shorter than a bar"},
      {"a bar line before the pick-up is over", "pickup 4\ninstrument f flute\nvoice v f\nplay v\n| c4:16 |\n",
       "voice v is 12 rows into this bar at a bar line"},
      {"a bar short by the pick-up before the last",
       "pickup 4\ninstrument f flute\nvoice v f\nplay v\nr:4 | c4:12 | c4:16 |\n",
       "bar 1: voice v has a bar short by the pick-up before its last"},
      {"more music than a module holds", "bar 64\ninstrument f flute\nvoice v f\nphrase p c4:64 end\nplay v\n*p*300\n",
       "bar 256: voice v runs past the 255 patterns a module holds"},
  };
  for (const auto& c : cases) {
    try {
      Arrange(c.score);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const score::ScoreError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.name;
    }
  }
}

// A pick-up of four rows: bar 1 begins at row 4, so a pattern, and each line
// of words, begins four rows before a bar line and a pick-up sung there
// starts its line. The first beat's accent falls on the bar's first row, and
// the last bar, short by the pick-up, completes it.
TEST(ScoreNotation, APickUpStartsThePatternsBeforeTheBarLine) {
  const auto c = Arrange(
      "speed 6\nbpm 125\nbar 16\npickup 4\naccent 4\ninstrument f flute\nvoice lead f sings\n"
      "play lead\nr:4 | !40 c4:16 | c4:8 c4:4 d4:2 e4 | f4:16 | g4:12 |\n"
      "words 1\none, two three, in a / field, so\n");
  const auto s = score::ParseScore(
      "speed 6\nbpm 125\nbar 16\npickup 4\naccent 4\ninstrument f flute\nvoice lead f sings\n"
      "play lead\nr:4 | !40 c4:16 | c4:8 c4:4 d4:2 e4 | f4:16 | g4:12 |\n"
      "words 1\none, two three, in a / field, so\n");
  EXPECT_EQ(s.length_rows, 64);
  EXPECT_EQ(s.BarOfRow(3), 0);
  EXPECT_EQ(s.BarOfRow(4), 1);
  EXPECT_EQ(s.BarOfRow(20), 2);
  const auto& lead = s.voices[0].parts[0];
  ASSERT_GE(lead.size(), 3u);
  EXPECT_EQ(lead[1].row, 4);
  EXPECT_EQ(lead[1].volume, 44);                   // the first beat of bar 1
  std::vector<std::pair<int, std::string>> lines;  // the row in the pattern and the word
  for (const auto& w : c.lyrics) lines.emplace_back(w.row, w.text);
  EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{
                       {4, "one,"}, {20, "two"}, {28, "three,"}, {32, "in"}, {34, "a"}, {36, "field,"}, {52, "so"}}));
}

TEST(ScoreCompiler, ASungLineJustFitsWhenItsLastBlankWouldNot) {
  // 11 letters a word: 77 px, and a 5 px blank; four words end at 323 - 5.
  const auto c =
      Arrange(Carol("", "| c4:4 c4 c4 c4 | c4:16 | c4:16 | c4:16 |", "aaaaaaaaaaa bbbbbbbbbbb ccccccccccc dddddddddd"));
  EXPECT_EQ(c.lyrics.size(), 4u);
}

// A rest fades the note over the instrument's release rows: the slides of
// those rows' ticks (all but the first of each row) must reach silence.
TEST(ScoreCompiler, AReleaseSlidesTheNoteToSilenceOverItsRows) {
  const auto c = Arrange("speed 6\nbpm 125\ninstrument f flute release=2\nvoice v f\nplay v\n| !48 c4:8 r:8 |\n");
  const auto& pattern = c.module.patterns.at(0);
  EXPECT_EQ(pattern.At(0, 0).effects[0].command, gdm::kSetVolume);
  EXPECT_EQ(pattern.At(0, 0).effects[0].parameter, 48);
  for (int row : {8, 9}) {
    const gdm::Effect slide = pattern.At(row, 0).effects[0];
    EXPECT_EQ(slide.command, gdm::kVolumeSlide) << row;
    EXPECT_GE(slide.parameter * 5 * 2, 48) << row;        // reaches 0 by the end of row 9
    EXPECT_LT((slide.parameter - 1) * 5 * 2, 48) << row;  // and no steeper than needed
  }
  EXPECT_EQ(pattern.At(10, 0).effects[0].command, gdm::kNoEffect);
}

// Without a loop or words the module ends where the music does, even one
// row into a pattern.
TEST(ScoreCompiler, APieceThatStopsOneRowIntoAPatternKeepsThatPattern) {
  const auto c =
      Arrange("bar 13\ninstrument f flute\nvoice v f\nplay v\n| c4:13 | c4:13 | c4:13 | c4:13 | c4:12 d4:1 |\n");
  ASSERT_EQ(c.module.patterns.size(), 2u);
  EXPECT_EQ(c.module.orders.size(), 2u);
  EXPECT_EQ(c.module.patterns[1].At(0, 0).note, gdm::Note(4, 2));
}

// A note of six rows or more sings plainly for its first half; the row
// before its vibrato turns the vibrato's sine past its flat side with the
// least depth of a fine vibrato, and the depth of the vibrato itself is set
// for the sample's rate and the note: a higher note needs less.
TEST(ScoreCompiler, AVibratoStartsHalfWayIntoALongNote) {
  const auto c = score::Compile(score::ParseScore("speed 6\nbpm 125\nbar 16\ninstrument f flute vibrato=8\nvoice v f\n"
                                                  "play v\n| c4:8 d4:5 r:3 | c6:6 r:10 |\n"),
                                EvenFont());
  const auto& p = c.module.patterns[0];
  const auto effect = [&](int row) { return p.At(row, 0).effects[0]; };
  for (int row : {1, 2, 8, 9, 10, 11, 12, 16, 17}) EXPECT_NE(effect(row).command, gdm::kVibrato) << row;
  EXPECT_EQ(effect(3).command, gdm::kFineVibrato);
  EXPECT_EQ(effect(3).parameter, 0x71);  // seven steps on each of five ticks: just past half of 64
  EXPECT_EQ(effect(18).command, gdm::kFineVibrato);
  int low_depth = 0, high_depth = 0;
  for (int row = 4; row < 8; ++row) {
    ASSERT_EQ(effect(row).command, gdm::kVibrato) << row;
    EXPECT_EQ(effect(row).parameter >> 4, 8) << row;
    low_depth = effect(row).parameter & 15;
  }
  for (int row = 19; row < 22; ++row) {
    ASSERT_EQ(effect(row).command, gdm::kVibrato) << row;
    high_depth = effect(row).parameter & 15;
  }
  EXPECT_GE(low_depth, 2 * high_depth);
  EXPECT_GE(high_depth, 1);
}

// A legato voice slides into a new pitch without striking the sound again,
// from the sample already sounding; a repeated pitch, or a note after a
// rest, is struck, a repeated one after a fade. Each long note's vibrato still starts on its sharp side,
// wherever the vibratos before a slurred note left the sine.
TEST(ScoreCompiler, ALegatoVoiceSlursIntoANewPitchAndStrikesARepeatedOne) {
  const auto c = score::Compile(score::ParseScore("speed 6\nbpm 125\nbar 16\ninstrument f flute vibrato=8\n"
                                                  "voice v f legato\nplay v\n| c4:10 e4:6 | e4:4 r:4 g4:6 a4:2 |\n"),
                                EvenFont());
  const auto& p = c.module.patterns[0];
  struct Expect {
    int row;
    bool slurred;
  };
  for (const auto& [row, slurred] : {Expect{0, false}, {10, true}, {16, false}, {24, false}, {30, true}}) {
    const auto& cell = p.At(row, 0);
    ASSERT_NE(cell.note, 0) << row;
    EXPECT_EQ(cell.instrument == 0, slurred) << row;
    EXPECT_EQ(cell.effects[0].command, gdm::kSetVolume) << row;
    EXPECT_EQ(cell.effects[1].command == gdm::kTonePortamento, slurred) << row;
  }
  // Before the repeated pitch the note fades over its last row to the least
  // volume, not to 0, which would end it as abruptly as striking it.
  const auto& fade = p.At(15, 0).effects;
  ASSERT_EQ(fade[0].command, gdm::kSetVolume);
  ASSERT_EQ(fade[1].command, gdm::kVolumeSlide);
  EXPECT_EQ(fade[0].parameter - 5 * fade[1].parameter, 1);
  // The vibrato's sine as the player steps it: from 0 at a struck note, on
  // each tick after the first of a vibrato row.
  int position = 0, starts = 0;
  for (int row = 0; row < gdm::kRows; ++row) {
    const auto& cell = p.At(row, 0);
    if (cell.instrument != 0) position = 0;
    const auto& e = cell.effects[0];
    if (e.command == gdm::kVibrato && row > 0 && p.At(row - 1, 0).effects[0].command == gdm::kFineVibrato) {
      ++starts;
      EXPECT_GE(position % 64, 32) << "the vibrato from row " << row << " swings flat first";
      EXPECT_LT(position % 64, 48) << row;
    }
    if (e.command == gdm::kVibrato || e.command == gdm::kFineVibrato) position += (e.parameter >> 4) * 5;
  }
  EXPECT_EQ(starts, 3);
}

TEST(Instruments, SustainedSoundsLoopWithoutAClick) {
  for (const auto& recipe : synth::RecipeNames()) {
    score::Instrument in;
    in.name = recipe;
    in.synth = recipe;
    const auto sound = synth::Render(in);
    if (!sound.loop) continue;
    ASSERT_LT(sound.loop_begin, sound.loop_end) << recipe;
    ASSERT_EQ(sound.loop_end, sound.frames.size()) << recipe;
    // The step from the loop's last frame back to its first must look like
    // any other step of the sound.
    double sum = 0;
    for (std::size_t i = sound.loop_begin + 1; i < sound.loop_end; ++i) {
      const double step = sound.frames[i] - sound.frames[i - 1];
      sum += step * step;
    }
    const double rms_step = std::sqrt(sum / static_cast<double>(sound.loop_end - sound.loop_begin));
    const double wrap = std::abs(sound.frames[sound.loop_begin] - sound.frames[sound.loop_end - 1]);
    EXPECT_LT(wrap, 4 * rms_step) << recipe;
  }
}

// Amplitude of the partial at `hz` over the first half second, by its
// correlation with a sine and a cosine of that frequency.
double PartialAmplitude(const synth::Sound& s, double hz) {
  double re = 0, im = 0;
  const auto n = std::min(s.frames.size(), static_cast<std::size_t>(s.rate / 2));
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2 * M_PI * hz * static_cast<double>(i) / s.rate;
    re += s.frames[i] * std::cos(w);
    im += s.frames[i] * std::sin(w);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(n);
}

// A church bell's minor-third tierce is heard well under its prime, so a bell
// struck on a major chord does not sound a minor third against it.
TEST(Instruments, TheBellsTierceIsTwentyDecibelsUnderItsPrime) {
  score::Instrument in;
  in.name = in.synth = "bell";
  in.params["base"] = "c5";
  const auto bell = synth::Render(in);
  const double prime = 523.2511306011972;
  const double tierce_db = 20 * std::log10(PartialAmplitude(bell, prime * 1.2) / PartialAmplitude(bell, prime));
  std::printf("bell tierce %.1f dB under its prime\n", -tierce_db);
  EXPECT_LE(tierce_db, -18);
  EXPECT_GE(tierce_db, -26);  // still there: it is the sound of a bell
}

TEST(Instruments, AMisspeltSettingIsRefused) {
  score::Instrument in;
  in.name = "lead";
  in.synth = "flute";
  in.params["brigth"] = "2";
  EXPECT_THROW(
      {
        try {
          synth::Render(in);
        } catch (const score::ScoreError& e) {
          EXPECT_STREQ(e.what(), "instrument lead: unknown setting \"brigth\"");
          throw;
        }
      },
      score::ScoreError);
}

TEST(Instruments, SamplesAreTunedToTheirBaseNote) {
  score::Instrument in;
  in.name = "organ";
  in.synth = "organ";
  in.params["base"] = "a4";
  const auto sample = synth::ToSample(synth::Render(in), "organ", 64);
  // A4 rendered at 32 kHz plays at 440 Hz on note A-4, so C-4 needs 32000 / 2^(9/12).
  EXPECT_NEAR(sample.c4_rate, 32000 / std::pow(2.0, 9 / 12.0), 1.0);
  const auto peak =
      std::max_element(sample.data.begin(), sample.data.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
  EXPECT_GE(std::abs(*peak), 126);  // full scale: the 8 bits are all used
}

}  // namespace
