// The synthesised clips in assets/sounds measured on their samples and, for the siren, through
// the loopback mixer: format and size, matched loudness, click-free starts, ends and loop
// seams, and what each should sound like (the siren's two tones, the coin's two notes, the
// footfalls' cadence, the music's beat...).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/scene/ContentLibrary.h"
#include "support/BrowserBuild.h"

namespace {

// Tests never reach real speakers; set before OpenAL reads its configuration.
const bool kNullDriverChosen = (setenv("ALSOFT_DRIVERS", "null", 0), true);

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Samples {
  std::vector<double> x;
  double seconds() const { return static_cast<double>(x.size()) / kRate; }
  std::size_t at(double t) const { return static_cast<std::size_t>(t * kRate); }
};

std::shared_ptr<const engine::AudioClip> load(const std::string& file) {
  std::string error;
  auto clip = engine::AudioClip::load(engine::defaultAssetsDir() / "sounds" / file, error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

Samples samplesOf(const engine::AudioClip& clip) {
  Samples s;
  for (int16_t v : clip.samples()) s.x.push_back(v / 32768.0);
  return s;
}

Samples loadSamples(const std::string& file) {
  auto clip = load(file);
  return clip ? samplesOf(*clip) : Samples{};
}

double rms(const std::vector<double>& x, std::size_t from, std::size_t to) {
  to = std::min(to, x.size());
  if (to <= from) return 0.0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

double dB(double v) {
  return 20.0 * std::log10(std::max(v, 1e-12));
}

// RMS of the loudest 100 ms, dBFS: how loud the clip sounds where it is loudest.
double shortTermLevelDb(const std::vector<double>& x) {
  const std::size_t w = std::min<std::size_t>(x.size(), kRate / 10);
  double best = 0;
  for (std::size_t from = 0; from + w <= x.size(); from += kRate / 200)
    best = std::max(best, rms(x, from, from + w));
  return dB(best);
}

// Power at `hz` of the Hann-windowed stretch [from, from + n), by the Goertzel recurrence.
double powerAt(const std::vector<double>& x, std::size_t from, std::size_t n, double hz) {
  const double c = 2 * std::cos(2 * kPi * hz / kRate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < n && from + i < x.size(); ++i) {
    const double w =
        0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n));
    const double s0 = x[from + i] * w + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest frequency in [lo, hi] Hz of [t0, t1) seconds: a 4 Hz grid, then to 1 Hz.
double dominantHz(const Samples& s, double t0, double t1, double lo, double hi) {
  const std::size_t from = s.at(t0), n = s.at(t1) - s.at(t0);
  auto strongest = [&](double a, double b, double step) {
    double best = a, bestPower = -1;
    for (double f = a; f <= b; f += step) {
      const double p = powerAt(s.x, from, n, f);
      if (p > bestPower) bestPower = p, best = f;
    }
    return best;
  };
  const double coarse = strongest(lo, hi, 4.0);
  return strongest(coarse - 4.0, coarse + 4.0, 1.0);
}

// Share of the energy of [t0, t1) (at most 4096 samples of it) below `cutoff` Hz, from a
// 20 Hz grid up to Nyquist.
double shareBelow(const Samples& s, double t0, double t1, double cutoff) {
  const std::size_t from = s.at(t0), n = std::min<std::size_t>(s.at(t1) - s.at(t0), 4096);
  double below = 0, all = 0;
  for (double f = 10; f < kRate / 2; f += 20) {
    const double p = powerAt(s.x, from, n, f);
    all += p;
    if (f < cutoff) below += p;
  }
  return below / all;
}

// Power above 7 kHz in 256 Hann-windowed samples around `centre`: where a click shows, since
// no clip has tonal content that high.
double clickPower(const std::vector<double>& x, std::size_t centre) {
  double p = 0;
  for (double f = 7000; f <= 10500; f += 86) p += powerAt(x, centre - 128, 256, f);
  return p;
}

// The loop played twice over: the power above 7 kHz at the seam against the clip's median (or,
// for a clip that is mostly silent there, a floor far below anything audible).
double seamClickRatio(const std::vector<double>& x) {
  std::vector<double> twice = x;
  twice.insert(twice.end(), x.begin(), x.end());
  std::vector<double> elsewhere;
  for (std::size_t c = 128; c + 128 <= x.size(); c += 128) elsewhere.push_back(clickPower(x, c));
  std::nth_element(elsewhere.begin(), elsewhere.begin() + elsewhere.size() / 2, elsewhere.end());
  const double floor = 1e-6;
  return clickPower(twice, x.size()) / std::max(elsewhere[elsewhere.size() / 2], floor);
}

// Times, seconds, of the loud onsets: 5 ms envelope rising through half its peak.
std::vector<double> onsets(const Samples& s) {
  const std::size_t w = kRate / 200;
  std::vector<double> env;
  for (std::size_t from = 0; from + w <= s.x.size(); from += w)
    env.push_back(rms(s.x, from, from + w));
  const double peak = *std::max_element(env.begin(), env.end());
  std::vector<double> at;
  for (std::size_t i = 1; i < env.size(); ++i)
    if (env[i] >= peak / 2 && env[i - 1] < peak / 2)
      at.push_back(static_cast<double>(i * w) / kRate);
  if (!env.empty() && env[0] >= peak / 2) at.insert(at.begin(), 0.0);
  return at;
}

struct ClipCase {
  const char* file;
  bool loop;
  double minSeconds, maxSeconds;
};

class EveryClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(EveryClip, IsSmallMonoMatchedInLoudnessAndClickFree) {
  const ClipCase& c = GetParam();
  auto clip = load(c.file);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->sampleRate(), kRate);
  EXPECT_GE(clip->lengthSeconds(), c.minSeconds);
  EXPECT_LE(clip->lengthSeconds(), c.maxSeconds);
  EXPECT_LT(std::filesystem::file_size(engine::defaultAssetsDir() / "sounds" / c.file), 400000u);

  const Samples s = samplesOf(*clip);
  const double level = shortTermLevelDb(s.x);
  EXPECT_GE(level, -21.0);
  EXPECT_LE(level, -15.0);
  double peak = 0;
  for (double v : s.x) peak = std::max(peak, std::fabs(v));
  EXPECT_LT(dB(peak), -0.5) << "no clipping";

  if (c.loop) {
    EXPECT_LT(seamClickRatio(s.x), 1.5) << "the loop seam clicks";
  } else {
    EXPECT_LT(std::fabs(s.x.front()), 0.01) << "starts with a step";
    EXPECT_LT(rms(s.x, s.x.size() - kRate / 100, s.x.size()), 1e-3) << "is cut off at the end";
  }
}

INSTANTIATE_TEST_SUITE_P(Sounds, EveryClip,
                         ::testing::Values(ClipCase{"footsteps.wav", true, 0.5, 1.0},
                                           ClipCase{"jump_land.wav", false, 0.2, 0.6},
                                           ClipCase{"coin.wav", false, 0.2, 0.8},
                                           ClipCase{"powerup.wav", false, 0.4, 1.2},
                                           ClipCase{"button_tap.wav", false, 0.03, 0.15},
                                           ClipCase{"tyres_squeal.wav", false, 0.8, 2.0},
                                           ClipCase{"siren.wav", true, 0.8, 3.0},
                                           ClipCase{"music.wav", true, 3.0, 10.0}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           n = n.substr(0, n.find('.'));
                           n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
                           return n;
                         });

TEST(Sounds, TheSirenAlternatesTwoTonesAFourthApart) {
  const Samples s = loadSamples("siren.wav");
  ASSERT_NEAR(s.seconds(), 1.0, 0.01);
  const double low = dominantHz(s, 0.05, 0.45, 200, 2000);
  const double high = dominantHz(s, 0.55, 0.95, 200, 2000);
  EXPECT_NEAR(low, 450, 5);
  EXPECT_NEAR(high, 600, 5);
  EXPECT_NEAR(high / low, 4.0 / 3.0, 0.02);
}

TEST(Sounds, TheLoopSeamMeasureFindsACutMidCycle) {
  const Samples s = loadSamples("siren.wav");
  ASSERT_FALSE(s.x.empty());
  const std::vector<double> cut(s.x.begin(), s.x.end() - 10);
  EXPECT_GT(seamClickRatio(cut), 100.0);
}

// The siren looped by the mixer itself, across two loop points.
TEST(Sounds, TheSirenLoopsThroughTheMixerWithoutAClick) {
  SKIP_IN_BROWSER_BUILD("loopback sound device");
  std::string error;
  auto device = engine::OpenAlAudioDevice::openLoopback(kRate, 1, error);
  ASSERT_TRUE(device) << error;
  Samples out;
  {
    engine::Engine e;
    e.setAudio(device.get());
    auto& source = e.scene().createNode("Siren").addComponent<engine::AudioSource>();
    source.setClip(load("siren.wav"));
    source.setLoop(true);
    source.play();
    std::vector<float> mixed(static_cast<std::size_t>(kRate * 5 / 2));
    ASSERT_TRUE(device->renderSamples(mixed.data(), static_cast<int>(mixed.size())));
    out.x.assign(mixed.begin(), mixed.end());
    e.setAudio(nullptr);
  }
  EXPECT_GT(rms(out.x, 0, out.x.size()), 0.05);
  for (double t : {0.0, 1.0, 2.0}) {
    EXPECT_NEAR(dominantHz(out, t + 0.05, t + 0.45, 200, 2000), 450, 5) << t;
    if (t < 2.0) {
      EXPECT_NEAR(dominantHz(out, t + 0.55, t + 0.95, 200, 2000), 600, 5) << t;
    }
  }
  std::vector<double> power;
  for (std::size_t c = 128; c + 128 <= out.x.size(); c += 64) power.push_back(clickPower(out.x, c));
  std::vector<double> sorted = power;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_LT(sorted.back(), 10 * std::max(sorted[sorted.size() / 2], 1e-6)) << "a click somewhere";
}

TEST(Sounds, TheFootstepsLoopHoldsTwoFootfallsAtARunnersCadence) {
  const Samples s = loadSamples("footsteps.wav");
  const std::vector<double> at = onsets(s);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[1] - at[0], s.seconds() / 2, 0.02);
  EXPECT_NEAR(2 / s.seconds(), 2.9, 0.3);  // steps a second at normal pitch
  // A soft thump with grit on top.
  EXPECT_GT(shareBelow(s, at[0] - 0.01, at[0] + 0.15, 300), 0.5);
  EXPECT_GT(1 - shareBelow(s, at[0] - 0.01, at[0] + 0.15, 2000), 0.05);
}

TEST(Sounds, TheLandingIsADeepThud) {
  const Samples s = loadSamples("jump_land.wav");
  EXPECT_GT(shareBelow(s, 0, std::min(s.seconds(), 0.2), 300), 0.9);
  EXPECT_LT(rms(s.x, s.at(0.3), s.x.size()), 0.1 * rms(s.x, 0, s.at(0.1)));
}

TEST(Sounds, TheCoinChimesAShortNoteThenARingingFourthAbove) {
  const Samples s = loadSamples("coin.wav");
  EXPECT_NEAR(dominantHz(s, 0.005, 0.07, 300, 4000), 987.8, 15);
  EXPECT_NEAR(dominantHz(s, 0.12, 0.4, 300, 4000), 1318.5, 15);
}

TEST(Sounds, ThePowerUpRisesNoteByNote) {
  const Samples s = loadSamples("powerup.wav");
  double last = 0;
  for (int k = 0; k < 4; ++k) {
    const double f = dominantHz(s, k * 0.085 + 0.01, k * 0.085 + 0.075, 300, 3000);
    EXPECT_GT(f, last) << "note " << k;
    last = f;
  }
  EXPECT_NEAR(dominantHz(s, 0.36, 0.6, 300, 3000), 1318.5, 20);
  EXPECT_GT(dominantHz(s, 0.36, 0.6, 300, 3000), last);
}

TEST(Sounds, TheButtonTapIsAShortBlip) {
  const Samples s = loadSamples("button_tap.wav");
  EXPECT_LE(s.seconds(), 0.15);
  const double f = dominantHz(s, 0.0, 0.05, 300, 4000);
  EXPECT_GT(f, 850);
  EXPECT_LT(f, 1300);
}

TEST(Sounds, TheTyresSquealARoughHighToneThatDropsAsTheCarSlows) {
  const Samples s = loadSamples("tyres_squeal.wav");
  const double held = dominantHz(s, 0.1, 0.6, 300, 4000);
  EXPECT_GT(held, 1000);
  EXPECT_LT(held, 1300);
  EXPECT_LT(dominantHz(s, 0.95, 1.15, 300, 4000), held - 50);
  EXPECT_GT(1 - shareBelow(s, 0.1, 0.28, 2000), 0.2);  // the scrub of rubber
}

TEST(Sounds, TheMusicKeepsASteadyBeatOfHalfASecond) {
  const Samples s = loadSamples("music.wav");
  // Envelope in 10 ms steps, then the lag between 0.3 and 0.7 s where it repeats best.
  const std::size_t w = kRate / 100;
  std::vector<double> env;
  for (std::size_t from = 0; from + w <= s.x.size(); from += w)
    env.push_back(rms(s.x, from, from + w));
  const double mean =
      std::accumulate(env.begin(), env.end(), 0.0) / static_cast<double>(env.size());
  for (double& v : env) v -= mean;
  int bestLag = 0;
  double best = -1e9;
  for (int lag = 30; lag <= 70; ++lag) {
    double sum = 0;
    for (std::size_t i = 0; i < env.size(); ++i)
      sum += env[i] * env[(i + static_cast<std::size_t>(lag)) % env.size()];
    if (sum > best) best = sum, bestLag = lag;
  }
  EXPECT_NEAR(bestLag * 0.01, 0.5, 0.02);
  EXPECT_NEAR(std::fmod(s.seconds(), 0.5), 0.0, 1e-3) << "whole beats, so it loops in time";
}

}  // namespace
