#pragma once
// The window: the screen of the current mode shown at 4:3 (the VGA's pixels
// are not square), scaled sharp and centred with black bars.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace pc {

struct DisplayLayout {
  SDL_Rect picture{};    // the 4:3 area of the window's output
  int sharp_width = 0;   // the source scaled by whole numbers with nearest
  int sharp_height = 0;  // neighbour, before the smooth step to `picture`
};

// Fits a 4:3 picture into the output and picks the largest whole-number
// enlargement of the source, per axis, that still fits inside it.
DisplayLayout LayOutPicture(int output_width, int output_height, int source_width,
                            int source_height);

// The largest multiple of 320x240 that fits nine tenths of the usable desktop,
// at least 640x480.
SDL_Point DefaultWindowSize(const SDL_Rect& usable_bounds);

class SdlDisplay {
 public:
  // Null, with SDL's reason in `error`, when no window can be opened.
  static std::unique_ptr<SdlDisplay> Open(const char* title, std::string& error);
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Shows the frame; does nothing when neither it nor the window changed.
  void Show(const RgbFrame& frame);
  // The window was exposed or resized, or the renderer lost its textures.
  void Invalidate();
  void ToggleFullscreen();

 private:
  SdlDisplay(SDL_Window* window, SDL_Renderer* renderer);
  bool EnsureTexture(SDL_Texture*& texture, int& width, int& height, int want_width,
                     int want_height, int access, SDL_ScaleMode scale);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* source_ = nullptr;
  SDL_Texture* sharp_ = nullptr;
  int source_width_ = 0, source_height_ = 0;
  int sharp_width_ = 0, sharp_height_ = 0;
  RgbFrame shown_;
  bool dirty_ = true;
};

}  // namespace pc
