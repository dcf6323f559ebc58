// SPDX-License-Identifier: MIT
// The show's status for the trace: the music's position, the effect, the words.
#include "scenes/show_status.h"

#include "sound/engine.h"

namespace {

struct ShowStatusState {
  const std::int16_t* song_effect_mode = nullptr;  // the running song scene's, or none
  std::string highlighted_words;
};
ShowStatusState g_status;

}  // namespace

SongSceneShowing::SongSceneShowing(const std::int16_t& effect_mode) { g_status.song_effect_mode = &effect_mode; }

SongSceneShowing::~SongSceneShowing() { ResetShowStatus(); }

void ShowHighlightedWords(std::string_view words) { g_status.highlighted_words = words; }

void ResetShowStatus() { g_status = {}; }

ShowStatus CurrentShowStatus() {
  return {CurrentOrder(255), CurrentRow(), g_status.song_effect_mode ? *g_status.song_effect_mode : -1,
          g_status.highlighted_words};
}
