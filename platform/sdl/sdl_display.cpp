#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

// True for an OpenGL renderer whose driver rasterises in software, as Mesa
// does on a virtual X server.
bool RendersOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (text.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

DisplayLayout LayOutPicture(int output_width, int output_height, int source_width,
                            int source_height) {
  DisplayLayout layout;
  const int width = std::max(1, std::min(output_width, output_height * 4 / 3));
  const int height = std::max(1, std::min(output_height, width * 3 / 4));
  layout.picture = {(output_width - width) / 2, (output_height - height) / 2, width, height};
  layout.sharp_width = source_width * std::max(1, width / source_width);
  layout.sharp_height = source_height * std::max(1, height / source_height);
  return layout;
}

SDL_Point DefaultWindowSize(const SDL_Rect& usable_bounds) {
  const int fit = std::min(usable_bounds.w * 9 / 10 / 320, usable_bounds.h * 9 / 10 / 240);
  const int scale = std::max(2, fit);
  return {320 * scale, 240 * scale};
}

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const char* title, std::string& error) {
  // Nothing to connect to: say so before the display libraries print their
  // own complaints.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("XDG_RUNTIME_DIR") &&
      !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "no X11 or Wayland display found";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // With no display SDL falls back to drivers that show nothing; they are
  // taken only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
      !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no X11 or Wayland display found";
    return nullptr;
  }
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const SDL_Point size = DefaultWindowSize(usable);
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.x, size.y,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  // No vsync: presenting must never hold the retrace clock, which runs at
  // 70.086 Hz whatever the monitor's rate.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer && RendersOnTheCpu(renderer)) {
    // OpenGL drawn by the CPU costs several times what SDL's own software
    // renderer does, with the window's pixels handed straight to X11.
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_StartTextInput();
  return std::unique_ptr<SdlDisplay>(new SdlDisplay(window, renderer));
}

SdlDisplay::SdlDisplay(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {}

SdlDisplay::~SdlDisplay() {
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (source_) SDL_DestroyTexture(source_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlDisplay::EnsureTexture(SDL_Texture*& texture, int& width, int& height, int want_width,
                               int want_height, int access, SDL_ScaleMode scale) {
  if (texture && width == want_width && height == want_height) return true;
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, access, want_width, want_height);
  width = texture ? want_width : 0;
  height = texture ? want_height : 0;
  if (texture) SDL_SetTextureScaleMode(texture, scale);
  return texture != nullptr;
}

void SdlDisplay::Show(const RgbFrame& frame) {
  const bool same = frame.width == shown_.width && frame.height == shown_.height &&
                    frame.rgb == shown_.rgb;
  if (same && !dirty_) return;
  if (!EnsureTexture(source_, source_width_, source_height_, frame.width, frame.height,
                     SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest))
    return;
  SDL_UpdateTexture(source_, nullptr, frame.rgb.data(), frame.width * 3);

  int output_width = 0, output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const DisplayLayout layout = LayOutPicture(output_width, output_height, frame.width, frame.height);
  // Nearest neighbour to whole multiples keeps the pixels sharp; the last,
  // smooth step to the window's size is less than one multiple, so edges
  // neither blur nor shimmer. Without render targets the picture is scaled
  // with nearest neighbour in one step.
  SDL_Texture* picture = source_;
  if (SDL_RenderTargetSupported(renderer_) &&
      EnsureTexture(sharp_, sharp_width_, sharp_height_, layout.sharp_width, layout.sharp_height,
                    SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear) &&
      SDL_SetRenderTarget(renderer_, sharp_) == 0) {
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    picture = sharp_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, picture, nullptr, &layout.picture);
  SDL_RenderPresent(renderer_);
  shown_ = frame;
  dirty_ = false;
}

void SdlDisplay::Invalidate() {
  dirty_ = true;
  // Render-target contents may be gone; make the textures afresh.
  if (sharp_) SDL_DestroyTexture(sharp_);
  sharp_ = nullptr;
  sharp_width_ = sharp_height_ = 0;
}

void SdlDisplay::ToggleFullscreen() {
  const bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Invalidate();
}

}  // namespace pc
