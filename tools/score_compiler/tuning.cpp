// SPDX-License-Identifier: MIT
// The player's periods and vibrato in cents, and the C4 rate that errs least.
#include "tools/score_compiler/tuning.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tuning {
namespace {

// The player's periods of one octave, C to B, and of C itself at the
// standard rate of 8363 Hz, from which it derives a note's playback rate.
constexpr std::int64_t kPeriods[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};
constexpr std::int64_t kStandardRate = 8363;
// A vibrato's sine peaks at 127 and each step of depth moves the period by
// 4/64 of that.
constexpr double kVibratoPeriodPerDepth = 127.0 * 4 / 64;

}  // namespace

int PlayerPeriod(int pitch, int c4_rate) {
  const int step = pitch % 12, octave = pitch / 12 + 1;  // the player counts octaves from one higher
  return static_cast<int>(kStandardRate * (kPeriods[step] << 5) / (static_cast<std::int64_t>(c4_rate) << octave));
}

double PlayerCents(int pitch, int c4_rate) {
  const double played = static_cast<double>(kStandardRate * kPeriods[0]) / PlayerPeriod(pitch, c4_rate);
  const double exact = c4_rate * std::pow(2.0, (pitch - 48) / 12.0);
  return 1200 * std::log2(played / exact);
}

int NoteGroup(int pitch) { return pitch % 12 >= 4 && pitch % 12 <= 9 ? 1 : 0; }

double VibratoCents(int pitch, int c4_rate, int depth) {
  const double period = PlayerPeriod(pitch, c4_rate);
  return 1200 * std::log2((period + kVibratoPeriodPerDepth * depth) / period);
}

int HighestRateForVibrato(int pitch, double cents) {
  // The period at which depth 1 swings `cents`, then the rate that gives it.
  const double period = kVibratoPeriodPerDepth / (std::pow(2.0, cents / 1200) - 1);
  const int step = pitch % 12, octave = pitch / 12 + 1;
  int rate = static_cast<int>(static_cast<double>(kStandardRate * (kPeriods[step] << 5)) / (period * (1 << octave)));
  while (rate > 1000 && PlayerPeriod(pitch, rate) < period) --rate;
  return rate;
}

Tuning Tune(const std::vector<int>& pitches, double nominal_c4, double highest_c4) {
  Tuning best;
  double best_spread = std::numeric_limits<double>::infinity();
  const int from = static_cast<int>(std::ceil(std::max(1000.0, std::min(nominal_c4, highest_c4) / 1.25)));
  const int to = static_cast<int>(std::floor(std::min({65535.0, nominal_c4 * 1.25, highest_c4})));
  for (int rate = from; rate <= to; ++rate) {
    // libxmp's error is none: zero stands among libopenmpt's errors.
    double low = 0, high = 0;
    for (int pitch : pitches) {
      const double cents = PlayerCents(pitch, rate);
      low = std::min(low, cents);
      high = std::max(high, cents);
    }
    // Ties go to the rate nearest the nominal, which keeps the recipe's own rate.
    if (high - low < best_spread - 1e-9 ||
        (high - low < best_spread + 1e-9 && std::abs(rate - nominal_c4) < std::abs(best.c4_rate - nominal_c4))) {
      best_spread = high - low;
      best.c4_rate = rate;
      // Frames that sound C4 a little sharp of the header's rate take the centre of the errors off.
      best.sounding_c4 = rate * std::pow(2.0, (high + low) / 2 / 1200);
      best.worst_cents = (high - low) / 2;
    }
  }
  return best;
}

}  // namespace tuning
