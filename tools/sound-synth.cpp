// sound-synth: makes the game's sound clips from nothing but oscillators, noise and filters,
// and writes them as mono 16-bit WAV files at 22050 Hz into assets/sounds (or the folder
// given). The output is the same on every run. Each clip is brought to the same short-term
// level; the loops close on silence or on a whole number of cycles, so they join without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "engine/scene/ContentLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Every clip's loudest 100 ms is brought to this RMS level, dBFS...
constexpr double kTargetLevelDb = -18.0;
// ...unless its peak would then pass this, dBFS.
constexpr double kPeakCeilingDb = -1.0;

using Buffer = std::vector<double>;

Buffer silence(double seconds) {
  return Buffer(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0);
}

// A small xorshift generator so that the noise, and so every file, is the same on each run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  double next() {  // uniform in [-1, 1]
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  uint32_t state_;
};

// A second-order filter (the usual cookbook forms), run over a buffer in place.
class Biquad {
 public:
  static Biquad lowPass(double hz, double q) { return make(hz, q, 0); }
  static Biquad highPass(double hz, double q) { return make(hz, q, 1); }
  static Biquad bandPass(double hz, double q) { return make(hz, q, 2); }  // 0 dB at the centre

  double step(double x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }
  void run(Buffer& b) {
    for (double& v : b) v = step(v);
  }

 private:
  static Biquad make(double hz, double q, int kind) {
    const double w = kTwoPi * hz / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    double b0, b1, b2;
    if (kind == 0) {
      b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
    } else if (kind == 1) {
      b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
    } else {
      b0 = alpha, b1 = 0, b2 = -alpha;
    }
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0_ = b0 / a0, f.b1_ = b1 / a0, f.b2_ = b2 / a0;
    f.a1_ = -2 * c / a0, f.a2_ = (1 - alpha) / a0;
    return f;
  }
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A raised-cosine rise over `attack` seconds, then an exponential fall with time constant
// `tau`, closed to exactly 0 by a raised-cosine fade over the last 10% of `length`.
double percussive(double t, double attack, double tau, double length) {
  if (t < 0 || t >= length) return 0.0;
  double a = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : std::exp(-(t - attack) / tau);
  const double fadeFrom = length * 0.9;
  if (t > fadeFrom) a *= 0.5 + 0.5 * std::cos(kPi * (t - fadeFrom) / (length - fadeFrom));
  return a;
}

// Raised-cosine edges of `edge` seconds at both ends of a note `length` long.
double gate(double t, double edge, double length) {
  if (t < 0 || t >= length) return 0.0;
  if (t < edge) return 0.5 - 0.5 * std::cos(kPi * t / edge);
  if (t > length - edge) return 0.5 - 0.5 * std::cos(kPi * (length - t) / edge);
  return 1.0;
}

// Adds `voice(t)` into `out` from `at` seconds for `length` seconds.
void addAt(Buffer& out, double at, double length, const std::function<double(double)>& voice) {
  const auto from = static_cast<std::ptrdiff_t>(std::lround(at * kRate));
  const auto count = static_cast<std::ptrdiff_t>(std::lround(length * kRate));
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const std::ptrdiff_t k = from + i;
    if (k < 0 || k >= static_cast<std::ptrdiff_t>(out.size())) continue;
    out[static_cast<std::size_t>(k)] += voice(static_cast<double>(i) / kRate);
  }
}

// A filtered noise burst: `filter` shapes white noise, `envelope(t)` shapes its level.
Buffer noiseBurst(double seconds, uint32_t seed, std::vector<Biquad> filters,
                  const std::function<double(double)>& envelope) {
  Buffer b = silence(seconds);
  Noise n(seed);
  for (double& v : b) v = n.next();
  for (Biquad& f : filters) f.run(b);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] *= envelope(static_cast<double>(i) / kRate);
  return b;
}

void mixInto(Buffer& out, const Buffer& in, double at, double gain) {
  const auto from = static_cast<std::size_t>(std::lround(at * kRate));
  for (std::size_t i = 0; i < in.size() && from + i < out.size(); ++i)
    out[from + i] += gain * in[i];
}

// A sine whose frequency glides exponentially from `f0` to `f1` over `glide` seconds.
Buffer sweptSine(double seconds, double f0, double f1, double glide,
                 const std::function<double(double)>& envelope) {
  Buffer b = silence(seconds);
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = t < glide ? f0 * std::pow(f1 / f0, t / glide) : f1;
    b[i] = std::sin(phase) * envelope(t);
    phase += kTwoPi * f / kRate;
  }
  return b;
}

// --- the clips -------------------------------------------------------------------------------

// One footfall: a soft heel thump under a short gravelly crunch and the toe's smaller one.
Buffer footfall(uint32_t seed, double pitch) {
  const double len = 0.22;
  Buffer step = sweptSine(len, 150 * pitch, 70 * pitch, 0.04,
                          [&](double t) { return 0.9 * percussive(t, 0.002, 0.022, len); });
  Buffer crunch = noiseBurst(
      len, seed, {Biquad::bandPass(1900 * pitch, 0.9), Biquad::lowPass(5000, 0.7)}, [&](double t) {
        return percussive(t, 0.001, 0.016, len) + 0.45 * percussive(t - 0.028, 0.001, 0.012, 0.15);
      });
  mixInto(step, crunch, 0, 1.6);
  return step;
}

// Two steps, left and right, in a loop of 0.7 s: about 2.9 steps a second at pitch 1, a
// runner's cadence. Both steps and the seam lie in silence between footfalls.
Buffer footsteps() {
  Buffer b = silence(0.70);
  mixInto(b, footfall(11, 1.0), 0.03, 1.0);
  mixInto(b, footfall(23, 0.93), 0.38, 0.9);
  return b;
}

// The runner landing: a deep thud with a little grit.
Buffer jumpLand() {
  const double len = 0.40;
  Buffer b =
      sweptSine(len, 95, 42, 0.09, [&](double t) { return percussive(t, 0.003, 0.075, len); });
  Buffer body = noiseBurst(len, 5, {Biquad::lowPass(380, 0.8), Biquad::lowPass(380, 0.8)},
                           [&](double t) { return percussive(t, 0.002, 0.045, len); });
  Buffer grit = noiseBurst(len, 7, {Biquad::bandPass(1400, 1.0)},
                           [&](double t) { return percussive(t, 0.001, 0.014, len); });
  mixInto(b, body, 0, 2.2);
  mixInto(b, grit, 0, 0.5);
  return b;
}

// A bell-like partial set at `f`: the fundamental, a soft octave and an inharmonic shimmer.
double bell(double t, double f) {
  return std::sin(kTwoPi * f * t) + 0.35 * std::sin(kTwoPi * 2 * f * t) +
         0.12 * std::sin(kTwoPi * 2.76 * f * t) * std::exp(-t / 0.05);
}

// A coin: a short B5, then a ringing E6 a fourth above.
Buffer coin() {
  Buffer b = silence(0.50);
  addAt(b, 0.0, 0.09, [](double t) { return 0.7 * bell(t, 987.77) * gate(t, 0.003, 0.09); });
  addAt(b, 0.075, 0.425,
        [](double t) { return bell(t, 1318.51) * percussive(t, 0.003, 0.13, 0.425); });
  return b;
}

// A power-up: a quick rising arpeggio of C major on a soft square tone with vibrato, its last
// note ringing.
Buffer powerup() {
  const double notes[] = {523.25, 659.26, 783.99, 1046.50, 1318.51};
  const double noteLen = 0.085;
  const double ring = 0.33;
  const double total = noteLen * 4 + ring;
  Buffer b = silence(total);
  double phase = 0;
  double f = notes[0];
  const double slide = 1.0 - std::exp(-1.0 / (0.002 * kRate));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int k = std::min(4, static_cast<int>(t / noteLen));
    const double inNote = t - k * noteLen;
    // Each note bends up a little into the next, the whole rising like a charge.
    const double bend = k < 4 ? std::pow(notes[k + 1] / notes[k], 0.15 * inNote / noteLen) : 1.0;
    // The frequency slides into each new note over a couple of milliseconds: a jump would
    // splatter across the spectrum.
    const double target = notes[k] * bend * (1.0 + 0.006 * std::sin(kTwoPi * 7 * t));
    f = i == 0 ? target : f + (target - f) * slide;
    double v = 0;
    for (int h = 1; h <= 7; h += 2) v += std::sin(h * phase) / h;
    // A soft accent on each note; the level never jumps, so the note changes do not click.
    const double accent = 0.85 + 0.15 * percussive(inNote, 0.004, 0.02, noteLen);
    const double level = k < 4 ? accent : accent * std::exp(-inNote / 0.11);
    // The ring dies away over its last 80 ms rather than being cut.
    const double tail = std::min(1.0, (total - t) / 0.08);
    b[i] = 0.8 * v * level * gate(t, 0.004, total) * (0.5 - 0.5 * std::cos(kPi * tail));
    phase += kTwoPi * f / kRate;
  }
  return b;
}

// A button tap: a short, falling blip with a tiny click on top.
Buffer buttonTap() {
  const double len = 0.12;
  Buffer b =
      sweptSine(len, 1250, 880, 0.03, [&](double t) { return percussive(t, 0.001, 0.014, len); });
  Buffer tick = noiseBurst(len, 3, {Biquad::bandPass(3200, 1.2)},
                           [&](double t) { return percussive(t, 0.0005, 0.003, len); });
  mixInto(b, tick, 0, 0.8);
  return b;
}

// Tyres squealing: a rough, wavering tone around 1.15 kHz with its overtones over a scrub of
// band-passed noise; it swells in, holds, and dies away as the car slows, dropping in pitch.
Buffer tyresSqueal() {
  const double total = 1.3;
  Buffer b = silence(total);
  Buffer drift = noiseBurst(total, 17, {Biquad::lowPass(6, 0.7), Biquad::lowPass(6, 0.7)},
                            [](double) { return 1.0; });
  Buffer rough = noiseBurst(total, 19, {Biquad::lowPass(60, 0.7)}, [](double) { return 1.0; });
  double driftPeak = 1e-9, roughPeak = 1e-9;
  for (double v : drift) driftPeak = std::max(driftPeak, std::fabs(v));
  for (double v : rough) roughPeak = std::max(roughPeak, std::fabs(v));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double slowing = t > 0.7 ? 1.0 - 0.15 * (t - 0.7) / 0.6 : 1.0;
    const double f = (1150 + 70 * drift[i] / driftPeak + 22 * std::sin(kTwoPi * 11 * t)) * slowing;
    const double tone = std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
    b[i] = tone * (0.75 + 0.25 * rough[i] / roughPeak);
    phase += kTwoPi * f / kRate;
  }
  Buffer scrub = noiseBurst(total, 29, {Biquad::bandPass(2600, 0.9), Biquad::highPass(600, 0.7)},
                            [](double) { return 1.0; });
  mixInto(b, scrub, 0, 1.4);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swell = t < 0.05 ? 0.5 - 0.5 * std::cos(kPi * t / 0.05) : 1.0;
    const double fall = t > 0.6 ? std::pow(std::max(0.0, 1.0 - (t - 0.6) / 0.7), 1.5) : 1.0;
    b[i] *= swell * fall;
  }
  return b;
}

// A two-tone siren: 450 Hz and 600 Hz, half a second each, gliding between them in 12 ms, on a
// horn-like tone. The frequency curve repeats with the loop and the whole loop holds a whole
// number of cycles, so the waveform itself repeats and the seam is seamless.
Buffer siren() {
  const double total = 1.0;
  const double low = 450, high = 600, glide = 0.012;
  auto smooth = [](double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
  };
  // 0 on the low tone, 1 on the high: up around t = 0.5, down around the seam (t = 0 or 1).
  auto highness = [&](double t) {
    if (t < 0.25) return 1.0 - smooth((t + glide / 2) / glide);
    if (t < 0.75) return smooth((t - 0.5 + glide / 2) / glide);
    return 1.0 - smooth((t - 1.0 + glide / 2) / glide);
  };
  Buffer b = silence(total);
  const std::size_t n = b.size();
  std::vector<double> f(n);
  double cycles = 0;
  for (std::size_t i = 0; i < n; ++i) {
    f[i] = low + (high - low) * highness(static_cast<double>(i) / kRate);
    cycles += f[i] / kRate;
  }
  const double scale = std::round(cycles) / cycles;
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(h * phase) / std::pow(h, 1.3);
    b[i] = v;
    phase += kTwoPi * f[i] * scale / kRate;
  }
  return b;
}

// --- music: 4 bars at 120 beats a minute in A minor (Am Am F G), 8 s, every note closed
// inside the loop so that it repeats seamlessly.

double sawTone(double t, double f, int harmonics) {
  double v = 0;
  for (int h = 1; h <= harmonics && h * f < kRate / 2.2; ++h) v += std::sin(kTwoPi * h * f * t) / h;
  return v;
}

Buffer music() {
  const double beat = 0.5;
  const double eighth = beat / 2;
  Buffer drums = silence(16 * beat);
  Buffer bass = silence(16 * beat);
  Buffer lead = silence(16 * beat);

  Buffer kick =
      sweptSine(0.22, 120, 45, 0.06, [](double t) { return percussive(t, 0.002, 0.07, 0.22); });
  Buffer snare = noiseBurst(0.2, 41, {Biquad::bandPass(1800, 0.7)},
                            [](double t) { return percussive(t, 0.001, 0.05, 0.2); });
  Buffer snareBody =
      sweptSine(0.2, 200, 180, 0.05, [](double t) { return percussive(t, 0.001, 0.04, 0.2); });
  mixInto(snare, snareBody, 0, 0.6);
  Buffer hat = noiseBurst(0.08, 43, {Biquad::highPass(7000, 0.7), Biquad::highPass(7000, 0.7)},
                          [](double t) { return percussive(t, 0.0005, 0.012, 0.08); });

  // Bar roots (A2, A2, F2, G2) and the chord tones the lead walks over, in Hz.
  const double roots[] = {110.0, 110.0, 87.31, 98.0};
  const double chords[4][3] = {{440.0, 523.25, 659.26},
                               {440.0, 523.25, 659.26},
                               {349.23, 440.0, 523.25},
                               {392.0, 493.88, 587.33}};
  const int leadOrder[8] = {0, 1, 2, 1, 0, 2, 1, 2};
  const double bassOctave[8] = {1, 1, 2, 1, 1, 1, 2, 1};

  for (int bar = 0; bar < 4; ++bar) {
    for (int e = 0; e < 8; ++e) {
      const double at = (bar * 8 + e) * eighth;
      if (e % 2 == 0) mixInto(drums, kick, at, 1.0);
      if (e == 2 || e == 6) mixInto(drums, snare, at, 0.55);
      mixInto(drums, hat, at + (e % 2 ? 0.0 : eighth * 0.5), e % 2 ? 0.35 : 0.18);

      const double fb = roots[bar] * bassOctave[e];
      addAt(bass, at, eighth * 0.9, [&](double t) {
        return sawTone(t, fb, 10) * percussive(t, 0.004, 0.12, eighth * 0.9);
      });
      const double fl = chords[bar][leadOrder[e]];
      addAt(lead, at, eighth * 0.85, [&](double t) {
        double v = std::sin(kTwoPi * fl * t) + 0.3 * std::sin(kTwoPi * 3 * fl * t);
        return v * percussive(t, 0.006, 0.09, eighth * 0.85);
      });
    }
  }
  Biquad::lowPass(900, 0.8).run(bass);
  Biquad::lowPass(3500, 0.7).run(lead);
  Buffer out = silence(16 * beat);
  mixInto(out, drums, 0, 1.0);
  mixInto(out, bass, 0, 0.55);
  mixInto(out, lead, 0, 0.22);
  // The filters' last ringing is gone well before the end; this makes the seam exact.
  const std::size_t edge = static_cast<std::size_t>(0.002 * kRate);
  for (std::size_t i = 0; i < edge; ++i) {
    const double g = static_cast<double>(i) / edge;
    out[out.size() - 1 - i] *= g;
  }
  return out;
}

// --- level and output --------------------------------------------------------------------------

// RMS of the loudest 100 ms window (10 ms hops), linear.
double shortTermLevel(const Buffer& b) {
  const std::size_t window = std::min<std::size_t>(b.size(), kRate / 10);
  const std::size_t hop = kRate / 100;
  double best = 0;
  for (std::size_t from = 0; from + window <= b.size(); from += hop) {
    double sum = 0;
    for (std::size_t i = from; i < from + window; ++i) sum += b[i] * b[i];
    best = std::max(best, std::sqrt(sum / window));
  }
  return best;
}

double peakOf(const Buffer& b) {
  double p = 0;
  for (double v : b) p = std::max(p, std::fabs(v));
  return p;
}

double dB(double linear) {
  return 20.0 * std::log10(std::max(linear, 1e-12));
}

void normalise(Buffer& b) {
  const double level = shortTermLevel(b);
  const double peak = peakOf(b);
  if (level <= 0) return;
  double gain = std::pow(10.0, kTargetLevelDb / 20.0) / level;
  gain = std::min(gain, std::pow(10.0, kPeakCeilingDb / 20.0) / peak);
  for (double& v : b) v *= gain;
}

void put16(std::ofstream& out, uint16_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}
void put32(std::ofstream& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xffff));
  put16(out, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const fs::path& file, const Buffer& b) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  const auto dataBytes = static_cast<uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, dataBytes);
  for (double v : b) {
    const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    put16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
    std::cerr << "usage: sound-synth [output folder]  (default: the assets' sounds folder)\n";
    return 2;
  }
  const fs::path dir = argc == 2 ? fs::path(argv[1]) : engine::defaultAssetsDir() / "sounds";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::cerr << "sound-synth: cannot make " << dir.string() << ": " << ec.message() << '\n';
    return 1;
  }

  struct Clip {
    const char* file;
    Buffer (*make)();
  };
  const Clip clips[] = {{"footsteps.wav", footsteps},
                        {"jump_land.wav", jumpLand},
                        {"coin.wav", coin},
                        {"powerup.wav", powerup},
                        {"button_tap.wav", buttonTap},
                        {"tyres_squeal.wav", tyresSqueal},
                        {"siren.wav", siren},
                        {"music.wav", music}};
  for (const Clip& c : clips) {
    Buffer b = c.make();
    normalise(b);
    const fs::path file = dir / c.file;
    if (!writeWav(file, b)) {
      std::cerr << "sound-synth: cannot write " << file.string() << '\n';
      return 1;
    }
    std::printf("%-18s %5.2f s  level %6.1f dBFS  peak %6.1f dBFS\n", c.file,
                static_cast<double>(b.size()) / kRate, dB(shortTermLevel(b)), dB(peakOf(b)));
  }
  return 0;
}
