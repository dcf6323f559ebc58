#include "scenes/show_status.h"

#include "sound/engine.h"

namespace {
const std::int16_t* g_song_effect_mode = nullptr;
std::string g_highlighted_words;
}  // namespace

SongSceneShowing::SongSceneShowing(const std::int16_t& effect_mode) {
  g_song_effect_mode = &effect_mode;
}

SongSceneShowing::~SongSceneShowing() {
  g_song_effect_mode = nullptr;
  g_highlighted_words.clear();
}

void ShowHighlightedWords(std::string_view words) { g_highlighted_words = words; }

ShowStatus CurrentShowStatus() {
  return {CurrentOrder(255), CurrentRow(), g_song_effect_mode ? *g_song_effect_mode : -1,
          g_highlighted_words};
}
