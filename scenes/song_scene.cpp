// SPDX-License-Identifier: MIT
// The song scene: an effect in rows 0 to 179 and the carol's words in rows
// 180 to 199, both driven by the music's play position.
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/vga.h"
#include "scenes/effects/effects.h"
#include "scenes/scenes.h"
#include "scenes/show_status.h"
#include "sound/engine.h"
#include "tables/shared_state.h"
#include "video/pages.h"
#include "video/palette.h"
#include "video/text.h"

namespace {

constexpr std::uint8_t kOrderQuery = 255;
constexpr std::uint16_t kEffectAreaDwords = 14400;  // rows 0..179
constexpr std::int16_t kBandTop = 180;
constexpr int kBandOffset = kBandTop * kRowBytes;
constexpr std::uint16_t kBandDwords = (kPageBytes - kBandOffset) / 4;
constexpr std::int16_t kWordColour = 63;
constexpr std::int16_t kCurrentWordColour = 128;
constexpr int kHalfPatternRows = 32;
constexpr int kLastRow = 63;
const std::string kEscape = "\x1b";

// A position outside the table has no words.
const std::string& LyricAt(int order, int row) {
  static const std::string kNoWords;
  const auto& lyrics = Shared().Lyrics;
  return lyrics.Contains(order, row) ? lyrics(order, row) : kNoWords;
}

// How many characters of `text` DrawText can draw from the pen (x, y) and
// stay inside the band's one line. DrawText itself would carry a glyph on
// past the right edge and then wrap below the page, so the line is cut at
// the first glyph that does not fit; `line_full` tells that nothing more goes
// on this line (cut, or the last glyph moved the pen to the next line).
std::size_t FittingLength(GlyphIndex& glyphs, std::string_view text, int x, int y, bool& line_full) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    if (code == ' ') {
      x += kSpaceAdvance;
      continue;
    }
    if (code == '\r') {
      line_full = true;
      return i;
    }
    if (code < 33) continue;  // DrawText skips the other control codes
    const GlyphRecord glyph = glyphs.Find(code);
    if (x < 0 || x + glyph.width > pc::kScreenWidth || y + glyph.height > pc::kScreenHeight) {
      line_full = true;
      return i;
    }
    x += glyph.width + 1;
    if (x > pc::kScreenWidth - 1) {
      line_full = true;
      return i + 1;
    }
  }
  return text.size();
}

// The words of the half-pattern that holds `row`, one entry after another
// on one line, each followed by a blank; the current row's in the highlight.
void DrawLyricLine(int order, int row) {
  const int first = row < kHalfPatternRows ? 0 : kHalfPatternRows;
  std::int16_t x = 0;
  std::int16_t y = kBandTop;
  bool line_full = false;
  GlyphIndex glyphs;
  for (int line = first; line < first + kHalfPatternRows && !line_full; ++line) {
    const std::string& words = LyricAt(order, line);
    if (words.empty()) continue;
    const std::string entry = words + " ";
    const std::size_t length = FittingLength(glyphs, entry, x, y, line_full);
    DrawText(glyphs, Shared().FrontPageAddress, x, y, std::string_view(entry).substr(0, length),
             line == row ? kCurrentWordColour : kWordColour);
    if (line == row) ShowHighlightedWords(words);
  }
}

// Draws the effect, then shows its area right after the retrace begins; the
// lyric band on screen stays as the last lyric frame left it. A value that
// names no effect draws nothing and waits one retrace.
void ShowEffectFrame(std::int16_t mode, EffectAngles& angles) {
  const Effect* effect = FindEffect(mode);
  if (effect) effect->frame(angles);
  const int retraces = effect ? effect->retraces : 1;
  for (int i = 0; i < retraces; ++i) WaitVerticalRetrace();
  CopyDwords(Shared().FrontPageAddress, pc::VideoMemory(), kEffectAreaDwords);
}

// One key is read and dropped unless it is ESC.
bool EscapePressed() { return pc::ReadKey() == kEscape; }

}  // namespace

void SongScene(std::int16_t& effect_mode, std::int16_t last_lyric_order) {
  const SongSceneShowing showing(effect_mode);
  EffectAngles angles{};
  std::int16_t order_seen = 0;
  std::int16_t order_steps = 0;
  SetupEffect(effect_mode);
  for (;;) {
    // Only this reading drives the effect changes: every second increase
    // seen here, whatever its size. A jump back is no step.
    const std::int16_t previous = order_seen;
    order_seen = CurrentOrder(kOrderQuery);
    if (order_seen > previous) {
      order_steps = static_cast<std::int16_t>(order_steps + 1);
      if (order_steps % 2 == 0) {
        effect_mode = NextEffect(effect_mode);
        SetupEffect(effect_mode);
      }
    }
    // Effect frames until the music stands on a row with words; the end test
    // comes first, so a word in the very last row is never shown.
    int order = 0;
    int row = 0;
    do {
      ShowEffectFrame(effect_mode, angles);
      if (EscapePressed()) return;
      order = CurrentOrder(kOrderQuery);
      row = CurrentRow();
      if (order == last_lyric_order && row == kLastRow) return;
    } while (LyricAt(order, row).empty());
    DrawLyricLine(order, row);
    // The screen's effect area already holds the front page's, copied by the
    // last effect frame, and only the band has been drawn since: the band is
    // all of the page that can differ.
    CopyDwords(Shared().FrontPageAddress + kBandOffset, pc::VideoMemory() + kBandOffset, kBandDwords);
    if (EscapePressed()) return;
  }
}
