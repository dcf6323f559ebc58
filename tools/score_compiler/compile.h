// SPDX-License-Identifier: MIT
#pragma once
// From a score to the module the demo plays and, for a carol, the lyric file
// whose words the song scene shows in step with it. The compiler refuses a
// score that the demo could not show right.
#include <string>
#include <vector>

#include "tools/font_sheet/font_metrics.h"
#include "tools/gdm/gdm_writer.h"
#include "tools/score_compiler/score.h"

namespace score {

// The demo's lyric table holds order positions 0..12 and rows 0..63.
constexpr int kLyricPositions = 13;
constexpr int kHalfPatternRows = 32;
// The slowest song-scene frame lasts two retraces; a row must outlast it.
constexpr int kMinRowMilliseconds = 40;

struct LyricRecord {
  int position = 0;
  int row = 0;
  std::string text;
};

struct Compiled {
  gdm::Module module;
  std::vector<LyricRecord> lyrics;  // by position, then row
  int last_lyric_position = -1;     // -1 for a piece without words
  // For each sample, the rate at which its frames sound C4: the header's C4
  // rate is chosen apart from it, so that libopenmpt plays the notes in tune.
  std::vector<double> sounding_c4;
};

// Checks the score against what the demo needs and lays out its patterns
// and words; the module has no samples yet. Throws ScoreError naming the bar
// and the rule broken.
Compiled Arrange(const Score& score, const fontmetrics::FontMetrics& font);
// Arrange, then the instruments' samples, each tuned for the notes it plays.
Compiled Compile(const Score& score, const fontmetrics::FontMetrics& font);

// The lyric file's bytes: "P,R,text" a record, CR LF line ends, the text in
// double quotes when it holds a comma.
std::string LyricFileText(const std::vector<LyricRecord>& records);

// Position and row of an absolute row of the piece.
inline int PositionOfRow(int row) { return row / gdm::kRows; }
inline int RowInPattern(int row) { return row % gdm::kRows; }

}  // namespace score
