// Sources on the virtual device, through a real engine: playback follows game time frame by
// frame, scaled by pitch; one-shots end, loops wrap; voices come and go with their sources.
#include <gtest/gtest.h>

#include "AudioTestFiles.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentLibrary.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Engine;
using engine::VirtualAudioDevice;

constexpr double kFrame = 1.0 / 60;

// Half a second of silence: the virtual device never looks at the samples.
std::shared_ptr<const AudioClip> halfSecondClip() {
  return AudioClip::fromSamples(std::vector<float>(4000, 0.0f), 1, 8000, "half");
}

struct World {
  // Declared before the engine: sources release their voices when the engine's scene goes.
  VirtualAudioDevice device;
  Engine engine;
  World() { engine.setAudio(&device); }

  AudioSource& source(std::shared_ptr<const AudioClip> clip, const char* name = "Sound") {
    auto& s = engine.scene().createNode(name).addComponent<AudioSource>();
    s.setClip(std::move(clip));
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
  }
};

struct PitchCase {
  float pitch;
  int stillPlayingAfter;  // frames
  int stoppedAfter;
};

class OneShot : public ::testing::TestWithParam<PitchCase> {};

// A half-second clip lasts 30 frames at pitch 1, 15 at pitch 2, 60 at pitch 0.5.
TEST_P(OneShot, StopsWhenTheClipEndsAtItsPitch) {
  World w;
  // Listed twice: time must still advance once per frame.
  w.engine.addSystem(&w.device);
  AudioSource& s = w.source(halfSecondClip());
  s.setPitch(GetParam().pitch);
  s.play();
  EXPECT_TRUE(s.isPlaying());
  w.frames(GetParam().stillPlayingAfter);
  EXPECT_TRUE(s.isPlaying());
  w.frames(GetParam().stoppedAfter - GetParam().stillPlayingAfter);
  EXPECT_FALSE(s.isPlaying());
  // Played again, it starts over.
  s.play();
  w.frames(GetParam().stillPlayingAfter);
  EXPECT_TRUE(s.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Pitches, OneShot,
                         ::testing::Values(PitchCase{1.0f, 28, 31}, PitchCase{2.0f, 13, 16},
                                           PitchCase{0.5f, 58, 61}),
                         [](const auto& info) {
                           return "pitch_" +
                                  std::to_string(static_cast<int>(info.param.pitch * 10));
                         });

TEST(VirtualAudio, LoopedSoundKeepsPlayingAndWraps) {
  World w;
  AudioSource& s = w.source(halfSecondClip());
  s.setLoop(true);
  s.play();
  w.frames(200);  // 3.33 s: six and two-thirds passes
  EXPECT_TRUE(s.isPlaying());
  double position = s.playbackSeconds();
  EXPECT_NEAR(position, 200 * kFrame - 3.0, 1e-4);
  s.setLoop(false);
  w.frames(11);
  EXPECT_FALSE(s.isPlaying());
}

TEST(VirtualAudio, StopAndZeroTimeScaleHoldPlayback) {
  World w;
  AudioSource& s = w.source(halfSecondClip());
  s.play();
  w.engine.clock().setTimeScale(0.0f);
  w.frames(100);
  EXPECT_TRUE(s.isPlaying());
  w.engine.clock().setTimeScale(1.0f);
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  w.frames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST(VirtualAudio, VoicesFollowTheirSourcesAndRunOut) {
  engine::CaptureLog log;
  VirtualAudioDevice device(2);
  Engine engine;
  engine.setAudio(&device);
  auto clip = halfSecondClip();
  std::vector<engine::SceneNode*> nodes;
  for (int i = 0; i < 3; ++i) {
    auto& node = engine.scene().createNode(std::string("S").append(std::to_string(i)));
    node.addComponent<AudioSource>().setClip(clip);
    nodes.push_back(&node);
  }
  EXPECT_EQ(device.activeVoiceCount(), 2u);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("no voice left for 'half'"));
  auto* third = nodes[2]->getComponent<AudioSource>();
  third->play();
  EXPECT_FALSE(third->isPlaying());

  // A destroyed source gives its voice back; the voiceless one takes it on its next play.
  engine.scene().destroy(*nodes[0]);
  engine.runFrame(kFrame);
  EXPECT_EQ(device.activeVoiceCount(), 1u);
  third->play();
  EXPECT_TRUE(third->isPlaying());
  EXPECT_EQ(device.activeVoiceCount(), 2u);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(VirtualAudio, WithoutADeviceSourcesAreSilent) {
  Engine engine;
  auto& s = engine.scene().createNode("Sound").addComponent<AudioSource>();
  s.setClip(halfSecondClip());
  s.setPitch(2.0f);
  s.setVolume(3.0f);
  s.play();
  EXPECT_FALSE(s.isPlaying());
  engine.runFrame(kFrame);
  EXPECT_FALSE(s.isPlaying());
  s.stop();
  EXPECT_EQ(s.pitch(), 2.0f);
  EXPECT_EQ(s.volume(), 1.0f);
}

}  // namespace
