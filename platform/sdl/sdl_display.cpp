#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/sdl/display_loss.h"
#include "platform/sdl/shown_size.h"

namespace pc {
namespace {

// True for SDL's software renderer and for an OpenGL renderer whose driver
// rasterises in software, as Mesa does on a virtual X server; the latter
// costs several times what drawing on the CPU ourselves does.
bool RendersOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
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

std::vector<SharpRun> SharpRuns(const std::vector<SharpTap>& taps) {
  std::vector<SharpRun> runs;
  for (const SharpTap& t : taps) {
    if (t.weight == 0 && !runs.empty() && runs.back().tap.weight == 0 && runs.back().tap.first == t.first)
      ++runs.back().count;
    else
      runs.push_back({t, 1});
  }
  return runs;
}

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

namespace {

// Byte by byte in 16 bits, which is the vector units' best case; alpha
// stays 255 because the weights add up to 256.
void MixRows(const Uint32* a, const Uint32* b, Uint32* out, int width, Uint32 weight) {
  const auto* pa = reinterpret_cast<const Uint8*>(a);
  const auto* pb = reinterpret_cast<const Uint8*>(b);
  auto* po = reinterpret_cast<Uint8*>(out);
  const auto w = static_cast<Uint16>(weight), keep = static_cast<Uint16>(256 - weight);
  for (int i = 0; i < 4 * width; ++i)
    po[i] = static_cast<Uint8>(static_cast<Uint16>(pa[i] * keep + pb[i] * w) >> 8);
}

}  // namespace

Uint32 Blend(Uint32 a, Uint32 b, Uint32 weight) {
  if (weight == 0) return a;
  Uint32 mixed = 0;
  MixRows(&a, &b, &mixed, 1, weight);
  return mixed;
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

bool PointerShows(bool fullscreen, Uint64 ms_since_motion) {
  return !fullscreen && ms_since_motion < kPointerStillMs;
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
  CatchDisplayLoss();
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
  // Hidden until the renderer is settled: making an OpenGL renderer, SDL
  // replaces the window with a new one, which would flash on the screen.
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.x, size.y,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  // No vsync: presenting must never hold the retrace clock, which runs at
  // 70.086 Hz whatever the monitor's rate.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer || RendersOnTheCpu(renderer)) {
    // Scaling on the CPU anyway: drawing straight into the window's own
    // pixels saves the renderer's copy of every frame.
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) {
      error = SDL_GetError();
      SDL_DestroyWindow(window);
      return nullptr;
    }
  }
  SDL_ShowWindow(window);
  SDL_StartTextInput();
  return std::unique_ptr<SdlDisplay>(new SdlDisplay(window, renderer));
}

SdlDisplay::SdlDisplay(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {}

SdlDisplay::~SdlDisplay() {
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (source_) SDL_DestroyTexture(source_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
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

// Read at every showing, for no event tells of a fullscreen request that
// was not carried out; a change redraws the bars too.
void SdlDisplay::MeasureOutput() {
  SDL_Point assumed{};
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &assumed.x, &assumed.y);
  else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) assumed = {surface->w, surface->h};
  const SDL_Point shown = ShownWindowSize(window_, assumed);
  const SDL_Point output{std::min(assumed.x, shown.x), std::min(assumed.y, shown.y)};
  if (output.x != output_.x || output.y != output_.y) dirty_ = true;
  assumed_ = assumed;
  output_ = output;
}

bool SdlDisplay::Show(const RgbFrame& frame) {
  MeasureOutput();
  const bool same = frame.width == shown_.width && frame.height == shown_.height &&
                    frame.rgb == shown_.rgb;
  if (same && !dirty_) return false;
  // Four bytes a pixel in the renderers' own order keeps SDL on its fast
  // copy paths.
  pixels_.resize(frame.rgb.size() / 3);
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    pixels_[i] = 0xFF000000u | static_cast<Uint32>(frame.rgb[3 * i]) << 16 |
                 static_cast<Uint32>(frame.rgb[3 * i + 1]) << 8 | frame.rgb[3 * i + 2];

  if (!(renderer_ ? ShowOnGpu(frame.width, frame.height) : ShowOnCpu(frame.width, frame.height))) return false;
  shown_ = frame;
  dirty_ = false;
  return true;
}

bool SdlDisplay::ShowOnGpu(int width, int height) {
  const DisplayLayout layout = LayOutPicture(output_.x, output_.y, width, height);
  SDL_Texture* picture = ScaleOnGpu(layout, width, height);
  if (!picture) return false;
  if (layout.picture.w != assumed_.x || layout.picture.h != assumed_.y) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  // OpenGL counts rows from the bottom: of an output taller than the window,
  // the window shows the lowest rows.
  SDL_Rect where = layout.picture;
  where.y += assumed_.y - output_.y;
  SDL_RenderCopy(renderer_, picture, nullptr, &where);
  SDL_RenderPresent(renderer_);
  return true;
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

// The same two steps in one pass on the CPU, straight into the window's
// pixels when they are four bytes of 0RGB, as on X11; otherwise through a
// picture of our own that SDL converts.
bool SdlDisplay::ShowOnCpu(int width, int height) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  // The window shows the surface from its top left corner.
  const DisplayLayout layout = LayOutPicture(output_.x, output_.y, width, height);
  const int out_width = layout.picture.w, out_height = layout.picture.h;
  const std::array<int, 4> sizes{out_width, out_height, width, height};
  if (sizes != taps_for_) {
    columns_ = SharpRuns(SharpTaps(out_width, layout.sharp_width, layout.sharp_width / width));
    rows_ = SharpTaps(out_height, layout.sharp_height, layout.sharp_height / height);
    taps_for_ = sizes;
  }
  const Uint32 format = surface->format->format;
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (dirty_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  auto* origin = static_cast<Uint8*>(surface->pixels) + layout.picture.y * surface->pitch +
                 layout.picture.x * surface->format->BytesPerPixel;
  if (direct) {
    ScaleInto(reinterpret_cast<Uint32*>(origin), surface->pitch, out_width, out_height, width, height);
  } else {
    converted_.resize(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(out_height));
    ScaleInto(converted_.data(), out_width * 4, out_width, out_height, width, height);
    SDL_ConvertPixels(out_width, out_height, SDL_PIXELFORMAT_RGB888, converted_.data(), out_width * 4,
                      format, origin, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // After a resize or an expose the bars are new too; otherwise only the
  // picture changed.
  const int updated = dirty_ ? SDL_UpdateWindowSurface(window_)
                             : SDL_UpdateWindowSurfaceRects(window_, &layout.picture, 1);
  return updated == 0;
}

// Each source row widened once, then each output row blended from two.
void SdlDisplay::ScaleInto(Uint32* texels, int pitch, int out_width, int out_height, int width,
                           int height) {
  widened_.resize(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const Uint32* in = &pixels_[static_cast<std::size_t>(y * width)];
    Uint32* out = &widened_[static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width)];
    for (const SharpRun& run : columns_) {
      const SharpTap& t = run.tap;
      if (t.weight == 0) out = std::fill_n(out, run.count, in[t.first]);
      else *out++ = Blend(in[t.first], in[t.second], t.weight);
    }
  }
  for (int y = 0; y < out_height; ++y) {
    const SharpTap& t = rows_[static_cast<std::size_t>(y)];
    const Uint32* a = &widened_[static_cast<std::size_t>(t.first) * static_cast<std::size_t>(out_width)];
    const Uint32* b = &widened_[static_cast<std::size_t>(t.second) * static_cast<std::size_t>(out_width)];
    auto* out = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(texels) + y * pitch);
    if (t.weight == 0) std::memcpy(out, a, static_cast<std::size_t>(out_width) * 4);
    else MixRows(a, b, out, out_width, t.weight);
  }
}

void SdlDisplay::Invalidate() {
  dirty_ = true;
  if (!renderer_) return;
  // Render-target contents may be gone; make the textures afresh.
  if (sharp_) SDL_DestroyTexture(sharp_);
  sharp_ = nullptr;
  sharp_width_ = sharp_height_ = 0;
}

bool SdlDisplay::Fullscreen() const {
  return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlDisplay::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Invalidate();
}

}  // namespace pc
