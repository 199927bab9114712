// AudioSource from scene content: the clip field loads WAV files from the assets folder, shares
// one clip per file, plays on start, survives a reload; bad clips are reported at their field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AudioTestFiles.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/scene/ContentLibrary.h"

namespace {

using namespace audiotest;
using engine::AudioSource;
using engine::ContentError;
using engine::ContentLibrary;
using engine::Engine;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;

// Keys in extra are merged last, so they override type or clip if they repeat them. A clip of
// nullptr becomes a JSON null, which means no clip.
json sourceNode(const std::string& name, json clip, json extra = json::object()) {
  json component = {{"type", "AudioSource"}, {"clip", std::move(clip)}};
  component.update(extra);
  return {{"name", name}, {"components", json::array({component})}};
}

// The member order matters. The engine's initializer needs the assets path, and since members are
// destroyed in reverse, the engine and its sources go while the device that holds their voices
// still exists.
struct ContentWorld {
  TempDir assets;
  engine::VirtualAudioDevice device;
  Engine engine{std::make_unique<ContentLibrary>(assets.path() / "templates")};

  ContentWorld() {
    engine::registerAudioComponents();
    engine.setAudio(&device);
    // A quarter of a second at 8 kHz.
    assets.write("sounds/blip.wav",
                 makeWav(WavFormat{1, 1, 8000, 16, false}, sine(440, 8000, 0.25)));
    assets.write("sounds/noise.wav", "this is not a sound");
  }
  std::filesystem::path scene(const json& nodes) {
    return assets.write("scene.json", json{{"nodes", nodes}}.dump());
  }
  // Returns null if the node or the component is missing, so callers assert before using the
  // result.
  AudioSource* source(const char* name) {
    auto* node = engine.scene().find(name);
    return node ? node->getComponent<AudioSource>() : nullptr;
  }
};

TEST(AudioSourceContent, LoadsSharesAndPlaysOnStartAcrossReloads) {
  ContentWorld w;
  w.engine.loadScene(
      w.scene(json::array({sourceNode("Siren", "sounds/blip.wav",
                                      {{"playOnStart", true}, {"pitch", 2.0}, {"volume", 0.5}}),
                           sourceNode("Coin", "sounds/blip.wav"), sourceNode("Mute", nullptr)})));
  AudioSource* siren = w.source("Siren");
  AudioSource* coin = w.source("Coin");
  ASSERT_TRUE(siren && coin && w.source("Mute"));
  ASSERT_TRUE(siren->clip());
  // Compares the clip pointers, not their contents: both sources hold the same object.
  EXPECT_EQ(siren->clip(), coin->clip());
  EXPECT_EQ(siren->clip()->name(), "sounds/blip.wav");
  EXPECT_EQ(siren->clip()->sampleRate(), 8000);
  EXPECT_FALSE(w.source("Mute")->clip());
  EXPECT_EQ(siren->pitch(), 2.0f);
  EXPECT_EQ(siren->volume(), 0.5f);
  EXPECT_EQ(w.device.activeVoiceCount(), 2u);  // the clipless source takes none

  w.engine.runFrame(kFrame);
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_FALSE(coin->isPlaying());
  // The clip lasts 0.25 s, so at pitch 2 it takes 0.125 s, or 7.5 frames. Eight more frames cover
  // 0.133 s, enough even if the starting frame played nothing.
  for (int i = 0; i < 8; ++i) w.engine.runFrame(kFrame);  // 0.125 s of clip at pitch 2
  EXPECT_FALSE(siren->isPlaying());

  auto clip = siren->clip();
  // This only asks for the reload; the next frame carries it out. The components are then
  // replaced, so siren must be looked up again, and coin must not be used any more.
  w.engine.scene().requestReload();
  w.engine.runFrame(kFrame);
  siren = w.source("Siren");
  ASSERT_TRUE(siren);
  EXPECT_EQ(siren->clip(), clip);
  EXPECT_EQ(w.device.activeVoiceCount(), 2u);  // the old copies gave theirs back
  // The reloaded source gets a frame of its own to start in before it is checked.
  w.engine.runFrame(kFrame);
  EXPECT_TRUE(siren->isPlaying());
}

TEST(AudioSourceContent, BadClipsAreReportedAtTheirField) {
  ContentWorld w;
  auto file =
      w.scene(json::array({sourceNode("Missing", "sounds/none.wav"),
                           sourceNode("Noise", "sounds/noise.wav"), sourceNode("Number", 7)}));
  // Declared outside the try block so that the list outlives the exception. A failed load reports
  // all three bad nodes together instead of stopping at the first.
  std::vector<std::string> problems;
  try {
    w.engine.loadScene(file);
    FAIL() << "the scene loaded";
  } catch (const ContentError& e) {
    problems = e.problems();
  }
  // An assertion, because the lines below index the list.
  ASSERT_EQ(problems.size(), 3u);
  const std::string at = file.string() + ": /nodes/";
  EXPECT_EQ(problems[0], at + "0/components/0/clip: sound 'sounds/none.wav': " +
                             (w.assets.path() / "sounds/none.wav").string() + ": file not found");
  EXPECT_EQ(problems[1].rfind(at + "1/components/0/clip: sound 'sounds/noise.wav': ", 0), 0u)
      << problems[1];
  EXPECT_NE(problems[1].find("not a WAV file"), std::string::npos) << problems[1];
  // A number is refused for its type, so this message names no sound file, unlike the two before
  // it.
  EXPECT_EQ(problems[2],
            at + "2/components/0/clip: expected sound path (string or null), got integer");
  // The refused scene leaves no voice taken on the device.
  EXPECT_EQ(w.device.activeVoiceCount(), 0u);
}

}  // namespace
