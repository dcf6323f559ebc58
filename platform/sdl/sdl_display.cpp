#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <cmath>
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

std::vector<SharpTap> SharpTaps(int out_size, int sharp_size, int factor) {
  std::vector<SharpTap> taps(static_cast<std::size_t>(out_size));
  for (int x = 0; x < out_size; ++x) {
    const double u = std::clamp((x + 0.5) * sharp_size / out_size - 0.5, 0.0, sharp_size - 1.0);
    const int i0 = static_cast<int>(u);
    const int first = i0 / factor, second = std::min(i0 + 1, sharp_size - 1) / factor;
    taps[static_cast<std::size_t>(x)] = {
        first, second, first == second ? 0u : static_cast<Uint32>(std::lround((u - i0) * 256))};
  }
  return taps;
}

Uint32 Blend(Uint32 a, Uint32 b, Uint32 weight) {
  if (weight == 0) return a;
  const Uint32 rb = ((a & 0xFF00FFu) * (256 - weight) + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
  const Uint32 g = ((a & 0x00FF00u) * (256 - weight) + (b & 0x00FF00u) * weight) >> 8 & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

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
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  return std::unique_ptr<SdlDisplay>(
      new SdlDisplay(window, renderer, (info.flags & SDL_RENDERER_SOFTWARE) != 0));
}

SdlDisplay::SdlDisplay(SDL_Window* window, SDL_Renderer* renderer, bool software)
    : window_(window), renderer_(renderer), software_(software) {}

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
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, want_width, want_height);
  width = texture ? want_width : 0;
  height = texture ? want_height : 0;
  if (texture) SDL_SetTextureScaleMode(texture, scale);
  return texture != nullptr;
}

void SdlDisplay::Show(const RgbFrame& frame) {
  const bool same = frame.width == shown_.width && frame.height == shown_.height &&
                    frame.rgb == shown_.rgb;
  if (same && !dirty_) return;
  // Four bytes a pixel in the renderers' own order keeps SDL on its fast
  // copy paths.
  pixels_.resize(frame.rgb.size() / 3);
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    pixels_[i] = 0xFF000000u | static_cast<Uint32>(frame.rgb[3 * i]) << 16 |
                 static_cast<Uint32>(frame.rgb[3 * i + 1]) << 8 | frame.rgb[3 * i + 2];

  int output_width = 0, output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const DisplayLayout layout = LayOutPicture(output_width, output_height, frame.width, frame.height);
  SDL_Texture* picture = software_ ? ScaleOnCpu(layout, frame.width, frame.height)
                                   : ScaleOnGpu(layout, frame.width, frame.height);
  if (!picture) return;
  if (layout.picture.w != output_width || layout.picture.h != output_height) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, picture, nullptr, &layout.picture);
  SDL_RenderPresent(renderer_);
  shown_ = frame;
  dirty_ = false;
}

// Nearest neighbour to whole multiples keeps the pixels sharp; the last,
// smooth step to the window's size is less than one multiple, so edges
// neither blur nor shimmer. Without render targets the picture is scaled with
// nearest neighbour in one step.
SDL_Texture* SdlDisplay::ScaleOnGpu(const DisplayLayout& layout, int width, int height) {
  if (!EnsureTexture(source_, source_width_, source_height_, width, height,
                     SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest))
    return nullptr;
  SDL_UpdateTexture(source_, nullptr, pixels_.data(), width * 4);
  if (!SDL_RenderTargetSupported(renderer_) ||
      !EnsureTexture(sharp_, sharp_width_, sharp_height_, layout.sharp_width, layout.sharp_height,
                     SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear) ||
      SDL_SetRenderTarget(renderer_, sharp_) != 0)
    return source_;
  SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return sharp_;
}

// The same two steps in one pass on the CPU, straight into a texture of the
// picture's size: a software renderer would otherwise scale twice.
SDL_Texture* SdlDisplay::ScaleOnCpu(const DisplayLayout& layout, int width, int height) {
  const int out_width = layout.picture.w, out_height = layout.picture.h;
  if (!EnsureTexture(sharp_, sharp_width_, sharp_height_, out_width, out_height,
                     SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest))
    return nullptr;
  if (columns_.size() != static_cast<std::size_t>(out_width) ||
      rows_.size() != static_cast<std::size_t>(out_height) || taps_for_.x != width || taps_for_.y != height) {
    columns_ = SharpTaps(out_width, layout.sharp_width, layout.sharp_width / width);
    rows_ = SharpTaps(out_height, layout.sharp_height, layout.sharp_height / height);
    taps_for_ = {width, height};
  }
  // Each source row widened once, then each output row blended from two.
  widened_.resize(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const Uint32* in = &pixels_[static_cast<std::size_t>(y * width)];
    Uint32* out = &widened_[static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width)];
    for (int x = 0; x < out_width; ++x) {
      const SharpTap& t = columns_[static_cast<std::size_t>(x)];
      out[x] = Blend(in[t.first], in[t.second], t.weight);
    }
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(sharp_, nullptr, &texels, &pitch) != 0) return nullptr;
  for (int y = 0; y < out_height; ++y) {
    const SharpTap& t = rows_[static_cast<std::size_t>(y)];
    const Uint32* a = &widened_[static_cast<std::size_t>(t.first) * static_cast<std::size_t>(out_width)];
    const Uint32* b = &widened_[static_cast<std::size_t>(t.second) * static_cast<std::size_t>(out_width)];
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(texels) + y * pitch);
    if (t.weight == 0) {
      std::memcpy(out, a, static_cast<std::size_t>(out_width) * 4);
    } else {
      for (int x = 0; x < out_width; ++x) out[x] = Blend(a[x], b[x], t.weight);
    }
  }
  SDL_UnlockTexture(sharp_);
  return sharp_;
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
