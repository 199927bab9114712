// Real mixing through OpenAL Soft's loopback device: a source's tone comes out at the clip's
// frequency times its pitch, stops when told or when the clip ends. Opening a device that is
// not there falls back to the virtual device with one log line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AudioTestFiles.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "support/BrowserBuild.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Engine;
using engine::OpenAlAudioDevice;

// Tests never reach real speakers: OpenAL Soft's null output unless the caller chose a driver.
// Set before main, so before OpenAL reads its configuration on first use.
const bool kNullDriverChosen = (setenv("ALSOFT_DRIVERS", "null", 0), true);

constexpr int kRate = 44100;
constexpr double kToneHz = 440.0;

struct Loopback {
  std::unique_ptr<OpenAlAudioDevice> device;
  std::unique_ptr<Engine> engine;

  explicit Loopback(int channels) {
    std::string error;
    device = OpenAlAudioDevice::openLoopback(kRate, channels, error);
    if (!device) ADD_FAILURE() << error;
    engine = std::make_unique<Engine>();
    if (device) engine->setAudio(device.get());
  }
  ~Loopback() { engine.reset(); }  // the sources release their voices before the device goes

  AudioSource& source(std::shared_ptr<const AudioClip> clip) {
    auto& s = engine->scene().createNode("Tone").addComponent<AudioSource>();
    s.setClip(std::move(clip));
    return s;
  }
  // `frames` frames of the first output channel.
  std::vector<float> render(int frames) {
    const int channels = device->outputChannels();
    std::vector<float> mixed(static_cast<std::size_t>(frames * channels));
    EXPECT_TRUE(device->renderSamples(mixed.data(), frames));
    std::vector<float> first(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) first[i] = mixed[static_cast<std::size_t>(i * channels)];
    return first;
  }
};

// Upward zero crossings per second.
double estimateHz(const std::vector<float>& s) {
  int crossings = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
  return crossings * static_cast<double>(kRate) / static_cast<double>(s.size());
}

double rms(const std::vector<float>& s, std::size_t from = 0) {
  double sum = 0;
  for (std::size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(s.size() - from));
}

std::shared_ptr<const AudioClip> toneClip(double seconds) {
  return AudioClip::fromSamples(audiotest::sine(kToneHz, kRate, seconds), 1, kRate, "tone");
}

class LoopbackTone : public ::testing::TestWithParam<int> {};

TEST_P(LoopbackTone, PitchTwoDoublesTheFrequency) {
  SKIP_IN_BROWSER_BUILD("loopback sound device");
  Loopback lb(GetParam());
  ASSERT_TRUE(lb.device);
  AudioSource& s = lb.source(toneClip(1.0));
  double measured[2];
  for (int i = 0; i < 2; ++i) {
    s.setPitch(i == 0 ? 1.0f : 2.0f);
    s.play();
    std::vector<float> out = lb.render(8192);
    out.erase(out.begin(), out.begin() + 256);  // past any start-up ramp
    EXPECT_GT(rms(out), 0.1) << "pitch " << s.pitch();
    measured[i] = estimateHz(out);
  }
  EXPECT_NEAR(measured[0], kToneHz, kToneHz * 0.02);
  EXPECT_NEAR(measured[1], 2 * kToneHz, kToneHz * 0.04);
  EXPECT_NEAR(measured[1] / measured[0], 2.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, LoopbackTone, ::testing::Values(1, 2));

TEST(LoopbackAudio, StopSilencesTheOutput) {
  SKIP_IN_BROWSER_BUILD("loopback sound device");
  Loopback lb(1);
  ASSERT_TRUE(lb.device);
  AudioSource& s = lb.source(toneClip(1.0));
  s.setLoop(true);
  s.play();
  EXPECT_GT(rms(lb.render(4096)), 0.1);
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  std::vector<float> after = lb.render(4096);
  float loudest = 0.0f;
  for (std::size_t i = 128; i < after.size(); ++i) loudest = std::max(loudest, std::fabs(after[i]));
  EXPECT_LT(loudest, 1e-4f);
}

TEST(LoopbackAudio, OneShotEndsWithItsClipAndVolumeScales) {
  SKIP_IN_BROWSER_BUILD("loopback sound device");
  Loopback lb(1);
  ASSERT_TRUE(lb.device);
  AudioSource& loud = lb.source(toneClip(0.1));
  loud.play();
  double full = rms(lb.render(2048), 256);
  loud.setVolume(0.25f);
  loud.play();
  double quiet = rms(lb.render(2048), 256);
  EXPECT_NEAR(quiet / full, 0.25, 0.03);
  lb.render(kRate / 10);  // past the end of the 0.1 s clip
  EXPECT_FALSE(loud.isPlaying());
  EXPECT_LT(rms(lb.render(1024)), 1e-5);
}

struct FallbackCase {
  const char* label;
  const char* deviceName;
  const char* expected;  // part of the log line
};

class Fallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(Fallback, MissingOutputGivesTheVirtualDeviceAndOneLine) {
  SKIP_IN_BROWSER_BUILD("choice of OpenAL drivers");
  const FallbackCase& c = GetParam();
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  if (!*c.deviceName && !(kNullDriverChosen && drivers && std::strcmp(drivers, "null") == 0))
    GTEST_SKIP() << "the default output is real here";
  engine::CaptureLog log;
  std::unique_ptr<engine::AudioDevice> device = OpenAlAudioDevice::openBest(c.deviceName);
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->isVirtual());
  EXPECT_NE(dynamic_cast<engine::VirtualAudioDevice*>(device.get()), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(c.expected), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("virtual device"), std::string::npos) << log.lines()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Fallback,
    ::testing::Values(FallbackCase{"unknown_name", "Speakers That Are Not There",
                                   "no sound output device named 'Speakers That Are Not There'"},
                      FallbackCase{"null_driver_default", "", "'No Output', which plays nowhere"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
