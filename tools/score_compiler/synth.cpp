// SPDX-License-Identifier: MIT
// The instruments' recipes: struck, plucked and sustained tones, and the drums.
#include "tools/score_compiler/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kC0 = 16.351597831287414;  // Hz
// Sustained sounds are held at an even level measured over this long.
constexpr double kEvenWindow = 0.05;  // seconds

double PitchHz(int pitch) { return kC0 * std::pow(2.0, pitch / 12.0); }

// Deterministic noise, so every build makes the same samples.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  double Uniform() {  // [0, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ >> 8) * (1.0 / 16777216.0);
  }
  double White() { return Uniform() * 2.0 - 1.0; }

 private:
  std::uint32_t state_;
};

// One-pole filters on a whole buffer.
void LowPass(std::vector<double>& x, int rate, double cutoff) {
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / rate);
  double y = 0;
  for (auto& v : x) v = y += a * (v - y);
}
void HighPass(std::vector<double>& x, int rate, double cutoff) {
  std::vector<double> low = x;
  LowPass(low, rate, cutoff);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] -= low[i];
}
void BandPass(std::vector<double>& x, int rate, double low, double high) {
  HighPass(x, rate, low);
  HighPass(x, rate, low);
  LowPass(x, rate, high);
  LowPass(x, rate, high);
}

struct Params {
  const score::Instrument& in;
  double rate_scale = 1.0;  // see Render
  int Rate(int nominal) const { return static_cast<int>(std::lround(nominal * rate_scale)); }
  double Get(const std::string& key, double fallback) const {
    const auto it = in.params.find(key);
    if (it == in.params.end()) return fallback;
    try {
      return std::stod(it->second);
    } catch (const std::exception&) {
      throw score::ScoreError(0, "instrument " + in.name + ": " + key + " is not a number");
    }
  }
};

// Raised-cosine fade-in over the first `frames` frames.
template <typename T>
void FadeIn(std::vector<T>& x, double frames) {
  const std::size_t attack = std::min(x.size(), static_cast<std::size_t>(frames) + 1);
  for (std::size_t i = 0; i < attack; ++i) {
    x[i] *= static_cast<T>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(attack)));
  }
}

// Divides out the slow swell and fade that detuned copies of one tone make
// as they beat, so a held chord stays at one level while it shimmers. The
// level is taken as the player meets the frames: past the loop's end the
// window goes on at its beginning.
void EvenLoopLevel(Sound& s, double window_s) {
  const std::size_t n = s.frames.size(), loop = s.loop_end - s.loop_begin;
  const std::size_t half = std::min(loop / 2, static_cast<std::size_t>(window_s * s.rate / 2));
  const auto frame = [&](std::size_t i) { return i < n ? s.frames[i] : s.frames[s.loop_begin + (i - n) % loop]; };
  std::vector<double> power(n + half + 1, 0.0);  // running sums of squares
  for (std::size_t i = 0; i < n + half; ++i) power[i + 1] = power[i] + double(frame(i)) * frame(i);
  const double mean = std::sqrt(power[n] / static_cast<double>(n));
  if (mean <= 0) return;
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = i > half ? i - half : 0, to = i + half;
    const double rms = std::sqrt((power[to] - power[from]) / static_cast<double>(to - from));
    out[i] = static_cast<float>(s.frames[i] * mean / std::max(rms, mean * 0.05));
  }
  s.frames = std::move(out);
}

// A sine partial with its own exponential decay (time constant in seconds,
// 0 = none).
struct Partial {
  double ratio;
  double amp;
  double decay;
};

class Builder {
 public:
  Builder(int rate, int base_pitch, double seconds)
      : rate_(rate), base_(base_pitch), f0_(PitchHz(base_pitch)), x_(static_cast<std::size_t>(seconds * rate), 0.0) {}

  double f0() const { return f0_; }
  int rate() const { return rate_; }
  std::size_t size() const { return x_.size(); }
  double T(std::size_t i) const { return static_cast<double>(i) / rate_; }
  std::vector<double>& data() { return x_; }

  // Adds partials of f0 * ratio; those at or above 45 % of the rate are left
  // out, as they would alias.
  void Partials(const std::vector<Partial>& partials, double scale_hz, Noise& noise) {
    for (const auto& p : partials) {
      const double hz = scale_hz * p.ratio;
      if (hz >= 0.45 * rate_ || p.amp == 0) continue;
      const double w = 2.0 * kPi * hz / rate_;
      const double phase = noise.Uniform() * 2.0 * kPi;
      const double fall = p.decay > 0 ? std::exp(-1.0 / (p.decay * rate_)) : 1.0;
      double env = p.amp;
      for (std::size_t i = 0; i < x_.size(); ++i, env *= fall)
        x_[i] += env * std::sin(w * static_cast<double>(i) + phase);
    }
  }
  void Add(const std::vector<double>& other, double gain) {
    for (std::size_t i = 0; i < std::min(x_.size(), other.size()); ++i) x_[i] += gain * other[i];
  }
  // Raised-cosine fade-in.
  void Shape(double attack_s) { FadeIn(x_, attack_s * rate_); }
  // Decaying noise burst, filtered into a band.
  std::vector<double> Burst(Noise& noise, double seconds, double decay, double low, double high) {
    std::vector<double> b(std::min(x_.size(), static_cast<std::size_t>(seconds * rate_)));
    const double fall = std::exp(-1.0 / (decay * rate_));
    double env = 1;
    for (auto& v : b) {
      v = noise.White() * env;
      env *= fall;
    }
    BandPass(b, rate_, low, high);
    return b;
  }
  // A sustained sound: looped, then held at one level, then its attack. The
  // level is evened after the loop is closed, so the seam is evened too.
  Sound FinishSustained(double loop_begin_s, double fade_s, double attack_s) {
    Sound s = Finish(true, loop_begin_s, fade_s);
    EvenLoopLevel(s, kEvenWindow);
    FadeIn(s.frames, attack_s * rate_);
    return s;
  }
  Sound Finish(bool loop = false, double loop_begin_s = 0, double fade_s = 0) {
    Sound s;
    s.rate = rate_;
    s.base_pitch = base_;
    s.frames.assign(x_.begin(), x_.end());
    if (loop) {
      s.loop = true;
      s.loop_begin = static_cast<std::size_t>(loop_begin_s * rate_);
      s.loop_end = x_.size();
      CrossfadeLoop(s, static_cast<std::size_t>(fade_s * rate_));
    } else {
      TrimTail(s.frames);
    }
    return s;
  }
  // A decaying sound ends where it falls below what 8 bits can hold, and
  // fades over its last tenth there, so it never stops on a step.
  void TrimTail(std::vector<float>& f) const {
    float peak = 0;
    for (float v : f) peak = std::max(peak, std::abs(v));
    std::size_t end = f.size();
    while (end > 0 && std::abs(f[end - 1]) < peak / 256) --end;
    f.resize(end);
    const std::size_t tail = std::min(f.size(), std::max(static_cast<std::size_t>(rate_ / 50), f.size() / 10));
    for (std::size_t i = 0; i < tail; ++i) {
      f[f.size() - 1 - i] *=
          static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(tail)));
    }
  }

 private:
  int rate_;
  int base_;
  double f0_;
  std::vector<double> x_;
};

int BasePitch(const Params& p, int fallback) {
  const auto it = p.in.params.find("base");
  if (it == p.in.params.end()) return fallback;
  static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};
  const std::string& t = it->second;
  if (t.size() != 2 || t[0] < 'a' || t[0] > 'g' || t[1] < '0' || t[1] > '7') {
    throw score::ScoreError(0, "instrument " + p.in.name + ": base \"" + t + "\" is no note like c4");
  }
  return (t[1] - '0') * 12 + kSteps[t[0] - 'a'];
}

// A struck or plucked tone: partials with decays, a little strike noise.
Sound Struck(const Params& p, int base, double seconds, const std::vector<Partial>& partials, double detune,
             double strike) {
  Builder b(p.Rate(32000), BasePitch(p, base), p.Get("length", seconds));
  Noise noise(7);
  const double decay = p.Get("decay", 1.0);
  std::vector<Partial> scaled = partials;
  for (auto& s : scaled) s.decay *= decay;
  b.Partials(scaled, b.f0(), noise);
  if (detune > 0) {  // a second, slightly sharp copy makes the tone shimmer
    for (auto& s : scaled) s.amp *= 0.35;
    b.Partials(scaled, b.f0() * (1.0 + detune), noise);
  }
  if (strike > 0) b.Add(b.Burst(noise, 0.03, 0.004, b.f0(), 9000), strike);
  b.Shape(0.0015);
  return b.Finish();
}

// The tierce, a minor third above the prime, stays 20 dB under it: louder, it
// turns every major chord the bell rings in minor.
Sound Bell(const Params& p) {
  return Struck(p, 60, 6.0,
                {{0.5, 0.30, 3.0},
                 {1.0, 1.0, 2.2},
                 {1.2, 0.12, 1.6},
                 {1.5, 0.28, 1.2},
                 {2.0, 0.55, 1.0},
                 {2.51, 0.22, 0.6},
                 {2.66, 0.18, 0.5},
                 {3.01, 0.16, 0.4},
                 {4.07, 0.1, 0.25},
                 {5.3, 0.07, 0.15}},
                0.0012, 0.15);
}
Sound Glock(const Params& p) {
  return Struck(p, 72, 3.5, {{1.0, 1.0, 1.1}, {2.76, 0.22, 0.22}, {5.40, 0.09, 0.08}, {8.93, 0.04, 0.04}}, 0.0, 0.08);
}
Sound Celesta(const Params& p) {
  return Struck(p, 60, 4.0,
                {{1.0, 1.0, 0.9}, {2.0, 0.22, 0.35}, {3.0, 0.06, 0.2}, {4.0, 0.07, 0.05}, {7.1, 0.03, 0.02}}, 0.0008,
                0.05);
}
Sound Triangle(const Params& p) {
  return Struck(
      p, 84, 4.0,
      {{1.0, 0.6, 1.6}, {2.9, 1.0, 1.4}, {4.1, 0.7, 1.1}, {5.3, 0.5, 0.9}, {6.6, 0.35, 0.7}, {8.1, 0.25, 0.5}}, 0.002,
      0.1);
}
Sound Timpani(const Params& p) {
  return Struck(p, 36, 4.0,
                {{0.85, 0.4, 0.12},
                 {1.0, 1.0, 1.6},
                 {1.5, 0.6, 1.0},
                 {1.99, 0.4, 0.8},
                 {2.44, 0.25, 0.6},
                 {2.89, 0.15, 0.45},
                 {3.36, 0.08, 0.35}},
                0.0, 0.25);
}

// Harmonic series with decays that shorten up the series, slightly stretched
// as real strings are.
std::vector<Partial> StringPartials(int count, double pluck_point, double decay, double damping, double rolloff,
                                    double stretch) {
  std::vector<Partial> out;
  for (int n = 1; n <= count; ++n) {
    const double amp = std::abs(std::sin(n * kPi * pluck_point)) / std::pow(n, rolloff);
    out.push_back({n * std::sqrt(1.0 + stretch * n * n), amp, decay / (1.0 + damping * (n - 1))});
  }
  return out;
}

Sound Harp(const Params& p) { return Struck(p, 48, 5.0, StringPartials(30, 0.15, 2.2, 0.35, 1.1, 0.0001), 0.0, 0.02); }
Sound Bass(const Params& p) {
  Builder b(p.Rate(16000), BasePitch(p, 24), p.Get("length", 5.0));
  Noise noise(11);
  auto partials = StringPartials(24, 0.22, 1.8 * p.Get("decay", 1.0), 0.5, 1.5, 0.00005);
  partials[0].amp *= 1.6;  // a round fundamental carries the bass line
  b.Partials(partials, b.f0(), noise);
  b.Add(b.Burst(noise, 0.03, 0.006, 60, 1200), 0.2);
  b.Shape(0.003);
  return b.Finish();
}

// A soft piano: stretched partials, three slightly detuned strings, a fast
// first decay and a longer aftersound.
Sound Piano(const Params& p) {
  Builder b(p.Rate(32000), BasePitch(p, 48), p.Get("length", 6.0));
  Noise noise(5);
  const double bright = p.Get("bright", 1.0);
  for (double detune : {-0.0005, 0.0, 0.0005}) {
    std::vector<Partial> prompt, after;
    for (int n = 1; n <= 24; ++n) {
      const double amp = (n <= 2 ? 1.0 : std::exp(-(n - 2) * 0.18 / bright)) / std::pow(n, 1.2);
      const double ratio = n * std::sqrt(1.0 + 0.0003 * n * n);
      prompt.push_back({ratio, 0.6 * amp, 0.45 / (1.0 + 0.2 * n)});
      after.push_back({ratio, 0.4 * amp, 3.0 / (1.0 + 0.3 * n)});
    }
    b.Partials(prompt, b.f0() * (1.0 + detune), noise);
    b.Partials(after, b.f0() * (1.0 + detune), noise);
  }
  b.Add(b.Burst(noise, 0.04, 0.008, 100, 2500), 0.3);
  b.Shape(0.002);
  return b.Finish();
}

// Electric-piano tone: a sine whose brightness (FM index) falls after the
// strike, with a short metallic tine.
Sound EPiano(const Params& p) {
  Builder b(p.Rate(32000), BasePitch(p, 48), p.Get("length", 5.0));
  const double f = b.f0();
  const double index = p.Get("bright", 1.0);
  const double decay = p.Get("decay", 1.0);
  auto& x = b.data();
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = b.T(i);
    const double mod = (2.0 * std::exp(-t / 0.3) + 0.45) * index;
    x[i] = std::sin(2 * kPi * f * t + mod * std::sin(2 * kPi * f * t)) * std::exp(-t / (1.6 * decay));
    if (14 * f < 0.45 * b.rate()) x[i] += 0.12 * std::sin(2 * kPi * 14 * f * t) * std::exp(-t / 0.03);
  }
  b.Shape(0.002);
  return b.Finish();
}

// Sustained ensemble: detuned band-limited saws, a soft low-pass, optional
// vibrato; looped with a cross-fade.
Sound Ensemble(const Params& p, int rate, const std::function<double(double)>& tone, double attack,
               double vibrato_depth, const std::vector<double>& cents) {
  const double seconds = p.Get("length", 3.2);
  Builder b(p.Rate(rate), BasePitch(p, 48), seconds);
  Noise noise(3);
  auto& x = b.data();
  const double vibrato_hz = 11.0 / 2.0;  // whole cycles in a two-second loop
  for (std::size_t v = 0; v < cents.size(); ++v) {
    const double f = b.f0() * std::pow(2.0, cents[v] / 1200.0);
    const double vib_phase = noise.Uniform() * 2 * kPi;
    for (int n = 1; n * f < 0.45 * b.rate(); ++n) {
      const double hz = n * f;
      const double amp = tone(hz) / n;
      if (amp < 0.002) continue;
      const double phase0 = noise.Uniform() * 2 * kPi;
      for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = b.T(i);
        // Integrated vibrato: the phase wobbles by depth * f / (2 pi rate_v).
        const double wobble = vibrato_depth * hz / vibrato_hz * std::sin(2 * kPi * vibrato_hz * t + vib_phase);
        x[i] += amp * std::sin(2 * kPi * hz * t + wobble + phase0);
      }
    }
  }
  return b.FinishSustained(seconds - 2.0, 0.6, p.Get("attack", attack));
}

// A soft fourth-order low-pass as a spectral weight.
std::function<double(double)> LowPassTone(const Params& p, double cutoff_hz) {
  const double cutoff = cutoff_hz * p.Get("bright", 1.0);
  return [cutoff](double hz) { return 1.0 / std::sqrt(1.0 + std::pow(hz / cutoff, 4.0)); };
}

// Voices singing "ah": the harmonics weighted by the vowel's formants.
std::function<double(double)> VowelTone() {
  struct Formant {
    double hz, gain, width;
  };
  static constexpr Formant kAh[] = {{250, 0.35, 200}, {700, 1.0, 110}, {1220, 0.5, 120}, {2600, 0.22, 160}};
  return [](double hz) {
    double sum = 0;
    for (const auto& f : kAh) sum += f.gain / (1.0 + std::pow((hz - f.hz) / f.width, 2.0));
    return sum * std::sqrt(hz / 100.0);  // undoes part of the 1/n fall, as a voice's source is brighter than a saw
  };
}

Sound Pad(const Params& p) { return Ensemble(p, 24000, LowPassTone(p, 1400), 0.08, 0.0, {-11, -5, 0, 5, 11}); }
Sound Choir(const Params& p) { return Ensemble(p, 24000, VowelTone(), 0.08, 0.004, {-13, -6, 0, 7, 12}); }
Sound Strings(const Params& p) { return Ensemble(p, 32000, LowPassTone(p, 3200), 0.12, 0.0025, {-9, -4, 0, 3, 8, 13}); }

// Brass: bright band-limited saws whose low-pass opens at the attack and
// settles, three players slightly apart; looped after the attack.
Sound Brass(const Params& p) {
  const double seconds = p.Get("length", 2.6);
  Builder b(p.Rate(32000), BasePitch(p, 48), seconds);
  Noise noise(43);
  auto& x = b.data();
  const double sustain = 1600 * p.Get("bright", 1.0);
  std::vector<double> cutoff(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = b.T(i);
    cutoff[i] = sustain * (1.0 + 1.2 * std::exp(-t / 0.12) * (1.0 - std::exp(-t / 0.015)));
  }
  for (double cents : {-4.0, 0.0, 5.0}) {
    const double f = b.f0() * std::pow(2.0, cents / 1200.0);
    for (int n = 1; n * f < 0.45 * b.rate(); ++n) {
      const double hz = n * f;
      const double w = 2 * kPi * hz / b.rate();
      const double phase = noise.Uniform() * 2 * kPi;
      for (std::size_t i = 0; i < x.size(); ++i) {
        const double ratio = hz / cutoff[i];
        x[i] += std::sin(w * static_cast<double>(i) + phase) / n / (1.0 + ratio * ratio * ratio);
      }
    }
  }
  return b.FinishSustained(seconds - 2.0, 0.6, p.Get("attack", 0.03));
}

// Drawbar organ with a touch of chorus.
Sound Organ(const Params& p) {
  Builder b(p.Rate(32000), BasePitch(p, 48), p.Get("length", 2.6));
  Noise noise(9);
  const std::vector<Partial> drawbars = {{0.5, 0.35, 0}, {1, 1.0, 0}, {2, 0.7, 0}, {3, 0.45, 0},
                                         {4, 0.35, 0},   {6, 0.2, 0}, {8, 0.15, 0}};
  b.Partials(drawbars, b.f0(), noise);
  b.Partials(drawbars, b.f0() * 1.0007, noise);
  return b.FinishSustained(0.6, 0.5, 0.03);
}

// Flute-like lead: few harmonics, breath noise and a chiff at the start.
Sound Flute(const Params& p) {
  Builder b(p.Rate(32000), BasePitch(p, 60), p.Get("length", 2.2));
  Noise noise(13);
  b.Partials({{1, 1.0, 0}, {2, 0.22, 0}, {3, 0.1, 0}, {4, 0.03, 0}}, b.f0(), noise);
  std::vector<double> breath(b.size());
  for (auto& v : breath) v = noise.White();
  BandPass(breath, b.rate(), b.f0(), b.f0() * 4);
  b.Add(breath, 0.25 * p.Get("breath", 1.0));
  b.Add(b.Burst(noise, 0.06, 0.02, b.f0() * 2, 8000), 0.4);
  b.Shape(p.Get("attack", 0.05));
  return b.Finish(true, 0.6, 0.5);
}

Sound Kick(const Params& p) {
  Builder b(p.Rate(32000), 48, p.Get("length", 0.45));
  Noise noise(17);
  auto& x = b.data();
  double phase = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = b.T(i);
    phase += 2 * kPi * (48 + 90 * std::exp(-t / 0.035)) / b.rate();
    x[i] = std::sin(phase) * std::exp(-t / 0.28);
  }
  b.Add(b.Burst(noise, 0.01, 0.003, 200, 4000), 0.3);
  b.Shape(0.001);
  return b.Finish();
}
Sound Snare(const Params& p) {
  Builder b(p.Rate(32000), 48, p.Get("length", 0.35));
  Noise noise(19);
  b.Partials({{1, 0.5, 0.045}, {1.78, 0.25, 0.03}}, 185, noise);
  b.Add(b.Burst(noise, 0.35, 0.09, 400, 6000), 1.4);
  b.Shape(0.001);
  return b.Finish();
}
Sound Brush(const Params& p) {
  Builder b(p.Rate(32000), 48, p.Get("length", 0.4));
  Noise noise(23);
  b.Add(b.Burst(noise, 0.4, 0.12, 800, 5000), 1.0);
  b.Shape(0.015);
  return b.Finish();
}
Sound Hat(const Params& p) {
  Builder b(p.Rate(32000), 48, p.Get("length", 0.12));
  Noise noise(29);
  b.Add(b.Burst(noise, 0.12, 0.025 * p.Get("decay", 1.0), 7000, 14000), 1.0);
  b.Partials({{1, 0.05, 0.02}, {1.47, 0.04, 0.02}, {1.93, 0.03, 0.02}}, 3600, noise);
  b.Shape(0.0005);
  return b.Finish();
}
Sound Shaker(const Params& p) {
  Builder b(p.Rate(32000), 48, p.Get("length", 0.15));
  Noise noise(31);
  b.Add(b.Burst(noise, 0.15, 0.04, 4000, 12000), 1.0);
  b.Shape(0.01);
  return b.Finish();
}
Sound Cymbal(const Params& p) {
  Builder b(p.Rate(32000), 48, p.Get("length", 2.0));
  Noise noise(37);
  b.Add(b.Burst(noise, 2.0, 0.6, 3000, 12000), 1.0);
  b.Partials({{1, 0.06, 0.8}, {1.41, 0.05, 0.7}, {1.83, 0.04, 0.6}, {2.37, 0.03, 0.5}}, 2400, noise);
  b.Shape(0.001);
  return b.Finish();
}

// Sleigh bells: a shake throws some fifty little jingles against each other,
// in two bursts as the hand goes forth and back; each jingle is a few
// inharmonic partials high up that die within tens of milliseconds.
Sound SleighBells(const Params& p) {
  Builder b(p.Rate(32000), 48, p.Get("length", 0.45));
  Noise noise(41);
  auto& x = b.data();
  for (int j = 0; j < 52; ++j) {
    const double burst = j % 3 == 0 ? 0.07 : 0.0;  // the smaller back stroke
    const double onset = burst + 0.035 * noise.Uniform() * noise.Uniform();
    const double f = 2600 + 6400 * noise.Uniform();
    const double decay = 0.02 + 0.05 * noise.Uniform();
    const double amp = (0.3 + 0.7 * noise.Uniform()) * (burst > 0 ? 0.6 : 1.0);
    const std::size_t start = static_cast<std::size_t>(onset * b.rate());
    for (double ratio : {1.0, 1.47, 2.09, 2.83}) {
      if (f * ratio >= 0.45 * b.rate()) continue;
      const double w = 2 * kPi * f * ratio / b.rate();
      const double fall = std::exp(-1.0 / (decay / ratio * b.rate()));
      double env = amp / ratio;
      for (std::size_t i = start; i < x.size() && env > 1e-4; ++i, env *= fall) {
        x[i] += env * std::sin(w * static_cast<double>(i - start));
      }
    }
  }
  std::vector<double> rattle = b.Burst(noise, 0.45, 0.05, 5000, 13000);
  b.Add(rattle, 3.0);
  b.Shape(0.001);
  return b.Finish();
}

using Recipe = std::function<Sound(const Params&)>;
const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> kRecipes = {{"bell", Bell},       {"glock", Glock},
                                                         {"celesta", Celesta}, {"triangle", Triangle},
                                                         {"timpani", Timpani}, {"harp", Harp},
                                                         {"bass", Bass},       {"piano", Piano},
                                                         {"epiano", EPiano},   {"pad", Pad},
                                                         {"choir", Choir},     {"strings", Strings},
                                                         {"organ", Organ},     {"flute", Flute},
                                                         {"brass", Brass},     {"kick", Kick},
                                                         {"snare", Snare},     {"brush", Brush},
                                                         {"hat", Hat},         {"shaker", Shaker},
                                                         {"cymbal", Cymbal},   {"sleighbells", SleighBells}};
  return kRecipes;
}

}  // namespace

std::vector<std::string> RecipeNames() {
  std::vector<std::string> names;
  for (const auto& [name, recipe] : Recipes()) names.push_back(name);
  return names;
}

Sound Render(const score::Instrument& instrument, double rate_scale) {
  const auto it = Recipes().find(instrument.synth);
  if (it == Recipes().end()) {
    throw score::ScoreError(
        0, "instrument " + instrument.name + ": no sound recipe is called \"" + instrument.synth + "\"");
  }
  // A misspelt setting would otherwise be left out without a word.
  static const std::vector<std::string> kSettings = {"base", "decay", "bright", "length", "attack", "breath"};
  for (const auto& [key, value] : instrument.params) {
    if (std::find(kSettings.begin(), kSettings.end(), key) == kSettings.end()) {
      throw score::ScoreError(0, "instrument " + instrument.name + ": unknown setting \"" + key + "\"");
    }
  }
  return it->second(Params{instrument, rate_scale});
}

void CrossfadeLoop(Sound& s, std::size_t fade) {
  fade = std::min({fade, s.loop_begin, s.loop_end - s.loop_begin});
  const std::size_t length = s.loop_end - s.loop_begin;
  for (std::size_t j = 0; j < fade; ++j) {
    // Equal-power blend: the two ends of a detuned ensemble are uncorrelated.
    const double t = (static_cast<double>(j) + 0.5) / static_cast<double>(fade);
    const std::size_t at = s.loop_end - fade + j;
    s.frames[at] =
        static_cast<float>(s.frames[at] * std::cos(t * kPi / 2) + s.frames[at - length] * std::sin(t * kPi / 2));
  }
  s.frames.resize(s.loop_end);
}

double SoundingC4Rate(const Sound& s) { return s.rate * std::pow(2.0, (48 - s.base_pitch) / 12.0); }

gdm::Sample ToSample(const Sound& s, const std::string& name, int volume, int gain_percent) {
  float peak = 0;
  for (float v : s.frames) peak = std::max(peak, std::abs(v));
  const float gain = peak > 0 ? 127.0f * static_cast<float>(gain_percent) / 100.0f / peak : 0.0f;
  gdm::Sample out;
  out.name = name;
  out.volume = static_cast<std::uint8_t>(std::clamp(volume, 0, 64));
  out.data.reserve(s.frames.size());
  for (float v : s.frames) {
    out.data.push_back(static_cast<std::int8_t>(std::clamp(std::lround(v * gain), -127L, 127L)));
  }
  out.loop = s.loop;
  out.loop_begin = static_cast<std::uint32_t>(s.loop_begin);
  out.loop_end = static_cast<std::uint32_t>(s.loop_end);
  const double c4_rate = SoundingC4Rate(s);
  if (c4_rate < 1000 || c4_rate > 65535) {
    throw score::ScoreError(0, "instrument " + name + ": its base note gives a C4 rate of " +
                                   std::to_string(std::lround(c4_rate)) + " Hz, outside 1000..65535");
  }
  out.c4_rate = static_cast<std::uint16_t>(std::lround(c4_rate));
  return out;
}

}  // namespace synth
