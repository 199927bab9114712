// The runner's feet keep time with the footstep sound: in the real game scene, running at the
// starting pace, one stride of the prisoner's run (the left foot's path repeating) takes as long
// as one loop of the footsteps at the pitch the sound manager plays them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

using FootfallTiming = testing_support::GameHarness;

TEST_F(FootfallTiming, AStrideLastsOneLoopOfTheFootsteps) {
  startGame();
  frames(5);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  auto* run = scene().find("Player")->getComponent<game::InGameScript>();
  ASSERT_TRUE(runUntil([&] { return !run->isGamePaused(); }, 2.0));
  frames(60);
  engine::SceneNode* player = scene().find("Player");
  engine::SceneNode* foot =
      player->find("PlayerRotation/PlayerMesh/Prisoner/Hips/ThighL/ShinL/FootL");
  ASSERT_NE(foot, nullptr);
  auto* steps = scene().findPath("SoundManager/Footsteps")->getComponent<engine::AudioSource>();
  ASSERT_TRUE(steps && steps->clip());

  std::vector<float> height;
  float pitch = 0;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    height.push_back(foot->position().y - player->position().y);
    pitch += steps->pitch() / 120.0f;
  }
  ASSERT_TRUE(steps->isPlaying());
  // The stride is the shift that lays the foot's path best onto itself: 0.3 s to 1 s.
  int best = 0;
  double bestError = 1e30;
  for (int lag = 18; lag <= 60; ++lag) {
    double error = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < height.size(); ++i) {
      const double d = height[i] - height[i + static_cast<size_t>(lag)];
      error += d * d;
    }
    error /= static_cast<double>(height.size() - static_cast<size_t>(lag));
    if (error < bestError) {
      bestError = error;
      best = lag;
    }
  }
  const double stride = best / 60.0;
  const double loop = steps->clip()->lengthSeconds() / pitch;
  EXPECT_NEAR(stride, loop, 1.5 / 60.0) << "pitch " << pitch;
}

}  // namespace
