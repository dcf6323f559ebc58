// SPDX-License-Identifier: MIT
// The page's host: its clock, the canvas's changed rows and the page's keys.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/web/web_keys.h"

// The page's side, in page.js: rows [first, end) of the frame changed.
EM_JS(void, web_show_frame, (const std::uint8_t* rgba, int width, int height, int first, int end),
      { xmasPage.showFrame(HEAPU8, rgba, width, height, first, end); });
// The next key text the page has queued: one byte, or 0x100 plus the scan
// code of an extended key; -1 when none is waiting. `queued` counts the keys
// the demo has been given and not read yet: the page holds a key back while
// the demo still has to act on those, when the key may need a file that is
// still on its way.
EM_JS(int, web_take_key, (int queued), { return xmasPage.takeKey(queued); });
// 1 while the page is paused (its pause button, or its tab hidden).
EM_JS(int, web_paused, (), { return xmasPage.paused ? 1 : 0; });

namespace pc {
namespace {

constexpr double kTicksPerMilli = static_cast<double>(kTicksPerSecond) / 1000.0;
// How often a paused demo looks whether the page goes on.
constexpr unsigned kPausedPollMs = 20;

}  // namespace

PageClock::PageClock() : origin_ms_(emscripten_get_now()) {}

Ticks PageClock::Raw() const {
  const double now = paused_at_ms_ >= 0 ? paused_at_ms_ : emscripten_get_now();
  return static_cast<Ticks>((now - origin_ms_) * kTicksPerMilli);
}

void PageClock::SleepUntil(Ticks raw) {
  const double ms = static_cast<double>(raw) / kTicksPerMilli - (emscripten_get_now() - origin_ms_);
  // The page's timers count whole milliseconds: rounded up, the clock reads
  // at least `raw` on waking. Chained timers wait at least four, so the wait for
  // the retrace pulse's end (64 microseconds) returns a few milliseconds into
  // the frame, which the demo's frame work easily fits in after.
  emscripten_sleep(static_cast<unsigned>(std::max(0.0, std::ceil(ms))));
}

void PageClock::WaitWhilePaused() {
  if (!web_paused()) return;
  paused_at_ms_ = emscripten_get_now();
  while (web_paused()) emscripten_sleep(kPausedPollMs);
  origin_ms_ += emscripten_get_now() - paused_at_ms_;
  paused_at_ms_ = -1;
}

CanvasPixels::CanvasPixels() : rgba_(static_cast<std::size_t>(kTextPixelWidth * kTextPixelHeight * 4)) {}

CanvasPixels::Rows CanvasPixels::ChangedGraphicsRows() const {
  if (!any_shown_ || shown_.mode != VideoMode::Graphics || shown_.dac != screen_.dac) return {0, kScreenHeight};
  const auto row_differs = [this](int y) {
    const std::size_t at = static_cast<std::size_t>(y * kScreenWidth);
    return std::memcmp(&screen_.video[at], &shown_.video[at], kScreenWidth) != 0;
  };
  Rows rows{0, kScreenHeight};
  while (rows.first < rows.end && !row_differs(rows.first)) ++rows.first;
  while (rows.end > rows.first && !row_differs(rows.end - 1)) --rows.end;
  return rows;
}

void CanvasPixels::DrawGraphics(Rows rows) {
  // Each DAC entry as the canvas's four bytes, red first, opaque.
  std::array<std::uint32_t, 256> colour;
  for (std::size_t i = 0; i < colour.size(); ++i)
    colour[i] = ExpandComponent(screen_.dac[3 * i]) | ExpandComponent(screen_.dac[3 * i + 1]) << 8 |
                ExpandComponent(screen_.dac[3 * i + 2]) << 16 | 0xFF000000u;
  const auto begin = static_cast<std::size_t>(rows.first * kScreenWidth);
  const auto end = static_cast<std::size_t>(rows.end * kScreenWidth);
  for (std::size_t p = begin; p < end; ++p) {
    const std::uint32_t c = colour[screen_.video[p]];
    std::memcpy(&rgba_[4 * p], &c, 4);
  }
}

void CanvasPixels::DrawText() {
  CaptureInto(screen_, text_);
  for (std::size_t i = 0, o = 0; i < text_.rgb.size(); i += 3, o += 4) {
    rgba_[o] = text_.rgb[i];
    rgba_[o + 1] = text_.rgb[i + 1];
    rgba_[o + 2] = text_.rgb[i + 2];
    rgba_[o + 3] = 255;
  }
}

CanvasPixels::Rows CanvasPixels::Update() {
  ReadScreenState(screen_);
  if (any_shown_ && SamePicture(screen_, shown_)) return {};
  Rows rows;
  if (screen_.mode == VideoMode::Graphics) {
    width_ = kScreenWidth;
    height_ = kScreenHeight;
    rows = ChangedGraphicsRows();
    DrawGraphics(rows);
  } else {
    width_ = kTextPixelWidth;
    height_ = kTextPixelHeight;
    rows = {0, kTextPixelHeight};
    DrawText();
  }
  std::swap(screen_, shown_);
  any_shown_ = true;
  return rows;
}

void WebHost::Show() {
  const CanvasPixels::Rows rows = canvas_.Update();
  if (rows.end > rows.first) web_show_frame(canvas_.Data(), canvas_.Width(), canvas_.Height(), rows.first, rows.end);
}

void WebHost::ShowFinalScreen() { Show(); }

void WebHost::PumpEvents(const KeyQueue& queue) {
  const auto queued = [&] { return static_cast<int>(queue.size() + PendingKeys()); };
  for (int key = web_take_key(queued()); key >= 0; key = web_take_key(queued()))
    Arrived(key >= 0x100 ? ExtendedKey(static_cast<char>(key - 0x100)) : std::string(1, static_cast<char>(key)));
}

}  // namespace pc

// The page's key handler asks how a key press reaches the demo: 0 when it
// does not, else the key text as web_take_key gives it.
extern "C" EMSCRIPTEN_KEEPALIVE int xmas_web_key_code(const char* key, int modifiers) {
  const std::string text = pc::KeyTextFromWebKey(key, modifiers);
  if (text.empty()) return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  return text.size() == 2 && text[0] == '\0' ? 0x100 + byte(1) : byte(0);
}

extern "C" EMSCRIPTEN_KEEPALIVE int xmas_web_is_fullscreen_toggle(const char* key, int modifiers) {
  return pc::IsWebFullscreenToggle(key, modifiers) ? 1 : 0;
}
