// SPDX-License-Identifier: MIT
// The window and its renderer: the screen's changes drawn, scaled, presented.
#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/sdl/display_loss.h"
#include "platform/sdl/window_system.h"

namespace pc {
namespace {

// Showings that ask the window system for the window's size after a change,
// and between askings otherwise (see MeasureOutput).
constexpr int kAsksAfterChange = 35;
constexpr int kAskEvery = 70;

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

DisplayLayout LayOutPicture(int output_width, int output_height, int source_width, int source_height) {
  DisplayLayout layout;
  const int width = std::max(1, std::min(output_width, output_height * 4 / 3));
  const int height = std::max(1, std::min(output_height, width * 3 / 4));
  layout.picture = {(output_width - width) / 2, (output_height - height) / 2, width, height};
  layout.sharp_width = source_width * std::max(1, width / source_width);
  layout.sharp_height = source_height * std::max(1, height / source_height);
  return layout;
}

bool PointerShows(bool fullscreen, Uint64 ms_since_motion) { return !fullscreen && ms_since_motion < kPointerStillMs; }

SDL_Point DefaultWindowSize(const SDL_Rect& usable_bounds) {
  const int fit = std::min(usable_bounds.w * 9 / 10 / 320, usable_bounds.h * 9 / 10 / 240);
  const int scale = std::max(2, fit);
  return {320 * scale, 240 * scale};
}

SDL_Point ScaledWindowSize(const SDL_Rect& usable_bounds, int scale) {
  const int fit = std::min({scale, usable_bounds.w / 320, usable_bounds.h / 240});
  return {320 * std::max(1, fit), 240 * std::max(1, fit)};
}

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const char* title, std::string& error, const WindowOptions& options) {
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
  const SDL_Point size = options.scale ? ScaledWindowSize(usable, options.scale) : DefaultWindowSize(usable);
  // Hidden until the renderer is settled: making an OpenGL renderer, SDL
  // replaces the window with a new one, which would flash on the screen.
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  // No vsync: presenting must never hold the retrace clock, which runs at
  // 70.086 Hz whatever the monitor's rate.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Making an OpenGL renderer loads the whole OpenGL stack, and with a
  // software rasteriser behind it that stays in memory after the renderer is
  // gone; where the X server offers no direct rendering none is made.
  SDL_Renderer* renderer = MayRenderOnGpu(window) ? SDL_CreateRenderer(window, -1, 0) : nullptr;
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
  std::unique_ptr<SdlDisplay> display(new SdlDisplay(window, renderer));
  // The way Alt+Enter goes, so the window keeps `size` for when it comes back.
  if (options.fullscreen) display->ToggleFullscreen();
  return display;
}

SdlDisplay::SdlDisplay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

SdlDisplay::~SdlDisplay() {
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (source_) SDL_DestroyTexture(source_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlDisplay::EnsureTexture(SDL_Texture*& texture, int& width, int& height, int want_width, int want_height,
                               int access, SDL_ScaleMode scale) {
  if (texture && width == want_width && height == want_height) return true;
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, want_width, want_height);
  width = texture ? want_width : 0;
  height = texture ? want_height : 0;
  if (texture) SDL_SetTextureScaleMode(texture, scale);
  return texture != nullptr;
}

// No event tells of a fullscreen request that was not carried out, so the
// window system is asked for the window's real size: at each showing for half
// a second after SDL told of a change to the window (a window manager carries
// a request out a little later), and once a second besides. Each asking is a
// round trip to the X server. A change of size redraws the bars too.
void SdlDisplay::MeasureOutput() {
  SDL_Point assumed{};
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &assumed.x, &assumed.y);
  else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) assumed = {surface->w, surface->h};
  if (assumed.x != assumed_.x || assumed.y != assumed_.y) asks_left_ = kAsksAfterChange;
  if (asks_left_ > 0 || ++showings_since_asked_ >= kAskEvery) {
    shown_size_ = ShownWindowSize(window_, assumed);
    asks_left_ = std::max(0, asks_left_ - 1);
    showings_since_asked_ = 0;
  }
  const SDL_Point output{std::min(assumed.x, shown_size_.x), std::min(assumed.y, shown_size_.y)};
  if (output.x != output_.x || output.y != output_.y) dirty_ = true;
  assumed_ = assumed;
  output_ = output;
}

bool SdlDisplay::Show(const ScreenState& screen) {
  MeasureOutput();
  if (!UpdateSource(screen) && !dirty_) return false;
  if (!(renderer_ ? ShowOnGpu() : ShowOnCpu())) {
    dirty_ = true;  // the changed rows did not reach the window: draw all next time
    return false;
  }
  dirty_ = false;
  return true;
}

// Brings the source up to the screen; true when any of it changed.
bool SdlDisplay::UpdateSource(const ScreenState& screen) {
  std::fill(changed_.begin(), changed_.end(), RowChanges{});
  if (screen.mode == VideoMode::Graphics) UpdateGraphics(screen);
  else UpdateText(screen, !shown_valid_ || screen.mode != shown_.mode || screen.dac != shown_.dac);
  shown_valid_ = true;
  return std::any_of(changed_.begin(), changed_.end(), [](const RowChanges& c) { return !c.empty(); });
}

// Palette indices to pixels, for the rows whose indices changed and, after a
// change of the DAC, for every row; each changes only where its colour did.
void SdlDisplay::UpdateGraphics(const ScreenState& screen) {
  const bool fresh = !shown_valid_ || shown_.mode != VideoMode::Graphics;
  const bool recolour = fresh || screen.dac != shown_.dac;
  if (recolour) {
    shown_.dac = screen.dac;
    for (std::size_t e = 0; e < palette_.size(); ++e)
      palette_[e] = 0xFF000000u | static_cast<Uint32>(ExpandComponent(screen.dac[3 * e])) << 16 |
                    static_cast<Uint32>(ExpandComponent(screen.dac[3 * e + 1])) << 8 |
                    ExpandComponent(screen.dac[3 * e + 2]);
  }
  if (fresh) {
    shown_.mode = screen.mode;
    Resize(kScreenWidth, kScreenHeight);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y * kScreenWidth);
    const std::uint8_t* in = &screen.video[row];
    std::uint8_t* kept = &shown_.video[row];
    if (!recolour && std::memcmp(in, kept, kScreenWidth) == 0) continue;
    RowChanges& changed = changed_[static_cast<std::size_t>(y)];
    changed = RecolourRow(in, recolour ? nullptr : kept, palette_, &pixels_[row], kScreenWidth);
    if (fresh) changed = RowChanges::All(kScreenWidth);
    std::memcpy(kept, in, kScreenWidth);
  }
}

// The text screen shows only at the start and the end: drawn whole by the
// capture's font code whenever any of it changed.
void SdlDisplay::UpdateText(const ScreenState& screen, bool all) {
  if (!all && SamePicture(screen, shown_)) return;
  shown_.mode = screen.mode;
  shown_.dac = screen.dac;
  shown_.text = screen.text;
  CaptureInto(screen, text_);
  Resize(text_.width, text_.height);
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    pixels_[i] = 0xFF000000u | static_cast<Uint32>(text_.rgb[3 * i]) << 16 |
                 static_cast<Uint32>(text_.rgb[3 * i + 1]) << 8 | text_.rgb[3 * i + 2];
  MarkAllChanged();
}

void SdlDisplay::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  changed_.assign(static_cast<std::size_t>(height), RowChanges::All(width));
}

void SdlDisplay::MarkAllChanged() { std::fill(changed_.begin(), changed_.end(), RowChanges::All(width_)); }

bool SdlDisplay::ShowOnGpu() {
  const DisplayLayout layout = LayOutPicture(output_.x, output_.y, width_, height_);
  SDL_Texture* picture = ScaleOnGpu(layout);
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
  if (on_put) {
    const SDL_Rect all{0, 0, assumed_.x, assumed_.y};
    on_put(&all, 1);
  }
  return true;
}

// Nearest neighbour to whole multiples keeps the pixels sharp; the last,
// smooth step to the window's size is less than one multiple, so edges
// neither blur nor shimmer. Without render targets the picture is scaled with
// nearest neighbour in one step.
SDL_Texture* SdlDisplay::ScaleOnGpu(const DisplayLayout& layout) {
  if (!EnsureTexture(source_, source_width_, source_height_, width_, height_, SDL_TEXTUREACCESS_STREAMING,
                     SDL_ScaleModeNearest))
    return nullptr;
  SDL_UpdateTexture(source_, nullptr, pixels_.data(), width_ * 4);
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
// picture of our own that SDL converts. Only the rows and columns that
// changed are drawn and sent to the window.
bool SdlDisplay::ShowOnCpu() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  // The window shows the surface from its top left corner.
  const DisplayLayout layout = LayOutPicture(output_.x, output_.y, width_, height_);
  const int out_width = layout.picture.w, out_height = layout.picture.h;
  SharpScaler& scaler = ScalerFor(layout);
  const Uint32 format = surface->format->format;
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  // A new surface holds nothing drawn yet.
  if (surface->pixels != surface_pixels_) dirty_ = true;
  if (dirty_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    MarkAllChanged();
  }
  auto* origin = static_cast<Uint8*>(surface->pixels) + layout.picture.y * surface->pitch +
                 layout.picture.x * surface->format->BytesPerPixel;
  if (direct) {
    put_ = scaler.Draw(pixels_.data(), changed_, reinterpret_cast<Uint32*>(origin), surface->pitch);
  } else {
    converted_.resize(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(out_height));
    put_ = scaler.Draw(pixels_.data(), changed_, converted_.data(), out_width * 4);
    for (const SDL_Rect& b : put_)
      SDL_ConvertPixels(b.w, b.h, SDL_PIXELFORMAT_RGB888,
                        &converted_[static_cast<std::size_t>(b.y) * static_cast<std::size_t>(out_width) +
                                    static_cast<std::size_t>(b.x)],
                        out_width * 4, format, origin + b.y * surface->pitch + b.x * surface->format->BytesPerPixel,
                        surface->pitch);
  }
  surface_pixels_ = surface->pixels;
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // After a resize or an expose the bars are new too; otherwise only the
  // bands of the picture that changed.
  if (dirty_) {
    if (SDL_UpdateWindowSurface(window_) != 0) return false;
    if (on_put) {
      const SDL_Rect all{0, 0, surface->w, surface->h};
      on_put(&all, 1);
    }
    return true;
  }
  for (SDL_Rect& b : put_) b.x += layout.picture.x, b.y += layout.picture.y;
  if (SDL_UpdateWindowSurfaceRects(window_, put_.data(), static_cast<int>(put_.size())) != 0) return false;
  if (on_put) on_put(put_.data(), static_cast<int>(put_.size()));
  return true;
}

// A new size of the picture or the source draws everything afresh.
SharpScaler& SdlDisplay::ScalerFor(const DisplayLayout& layout) {
  const std::array<int, 4> sizes{layout.picture.w, layout.picture.h, width_, height_};
  if (!scaler_ || sizes != scaler_for_) {
    scaler_ =
        std::make_unique<SharpScaler>(SDL_Point{width_, height_}, SDL_Point{layout.sharp_width, layout.sharp_height},
                                      SDL_Point{layout.picture.w, layout.picture.h});
    scaler_for_ = sizes;
    dirty_ = true;
  }
  return *scaler_;
}

void SdlDisplay::Invalidate() {
  dirty_ = true;
  asks_left_ = kAsksAfterChange;
  if (!renderer_) return;
  // Render-target contents may be gone; make the textures afresh.
  if (sharp_) SDL_DestroyTexture(sharp_);
  sharp_ = nullptr;
  sharp_width_ = sharp_height_ = 0;
}

bool SdlDisplay::Fullscreen() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP; }

void SdlDisplay::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Invalidate();
}

void SdlDisplay::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

}  // namespace pc
