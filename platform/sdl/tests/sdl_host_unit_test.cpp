// SPDX-License-Identifier: MIT
// The windowed host's parts that need no display: the title, layout, scaling
// taps, keys, the played counter, the audio device and the printed lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/headless/headless_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/sdl/printed_lines.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/vga.h"

namespace {

// The window bears the name a viewer reads on the title picture.
TEST(WindowTitle, IsTheNameOnTheTitlePicture) {
  std::ifstream texts(XMAS_SOURCE_DIR "/assets/pictures/texts.txt");
  ASSERT_TRUE(texts);
  std::string line, title;
  while (std::getline(texts, line))
    if (line.rfind("title = ", 0) == 0) title = line.substr(8);
  EXPECT_EQ(title, pc::kWindowTitle);
}

TEST(DisplayLayout, FitsA43PictureCentredWithWholeMultiplesBeforeTheSmoothStep) {
  struct Case {
    int out_w, out_h, src_w, src_h;
    SDL_Rect picture;
    int sharp_w, sharp_h;
  };
  const Case cases[] = {
      {960, 720, 320, 200, {0, 0, 960, 720}, 960, 600},     // exact 4:3 window
      {1280, 720, 320, 200, {160, 0, 960, 720}, 960, 600},  // bars left and right
      {800, 800, 320, 200, {0, 100, 800, 600}, 640, 600},   // bars above and below
      {960, 720, 640, 400, {0, 0, 960, 720}, 640, 400},     // text: less than twice
      {1600, 1200, 640, 400, {0, 0, 1600, 1200}, 1280, 1200},
      {400, 250, 320, 200, {33, 0, 333, 249}, 320, 200},  // less than twice: no enlargement
  };
  for (const Case& c : cases) {
    const pc::DisplayLayout l = pc::LayOutPicture(c.out_w, c.out_h, c.src_w, c.src_h);
    EXPECT_EQ(l.picture.x, c.picture.x) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(l.picture.y, c.picture.y) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(l.picture.w, c.picture.w) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(l.picture.h, c.picture.h) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(l.sharp_width, c.sharp_w) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(l.sharp_height, c.sharp_h) << c.out_w << "x" << c.out_h;
  }
}

TEST(DisplayLayout, DefaultWindowIsTheLargestMultipleOf320x240ThatLeavesRoom) {
  EXPECT_EQ(pc::DefaultWindowSize({0, 0, 1920, 1040}).x, 960);
  EXPECT_EQ(pc::DefaultWindowSize({0, 0, 1920, 1040}).y, 720);
  EXPECT_EQ(pc::DefaultWindowSize({0, 0, 2560, 1400}).x, 1600);
  EXPECT_EQ(pc::DefaultWindowSize({0, 0, 1600, 1200}).x, 1280);
  EXPECT_EQ(pc::DefaultWindowSize({0, 0, 800, 600}).x, 640);  // never below twice 320x240
}

TEST(Pointer, HidesInFullscreenAndInTheWindowOnceStillForASecond) {
  struct Case {
    bool fullscreen;
    Uint64 ms_since_motion;
    bool shows;
  };
  const Case cases[] = {
      {false, 0, true},      {false, 999, true}, {false, 1000, false},
      {false, 60000, false}, {true, 0, false},   {true, 5000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::PointerShows(c.fullscreen, c.ms_since_motion), c.shows) << c.fullscreen << " " << c.ms_since_motion;
}

TEST(SharpScaling, KeepsWholePixelsAndMixesOnlyAtTheirEdges) {
  // Exact multiples: every output pixel is one source pixel, unmixed.
  const auto exact = pc::SharpTaps(960, 960, 3);
  for (int x = 0; x < 960; ++x) {
    EXPECT_EQ(exact[x].first, x / 3);
    EXPECT_EQ(exact[x].weight, 0u);
  }
  // 600 sharp rows (200 source rows, 3 each) stretched to 720 rows: rows mix
  // neighbours only where two source rows meet, and every source row shows
  // unmixed somewhere.
  const auto rows = pc::SharpTaps(720, 600, 3);
  std::vector<int> unmixed(200);
  for (int y = 0; y < 720; ++y) {
    const pc::SharpTap& t = rows[y];
    ASSERT_TRUE(t.second == t.first || t.second == t.first + 1) << y;
    if (y > 0) {
      EXPECT_GE(t.first, rows[y - 1].first);
    }
    if (t.weight == 0) {
      ++unmixed[t.first];
    } else {
      EXPECT_NE(t.first, t.second);
    }
  }
  for (int r = 0; r < 200; ++r) EXPECT_GE(unmixed[r], 1) << r;
  EXPECT_EQ(rows.front().first, 0);
  EXPECT_EQ(rows.back().second, 199);
}

// `weight` of 256 from b, channel by channel, as the scaler mixes.
Uint32 Mix(Uint32 a, Uint32 b, Uint32 weight) {
  Uint32 mixed = 0;
  for (int shift = 0; shift < 32; shift += 8)
    mixed |= (((a >> shift & 0xFF) * (256 - weight) + (b >> shift & 0xFF) * weight) >> 8) << shift;
  return mixed;
}

// The picture scaled the plain way: every source row widened whole, then
// every output row mixed from two of them.
std::vector<Uint32> ScaleWhole(const std::vector<Uint32>& source, SDL_Point size, const pc::DisplayLayout& layout) {
  const int out_w = layout.picture.w, out_h = layout.picture.h;
  const auto cols = pc::SharpTaps(out_w, layout.sharp_width, layout.sharp_width / size.x);
  const auto rows = pc::SharpTaps(out_h, layout.sharp_height, layout.sharp_height / size.y);
  std::vector<Uint32> wide(std::size_t(out_w) * size.y), out(std::size_t(out_w) * out_h);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < out_w; ++x)
      wide[y * out_w + x] =
          Mix(source[y * size.x + cols[x].first], source[y * size.x + cols[x].second], cols[x].weight);
  for (int y = 0; y < out_h; ++y)
    for (int x = 0; x < out_w; ++x)
      out[y * out_w + x] = Mix(wide[rows[y].first * out_w + x], wide[rows[y].second * out_w + x], rows[y].weight);
  return out;
}

// Drawn whole and then only where the source changed, the picture is the
// plain scaling's to the pixel, nothing is drawn outside it, and every pixel
// that changed lies in a band that is sent to the window. Sizes that enlarge
// by whole numbers, that mix columns and rows, and that shrink the text
// screen; with each of the processor's vector widths, into rows that start
// on a cache line (as the window's do) and rows that do not.
TEST(SharpScaling, DrawingWhatChangedGivesThePlainScalingsPicture) {
  struct Case {
    SDL_Point source, window;
    bool aligned = false;
  };
  for (const int lanes : pc::WideningLanes())
    for (const Case& c :
         {Case{{320, 200}, {1280, 960}, true}, Case{{320, 200}, {1280, 960}}, Case{{320, 200}, {1000, 700}},
          Case{{320, 200}, {700, 900}}, Case{{320, 200}, {333, 250}}, Case{{640, 400}, {1280, 960}},
          Case{{640, 400}, {960, 720}, true}, Case{{640, 400}, {320, 240}}}) {
      SCOPED_TRACE(std::to_string(c.source.x) + " in " + std::to_string(c.window.x) + "x" + std::to_string(c.window.y) +
                   ", " + std::to_string(lanes) + " at once" + (c.aligned ? ", aligned" : ""));
      const pc::DisplayLayout layout = pc::LayOutPicture(c.window.x, c.window.y, c.source.x, c.source.y);
      const int out_w = layout.picture.w, out_h = layout.picture.h;
      const int pitch_px = c.aligned ? (out_w + 16) / 16 * 16 : out_w + 5;
      constexpr Uint32 kUntouched = 0x12345678u;
      // Rows a whole number of cache lines apart from a line's start, or one
      // pixel past it.
      std::vector<Uint32> storage(std::size_t(pitch_px) * (out_h + 1) + 17, kUntouched);
      Uint32* const target =
          storage.data() + (16 - reinterpret_cast<std::uintptr_t>(storage.data()) / 4 % 16) % 16 + (c.aligned ? 0 : 1);
      std::vector<Uint32> source(std::size_t(c.source.x) * c.source.y);
      std::mt19937 random(7);
      for (Uint32& p : source) p = 0xFF000000u | (random() & 0xFFFFFFu);
      pc::SharpScaler scaler(c.source, {layout.sharp_width, layout.sharp_height}, {out_w, out_h}, lanes);
      std::vector<pc::RowChanges> changed(c.source.y, pc::RowChanges::All(c.source.x));
      scaler.Draw(source.data(), changed, target, pitch_px * 4);
      auto picture = [&] {
        std::vector<Uint32> p(std::size_t(out_w) * out_h);
        for (int y = 0; y < out_h; ++y)
          std::copy_n(&target[std::size_t(y) * pitch_px], out_w, &p[std::size_t(y) * out_w]);
        return p;
      };
      ASSERT_TRUE(picture() == ScaleWhole(source, c.source, layout));

      // Single pixels at the corners, spans, and whole rows change.
      std::fill(changed.begin(), changed.end(), pc::RowChanges{});
      auto change = [&](int y, int first, int last) {
        for (int x = first; x <= last; ++x) source[y * c.source.x + x] = 0xFF000000u | (random() & 0xFFFFFFu);
        pc::RowChanges span;
        span.Add({first, last});
        changed[y] = pc::Union(changed[y], span);
      };
      change(0, 0, 0);
      change(c.source.y - 1, c.source.x - 1, c.source.x - 1);
      for (int i = 0; i < 40; ++i) {
        const int y = int(random() % c.source.y), a = int(random() % c.source.x), b = int(random() % c.source.x);
        change(y, std::min(a, b), std::max(a, b));
      }
      for (int y = c.source.y / 2; y < c.source.y / 2 + 3; ++y) change(y, 0, c.source.x - 1);
      const std::vector<Uint32> before = picture();
      const std::vector<SDL_Rect> bands = scaler.Draw(source.data(), changed, target, pitch_px * 4);
      const std::vector<Uint32> after = picture(), expected = ScaleWhole(source, c.source, layout);
      int wrong = 0, unsent = 0;
      for (int y = 0; y < out_h; ++y)
        for (int x = 0; x < out_w; ++x) {
          const std::size_t i = std::size_t(y) * out_w + x;
          wrong += after[i] != expected[i];
          const SDL_Point at{x, y};
          if (after[i] != before[i] &&
              std::none_of(bands.begin(), bands.end(), [&](const SDL_Rect& b) { return SDL_PointInRect(&at, &b); }))
            ++unsent;
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(unsent, 0);
      for (int y = 0; y <= out_h; ++y)
        for (int x = y < out_h ? out_w : 0; x < pitch_px; ++x)
          ASSERT_EQ(target[std::size_t(y) * pitch_px + x], kUntouched) << x << "," << y;
    }
}

// Every changed pixel lies in a span and the spans lie in order; unchanged
// stretches shorter than kGap pixels are taken in, and once all spans are used
// the rest of the row joins the last.
TEST(SharpScaling, ChangedColumnsAreFoundExactlyInAFewSpans) {
  using Spans = std::vector<std::pair<int, int>>;
  struct Case {
    int width;
    std::vector<int> changed;
    Spans spans;
  };
  const int gap = pc::RowChanges::kGap;
  const std::vector<Case> cases = {
      {320, {}, {}},
      {320, {0}, {{0, 0}}},
      {320, {319}, {{319, 319}}},
      {320, {5, 6, 7, 8, 9}, {{5, 9}}},         // across an eight-pixel step
      {320, {10, 10 + gap}, {{10, 10 + gap}}},  // a short gap is taken in
      {320, {10, 11 + gap}, {{10, 10}, {11 + gap, 11 + gap}}},
      {45, {2, 44}, {{2, 2}, {44, 44}}},  // a width that is not whole steps
      {320,
       {0, 40, 80, 120, 160, 200, 240, 280, 300, 319},  // more spans than are kept
       {{0, 0}, {40, 40}, {80, 80}, {120, 120}, {160, 160}, {200, 200}, {240, 240}, {280, 319}}},
  };
  std::array<Uint32, 256> palette{};
  palette[10] = 0xFFFFFFFFu;
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b(c.width, 9);
    for (int x : c.changed) b[x] = 10;
    std::vector<Uint32> shown(c.width, palette[9]);
    Spans found;
    for (const pc::ColumnSpan& s : pc::RecolourRow(b.data(), nullptr, palette, shown.data(), c.width))
      found.push_back({s.first, s.last});
    EXPECT_EQ(found, c.spans) << c.width << " " << ::testing::PrintToString(c.changed);
  }
  // Two rows' spans together, in order, overlapping ones joined.
  pc::RowChanges upper, lower;
  upper.Add({0, 3});
  upper.Add({100, 120});
  lower.Add({50, 60});
  lower.Add({110, 200});
  Spans both;
  for (const pc::ColumnSpan& s : pc::Union(upper, lower)) both.push_back({s.first, s.last});
  EXPECT_EQ(both, (Spans{{0, 3}, {50, 60}, {100, 200}}));
}

// After a change of palette a row is looked up whole, and its changed
// columns are exactly those whose pixel shows another colour: a new index, or
// an entry of the palette that changed; an index that moved to an entry of the
// same colour is no change.
TEST(SharpScaling, RecolouringFindsTheColumnsThatShowAnotherColour) {
  std::mt19937 random(3);
  for (const int lanes : pc::WideningLanes())
    for (int width : {320, 100, 45, 7}) {
      SCOPED_TRACE(std::to_string(width) + ", " + std::to_string(lanes) + " at once");
      std::array<Uint32, 256> palette{};
      for (Uint32& p : palette) p = 0xFF000000u | (random() & 0xFFFFFFu);
      std::vector<std::uint8_t> indices(width);
      for (auto& i : indices) i = static_cast<std::uint8_t>(random() % 200);
      std::vector<Uint32> pixels(width + 1, 0x12345678u);
      pc::RecolourRow(indices.data(), nullptr, palette, pixels.data(), width, lanes);
      for (int x = 0; x < width; ++x) ASSERT_EQ(pixels[x], palette[indices[x]]) << x;
      ASSERT_EQ(pixels[width], 0x12345678u);

      const std::vector<Uint32> before(pixels.begin(), pixels.end() - 1);
      palette[indices[width / 2]] ^= 0x10u;  // one colour changes
      palette[201] = palette[indices[1]];    // an entry of the same colour
      indices[1] = 201;
      indices[width - 1] = 202;  // a new index of another colour
      palette[202] = ~before[width - 1] | 0xFF000000u;
      const pc::RowChanges found = pc::RecolourRow(indices.data(), nullptr, palette, pixels.data(), width, lanes);
      pc::RowChanges expected;
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(pixels[x], palette[indices[x]]) << x;
        if (pixels[x] != before[x]) expected.Add({x, x});
      }
      std::vector<std::pair<int, int>> a, b;
      for (const pc::ColumnSpan& s : found) a.push_back({s.first, s.last});
      for (const pc::ColumnSpan& s : expected) b.push_back({s.first, s.last});
      EXPECT_EQ(a, b);
      EXPECT_FALSE(found.empty());
      EXPECT_TRUE(pc::RecolourRow(indices.data(), nullptr, palette, pixels.data(), width, lanes).empty());

      // Given the indices last looked up, only the steps of sixteen whose
      // indices differ are looked up again.
      const std::vector<std::uint8_t> shown = indices;
      indices[width - 1] = 203;
      palette[203] = ~pixels[width - 1] | 0xFF000000u;
      // A pixel in a step whose indices are as shown stays as it is, wrong or not.
      const bool steps = width >= 32;
      if (steps) pixels[0] = 0x12345678u;
      const pc::RowChanges again = pc::RecolourRow(indices.data(), shown.data(), palette, pixels.data(), width, lanes);
      ASSERT_FALSE(again.empty());
      EXPECT_EQ(again.begin()->first, width - 1);
      EXPECT_EQ(pixels[width - 1], palette[203]);
      if (steps) {
        EXPECT_EQ(pixels[0], 0x12345678u);
      }
    }
}

TEST(SharpScaling, BlendsEachChannel) {
  EXPECT_EQ(pc::Blend(0xFF102030u, 0xFFF0E0D0u, 0), 0xFF102030u);
  EXPECT_EQ(pc::Blend(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF7F7F7Fu);
  EXPECT_EQ(pc::Blend(0xFF00FF00u, 0xFFFF0000u, 256), 0xFFFF0000u);
}

TEST(WindowKeys, BecomeTheDemosKeyTexts) {
  using pc::ExtendedKey;
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    std::string text;
  };
  const Case cases[] = {
      {SDLK_RETURN, 0, "\r"},
      {SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {SDLK_ESCAPE, 0, "\x1b"},
      {SDLK_BACKSPACE, 0, "\b"},
      {SDLK_TAB, 0, "\t"},
      {SDLK_UP, 0, ExtendedKey(72)},
      {SDLK_DOWN, 0, ExtendedKey(80)},
      {SDLK_LEFT, 0, ExtendedKey(75)},
      {SDLK_RIGHT, 0, ExtendedKey(77)},
      {SDLK_HOME, 0, ExtendedKey(71)},
      {SDLK_END, 0, ExtendedKey(79)},
      {SDLK_PAGEUP, 0, ExtendedKey(73)},
      {SDLK_PAGEDOWN, 0, ExtendedKey(81)},
      {SDLK_INSERT, 0, ExtendedKey(82)},
      {SDLK_DELETE, 0, ExtendedKey(83)},
      {SDLK_F1, 0, ExtendedKey(59)},
      {SDLK_F10, 0, ExtendedKey(68)},
      {SDLK_F11, 0, ExtendedKey(static_cast<char>(133))},
      {SDLK_F12, 0, ExtendedKey(static_cast<char>(134))},
      {SDLK_KP_8, 0, ExtendedKey(72)},  // keypad without Num Lock
      {SDLK_KP_8, KMOD_NUM, ""},        // with it, the digit comes as text
      {SDLK_a, KMOD_SHIFT, ""},         // characters come as text
      {SDLK_RETURN, KMOD_LALT, ""},     // Alt+Enter is the fullscreen toggle
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::KeyFromKeyDown(c.key, c.mod), c.text) << SDL_GetKeyName(c.key) << " mod " << c.mod;
  EXPECT_TRUE(pc::IsFullscreenToggle(SDLK_RETURN, KMOD_RALT));
  EXPECT_FALSE(pc::IsFullscreenToggle(SDLK_RETURN, 0));
  // Any key answers the screen kept after the end, but a lone modifier or
  // lock, or the fullscreen toggle.
  for (SDL_Keycode key : {SDLK_SPACE, SDLK_ESCAPE, SDLK_a, SDLK_RETURN, SDLK_F1, SDLK_UP})
    EXPECT_TRUE(pc::AnswersExitScreen(key, 0)) << SDL_GetKeyName(key);
  for (SDL_Keycode key : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_RGUI, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR})
    EXPECT_FALSE(pc::AnswersExitScreen(key, 0)) << SDL_GetKeyName(key);
  EXPECT_FALSE(pc::AnswersExitScreen(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(pc::IsInterrupt(SDLK_c, KMOD_LCTRL));
  EXPECT_FALSE(pc::IsInterrupt(SDLK_c, 0));
}

TEST(WindowKeys, TypedTextArrivesOneCharacterAKeyInCodePage437) {
  const std::vector<std::string> want = {"a", "B", "5", "\x82", "\x9C"};
  EXPECT_EQ(pc::TextInputKeys("aB5\xC3\xA9\xC2\xA3\xE2\x82\xAC"), want);  // é, £, and € dropped
  EXPECT_TRUE(pc::TextInputKeys("\xFF").empty());                         // broken UTF-8
}

TEST(PlayedCounter, TakesOffWhatWaitsInTheDeviceAndRunsOnBetweenBuffers) {
  using namespace std::chrono;
  pc::PlayClock clock;
  EXPECT_EQ(clock.PlayedAt(steady_clock::now(), 44100), 0u);
  const auto t0 = steady_clock::time_point{} + seconds(100);
  clock = {10240, 512, 2, t0, true};
  EXPECT_EQ(clock.PlayedAt(t0, 44100), 10240u - 1024u);
  EXPECT_EQ(clock.PlayedAt(t0 + microseconds(5805), 44100), 10240u - 1024u + 256u);  // 256 frames on
  EXPECT_EQ(clock.PlayedAt(t0 + seconds(1), 44100), 10240u - 512u);                  // at most one buffer more
  EXPECT_EQ(clock.PlayedAt(t0 - seconds(1), 44100), 10240u - 1024u);
  // A driver that hands each buffer on at once: all of it has been taken.
  clock.queued_buffers = 0;
  EXPECT_EQ(clock.PlayedAt(t0 + seconds(1), 44100), 10240u);
  clock = {300, 512, 2, t0, true};  // less than the queue: nothing heard yet
  EXPECT_EQ(clock.PlayedAt(t0, 44100), 0u);
}

// What the audio thread reads while it pulls: a global that exit() destroys,
// slowly enough for a pull still running to see it gone.
struct Tracked {
  std::atomic<bool> alive{true};
  ~Tracked() {
    alive = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
};

// exit() from anywhere while the audio thread is inside a pull: the device
// is stopped before the globals go, so the pull never sees one destroyed.
[[noreturn]] void ExitDuringAPull() {
  static Tracked tracked;  // made before the device opens: destroyed after the exit step
  static std::atomic<bool> in_pull{false};
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  pc::SdlAudio audio;
  const bool opened = audio.Open({44100, 2, 16, 512}, [](std::int16_t* out, std::size_t frames) {
    in_pull = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!tracked.alive) std::_Exit(3);
    std::fill_n(out, 2 * frames, std::int16_t{0});
  });
  if (!opened) std::_Exit(4);
  while (!in_pull) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::exit(0);
}

TEST(AudioDevice, IsStoppedBeforeExitDestroysWhatItsThreadReads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitDuringAPull(), ::testing::ExitedWithCode(0), "");
}

// A pull that throws on SDL's audio thread: the process goes on, the
// exception's words are kept for the host, and the device plays silence
// from then on without pulling again. SDL's file driver writes what it
// plays.
TEST(AudioDevice, APullThatThrowsLeavesSilenceAndItsReason) {
  const std::string played = ::testing::TempDir() + "xmas-played-" + std::to_string(getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  std::atomic<int> pulls{0};
  pc::SdlAudio audio;
  ASSERT_TRUE(audio.Open({44100, 2, 16, 512}, [&](std::int16_t* out, std::size_t frames) {
    if (++pulls > 1) throw std::runtime_error("the music could not be rendered");
    std::fill_n(out, 2 * frames, std::int16_t{1000});
  }));
  const std::size_t buffer_bytes = audio.Obtained().size;
  for (int i = 0; i < 200 && !audio.Failure(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few silent buffers
  audio.Close();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  EXPECT_EQ(audio.Failure(), std::optional<std::string>("the music could not be rendered"));
  EXPECT_EQ(pulls, 2);

  std::ifstream file(played, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::remove(played.c_str());
  ASSERT_GT(bytes.size(), 2 * buffer_bytes);
  // SDL's disk driver may write silence of its own before the device starts
  // pulling, more of it on a loaded machine: the pulled buffer comes after it.
  const auto pulled = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
  const auto first_silent = std::find(pulled, bytes.end(), 0);
  EXPECT_EQ(static_cast<std::size_t>(first_silent - pulled), buffer_bytes) << "the pulled buffer";
  EXPECT_TRUE(std::all_of(first_silent, bytes.end(), [](char b) { return b == 0; })) << "silence after it";
}

// Everything reaches the terminal as written; of the lines, those printed
// in the graphics mode since the last one printed in the text mode are kept,
// a screenful at most.
TEST(PrintedLines, PassEverythingOnAndKeepTheLastOnesNoScreenShowed) {
  std::ostringstream out, err;
  pc::PrintedLines printed(out, err);
  pc::HeadlessHost host;
  pc::BootMachine(host, ".", printed.Out(), printed.Errors());
  printed.Out() << "on the screen\n" << std::flush;
  EXPECT_TRUE(printed.Unshown().empty());
  pc::SetVideoMode(pc::VideoMode::Graphics);
  printed.Out() << "first";
  printed.Errors() << "second\n";
  printed.Out() << " line\n";
  EXPECT_EQ(printed.Unshown(), (std::vector<std::string>{"second", "first line"}));
  for (int i = 0; i < 30; ++i) printed.Errors() << i << '\n';
  ASSERT_EQ(printed.Unshown().size(), std::size_t{pc::kTextRows});
  EXPECT_EQ(printed.Unshown().front(), "5");
  EXPECT_EQ(printed.Unshown().back(), "29");
  pc::SetVideoMode(pc::VideoMode::Text);
  printed.Out() << "shown again\n";
  EXPECT_TRUE(printed.Unshown().empty());
  EXPECT_EQ(out.str(), "on the screen\nfirst line\nshown again\n");
  EXPECT_EQ(err.str().substr(0, 9), "second\n0\n");
}

}  // namespace
