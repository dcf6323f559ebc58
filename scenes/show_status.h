// SPDX-License-Identifier: MIT
#pragma once
// What the show is doing now, for a recorder's trace: the music's position
// as the engine reports it, the song scene's effect (-1 outside a song) and
// the words it highlighted last.
#include <cstdint>
#include <string>
#include <string_view>

struct ShowStatus {
  int order = 0;
  int row = 0;
  int effect_mode = -1;
  std::string words;
};

ShowStatus CurrentShowStatus();

// The song scene names its effect-mode variable while it runs.
class SongSceneShowing {
 public:
  explicit SongSceneShowing(const std::int16_t& effect_mode);
  ~SongSceneShowing();
  SongSceneShowing(const SongSceneShowing&) = delete;
  SongSceneShowing& operator=(const SongSceneShowing&) = delete;
};

// The song scene tells which words it has just drawn in the highlight.
void ShowHighlightedWords(std::string_view words);

// No song showing, no words highlighted.
void ResetShowStatus();
