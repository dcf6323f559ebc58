// SPDX-License-Identifier: MIT
#pragma once
// The window: the screen of the current mode shown at 4:3 (the VGA's pixels
// are not square), scaled sharp and centred with black bars.
#include <SDL.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/sdl/sharp_scaler.h"

namespace pc {

struct DisplayLayout {
  SDL_Rect picture{};    // the 4:3 area of the window's output
  int sharp_width = 0;   // the source scaled by whole numbers with nearest
  int sharp_height = 0;  // neighbour, before the smooth step to `picture`
};

// Fits a 4:3 picture into the output and picks the largest whole-number
// enlargement of the source, per axis, that still fits inside it.
DisplayLayout LayOutPicture(int output_width, int output_height, int source_width, int source_height);

// The largest multiple of 320x240 that fits nine tenths of the usable desktop,
// at least 640x480.
SDL_Point DefaultWindowSize(const SDL_Rect& usable_bounds);
// `scale` times 320x240, or the largest multiple that fits the usable desktop
// when that is smaller; at least 320x240.
SDL_Point ScaledWindowSize(const SDL_Rect& usable_bounds, int scale);

// How the window starts; Alt+Enter toggles fullscreen either way.
struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: DefaultWindowSize
};

// The mouse pointer hides in fullscreen, and in a window once it has been
// still for this long, so that it does not sit over the picture.
constexpr Uint64 kPointerStillMs = 1000;
bool PointerShows(bool fullscreen, Uint64 ms_since_motion);

class SdlDisplay {
 public:
  // Null, with SDL's reason in `error`, when no window can be opened.
  static std::unique_ptr<SdlDisplay> Open(const char* title, std::string& error, const WindowOptions& options = {});
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Shows the screen; puts on screen only the rows that changed since the
  // last picture, and nothing when neither the screen nor the window did.
  // True when a picture was put on screen.
  bool Show(const ScreenState& screen);
  // The window was exposed or resized, or the renderer lost its textures.
  void Invalidate();
  void ToggleFullscreen();
  bool Fullscreen() const;
  void SetTitle(const std::string& title);

  // Called with the window's areas that each picture put on screen, for a
  // measurement to replay.
  std::function<void(const SDL_Rect* areas, int count)> on_put;

 private:
  SdlDisplay(SDL_Window* window, SDL_Renderer* renderer);
  void MeasureOutput();
  bool UpdateSource(const ScreenState& screen);
  void UpdateGraphics(const ScreenState& screen);
  void UpdateText(const ScreenState& screen, bool all);
  void Resize(int width, int height);
  void MarkAllChanged();
  bool ShowOnGpu();
  bool ShowOnCpu();
  SDL_Texture* ScaleOnGpu(const DisplayLayout& layout);
  SharpScaler& ScalerFor(const DisplayLayout& layout);
  bool EnsureTexture(SDL_Texture*& texture, int& width, int& height, int want_width, int want_height, int access,
                     SDL_ScaleMode scale);

  SDL_Window* window_;
  SDL_Renderer* renderer_;  // null: the picture is drawn on the CPU into the window's pixels
  SDL_Texture* source_ = nullptr;
  SDL_Texture* sharp_ = nullptr;  // the sharp step's result
  int source_width_ = 0, source_height_ = 0;
  int sharp_width_ = 0, sharp_height_ = 0;
  // The source: the screen last put on screen, its picture as 0xAARRGGBB,
  // and the columns of each row that changed since then.
  ScreenState shown_;
  bool shown_valid_ = false;
  int width_ = 0, height_ = 0;
  std::array<Uint32, 256> palette_{};  // the DAC of shown_ as pixels
  std::vector<Uint32> pixels_;
  std::vector<RowChanges> changed_;
  RgbFrame text_;  // the text screen, drawn by the capture's own font code
  std::unique_ptr<SharpScaler> scaler_;
  std::array<int, 4> scaler_for_{};  // the picture's and the source's sizes it was made for
  std::vector<Uint32> converted_;    // the picture, for a window whose pixels are not 0RGB
  std::vector<SDL_Rect> put_;        // the window's areas the last picture changed
  void* surface_pixels_ = nullptr;   // the window's pixels last drawn into
  SDL_Point assumed_{};              // the window's size as SDL takes it: its renderer's output or surface
  SDL_Point output_{};               // the part of that which the window really shows
  SDL_Point shown_size_{};           // the window's size as the window system last gave it
  int asks_left_ = 0;                // showings to come that ask the window system for it
  int showings_since_asked_ = 0;
  bool dirty_ = true;
};

}  // namespace pc
