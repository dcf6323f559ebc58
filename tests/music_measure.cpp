// SPDX-License-Identifier: MIT
// The music measures on libopenmpt renders: filters, loudness, width, pitch.
#include "music_measure.h"

#include <gtest/gtest.h>
#include <xmp.h>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sound_engine/channel_pans.h"
#include "tools/gdm/gdm_writer.h"

namespace music_measure {
namespace {

// Plays the built modules through libopenmpt or libxmp and boils the samples down to levels in dB
// or a pitch in cents. RenderPiece reads a module, finds from the arranged score where a carol
// ends, and fills a Render with two float channels and the frame at which each row starts. The
// measures take that Render as const and filter their own double copies, so one render can serve
// several of them in any order. Filters are designed from the render's own rate, which must
// therefore match its samples.
constexpr double kPi = 3.14159265358979323846;

// A direct-form biquad run over a whole buffer.
struct Biquad {
  // Already divided by a0, and filled by position from the braces in the functions below, so the
  // order of these fields matters.
  double b0, b1, b2, a1, a2;
  void Run(std::vector<double>& x) const {
    // The history starts at zero on each call, so a buffer is filtered as if silence came before
    // it.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (auto& v : x) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      // The older sample moves first, and v is saved in x1 before the output overwrites it in
      // place.
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      v = y;
    }
  }
};

// Butterworth sections from the usual bilinear-transform recipes.
Biquad LowPass(double hz, int rate) {
  // Dividing by the square root of 2 sets Q to 0.707, the flat Butterworth response, 3 dB down at
  // hz. The corner must lie below half the rate.
  const double w = 2 * kPi * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w), a0 = 1 + alpha;
  return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}
Biquad HighPass(double hz, int rate) {
  const double w = 2 * kPi * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w), a0 = 1 + alpha;
  // The three b terms sum to zero, so a constant offset is removed entirely.
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}
// The K-weighting's high shelf: +4 dB above about 1.7 kHz.
Biquad KShelf(int rate) {
  const double gain_db = 3.999843853973347, f0 = 1681.974450955533, q = 0.7071752369554196;
  // vh is the shelf's gain as an amplitude, 10^(4/20) or about 1.585; the response runs from 1 at
  // 0 Hz up to vh at half the rate.
  const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gain_db / 20), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
          (1 - k / q + k * k) / a0};
}

double MeanSquare(const std::vector<double>& x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  return x.empty() ? 0 : sum / static_cast<double>(x.size());
}

std::vector<double> Channel(const std::vector<float>& x) { return {x.begin(), x.end()}; }

}  // namespace

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened yields an empty string, not an exception.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ModuleBytes(const Piece& p) { return ReadAll(std::string(XMAS_RUN_DIR) + "/" + p.module); }

score::Score ParsedScore(const Piece& p) {
  return score::ParseScore(ReadAll(std::string(XMAS_MUSIC_DIR) + "/" + p.score));
}

score::Compiled Arranged(const Piece& p) {
  const auto font = fontmetrics::LoadSheetFile(std::filesystem::path(XMAS_RUN_DIR) / "Times.bsv");
  return score::Arrange(ParsedScore(p), font);
}

namespace {

// libxmp renders by ticks, each tick a whole buffer; it loads from writable bytes.
Render RenderInLibxmp(std::string bytes, const RenderOptions& o, int last) {
  xmp_context xmp = xmp_create_context();
  EXPECT_EQ(xmp_load_module_from_memory(xmp, bytes.data(), static_cast<long>(bytes.size())), 0);
  // Format 0 means signed 16-bit stereo, which the sample loop below relies on. The player must be
  // running before its interpolation can be set.
  xmp_start_player(xmp, o.rate, 0);
  xmp_set_player(xmp, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
  if (!o.solo.empty()) {
    for (int ch = 0; ch < XMP_MAX_CHANNELS; ++ch) xmp_channel_mute(xmp, ch, o.solo.count(ch) ? 0 : 1);
  }
  Render r;
  r.rate = o.rate;
  xmp_frame_info info;
  int order = -1, row = -1;
  while (xmp_play_frame(xmp) == 0) {
    xmp_get_frame_info(xmp, &info);
    // Checked before the tick is stored, so neither a repeat of the module nor the order after the
    // last one gets into the render. A negative last sets no limit.
    if (info.loop_count > 0 || (last >= 0 && info.pos > last)) break;
    // A row spans several ticks, and only its first adds an entry.
    if (info.pos != order || info.row != row) {
      order = info.pos;
      row = info.row;
      r.row_starts.push_back(r.left.size());
    }
    const auto* pcm = static_cast<const std::int16_t*>(info.buffer);
    // Four bytes make one stereo frame; 16384 becomes 0.5 and -32768 becomes -1.
    for (int i = 0; i < info.buffer_size / 4; ++i) {
      r.left.push_back(pcm[2 * i] / 32768.0f);
      r.right.push_back(pcm[2 * i + 1] / 32768.0f);
    }
  }
  xmp_end_player(xmp);
  xmp_release_module(xmp);
  xmp_free_context(xmp);
  return r;
}

}  // namespace

Render RenderPiece(const Piece& p, const RenderOptions& o) {
  std::string bytes = ModuleBytes(p);
  // Changes only the copy in memory, before either player loads it.
  if (o.full_master_volume) bytes[gdm::field::kMasterVolume] = 64;
  const int last = Arranged(p).last_lyric_position;
  if (o.libxmp) return RenderInLibxmp(bytes, o, last);
  openmpt::module_ext mod(bytes.data(), bytes.size());
  // Done before the first read, so that the centring holds from the first frame.
  engine::CentreChannels(mod,
                         engine::MiddleChannels({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, o.interpolation_taps);
  if (!o.solo.empty()) {
    auto* interactive = static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
    // Silenced by their volume, not muted: libopenmpt skips the effects of a
    // muted channel, tempo changes among them, and the piece would not slow down.
    for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
      if (!o.solo.count(ch)) interactive->set_channel_volume(ch, 0.0);
    }
  }
  Render r;
  r.rate = o.rate;
  // Small blocks, so that every row's start is known to a third of a millisecond.
  constexpr std::size_t kBlock = 16;
  std::vector<float> left(kBlock), right(kBlock);
  int order = -1, row = -1;
  while (last < 0 || mod.get_current_order() <= last) {
    if (mod.get_current_order() != order || mod.get_current_row() != row) {
      order = mod.get_current_order();
      row = mod.get_current_row();
      // Starts fall on block boundaries: 16 frames are 0.33 ms at 48000 Hz but 2 ms at 8000 Hz.
      r.row_starts.push_back(r.left.size());
    }
    const std::size_t n = mod.read(o.rate, kBlock, left.data(), right.data());
    // libopenmpt does not repeat a song by default, so a read of 0 frames ends a piece that has no
    // last order.
    if (n == 0) break;
    r.left.insert(r.left.end(), left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
    r.right.insert(r.right.end(), right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return r;
}

double KWeightedLoudness(const Render& r) {
  double sum = 0;
  for (const auto* side : {&r.left, &r.right}) {
    auto x = Channel(*side);
    KShelf(r.rate).Run(x);
    HighPass(38.13547087602444, r.rate).Run(x);
    sum += MeanSquare(x);
  }
  // The channels' energies are added, not averaged, so the same signal on both sides reads 3 dB
  // above one side alone. Total silence gives minus infinity.
  return -0.691 + 10 * std::log10(sum);
}

double RightToLeft(const Render& r) {
  return 10 * std::log10(MeanSquare(Channel(r.right)) / MeanSquare(Channel(r.left)));
}

double PeakDbfs(const Render& r) {
  float peak = 0;
  for (const auto* side : {&r.left, &r.right}) {
    for (float v : *side) peak = std::max(peak, std::abs(v));
  }
  // A factor of 20 because this is an amplitude, not an energy: a peak of 0.5 gives -6.02 dBFS.
  return 20 * std::log10(peak);
}

double SideToMid(const Render& r) {
  double mid = 0, side = 0;
  for (std::size_t i = 0; i < r.left.size(); ++i) {
    // A voice on the left only has m and s equal, hence 0 dB; identical channels have no side and
    // give minus infinity.
    const double m = (r.left[i] + r.right[i]) / 2.0, s = (r.left[i] - r.right[i]) / 2.0;
    mid += m * m;
    side += s * s;
  }
  return 10 * std::log10(side / mid);
}

double MonoToStereo(const Render& r) {
  double mid = 0, stereo = 0;
  for (std::size_t i = 0; i < r.left.size(); ++i) {
    const double m = (r.left[i] + r.right[i]) / 2.0;
    mid += m * m;
    // Halved so that a centred voice gives 0 dB. With L = 1 and R = 0, mid is 0.25 against 0.5, or
    // -3 dB.
    stereo += (r.left[i] * r.left[i] + r.right[i] * r.right[i]) / 2.0;
  }
  return 10 * std::log10(mid / stereo);
}

double TopBandShare(const Render& r) {
  std::vector<double> mono(r.left.size());
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (r.left[i] + r.right[i]) / 2.0;
  // Taken before the loop, which filters mono in place.
  const double all = MeanSquare(mono);
  // Two passes steepen each slope to 24 dB per octave and put the corners 6 dB down.
  for (int pass = 0; pass < 2; ++pass) {
    HighPass(2000, r.rate).Run(mono);
    LowPass(8000, r.rate).Run(mono);
  }
  return 10 * std::log10(MeanSquare(mono) / all);
}

double LevelDb(const Render& r, std::size_t from, std::size_t frames) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = from; i < std::min(r.left.size(), from + frames); ++i, ++n) {
    const double m = (r.left[i] + r.right[i]) / 2.0;
    sum += m * m;
  }
  // A finite floor for silence or a window past the end, so callers can still compare and subtract
  // levels. A window cut short by the end is averaged over the frames it has.
  return n == 0 || sum <= 0 ? -200.0 : 10 * std::log10(sum / static_cast<double>(n));
}

double CentsFrom(const Render& r, std::size_t from, std::size_t frames, double hz, double range) {
  if (from + frames > r.left.size()) return std::nan("");
  const double period = r.rate / hz;
  // A higher pitch has a shorter period. For 440 Hz at 48000 Hz the period is 109.09 frames, and a
  // range of 100 cents searches lags 102 to 116.
  const auto shortest = static_cast<std::size_t>(std::floor(period * std::pow(2.0, -range / 1200)));
  const auto longest = static_cast<std::size_t>(std::ceil(period * std::pow(2.0, range / 1200)));
  if (shortest < 2 || from + frames + longest + 1 > r.left.size()) return std::nan("");
  std::vector<double> x(frames + longest + 2);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = r.left[from + i] + r.right[from + i];
  // Normalised, so that a louder stretch later in the window does not pull the match.
  const auto match = [&](std::size_t lag) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      xy += x[i] * x[i + lag];
      xx += x[i] * x[i];
      yy += x[i + lag] * x[i + lag];
    }
    // 1 for an exact repeat whatever the level; silence gives 0, which fails the 0.8 threshold
    // below.
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
  };
  std::size_t best = shortest;
  double best_match = -2;
  for (std::size_t lag = shortest; lag <= longest; ++lag) {
    const double m = match(lag);
    if (m > best_match) {
      best_match = m;
      best = lag;
    }
  }
  // A best match at either end of the range may be only the slope of a peak outside it, so it is
  // not taken as a pitch.
  if (best_match < 0.8 || best == shortest || best == longest) return std::nan("");
  const double before = match(best - 1), after = match(best + 1);
  const double bend = before - 2 * best_match + after;
  // The top of the parabola through three matches. With 0.90, 0.98 and 0.94, bend is -0.12 and the
  // lag moves by +0.17, towards the better neighbour.
  const double lag = static_cast<double>(best) + (bend < 0 ? 0.5 * (before - after) / bend : 0.0);
  // Positive when sharp: a lag of 108 against a period of 109.09 is about 17 cents above hz.
  return 1200 * std::log2(period / lag);
}

std::vector<double> BandMono(const Render& r, double low, double high) {
  std::vector<double> mono(r.left.size());
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (r.left[i] + r.right[i]) / 2.0;
  // Filtering keeps the length, so row_starts still indexes the result.
  for (int pass = 0; pass < 2; ++pass) {
    HighPass(low, r.rate).Run(mono);
    LowPass(high, r.rate).Run(mono);
  }
  return mono;
}

// Pitch 57 is A4, and 12 more doubles it: 69 gives 880 Hz.
double PitchHz(int pitch) { return 440 * std::pow(2.0, (pitch - 57) / 12.0); }

}  // namespace music_measure
