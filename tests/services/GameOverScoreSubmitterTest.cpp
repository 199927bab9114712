// The score submission at game over: the run controller's real death request, through real
// frames, submits the level score once to "Leaderboard ID"; with the local game service the
// score lands in its database.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "game/chase/CameraController.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "services/GameOverScoreSubmitter.h"
#include "services/LocalGameServices.h"
#include "services/ScriptedGameServices.h"
#include "support/GameStandIns.h"

namespace {

using services::GameOverScoreSubmitter;
using services::ScriptedGameServices;
using Kind = ScriptedGameServices::Kind;

// Quiet stand-ins for the player and camera the run controller drives.
struct QuietPlayer : game::ControllerScript {
  ENGINE_COMPONENT_INLINE(QuietPlayer)
 public:
  void launchGame() override {}
  void togglePlayerAnimation(bool) override {}
};
struct QuietCamera : game::CameraController {
  ENGINE_COMPONENT_INLINE(QuietCamera)
 public:
  void launchGame() override {}
  void setCameraShakeImpulseValue(int) override {}
};
// Builds the scene by hand with quiet collaborators around a real run controller and a real
// submitter, and leaves a run in progress for each test.
struct GameOver : services_test::ServicesFixture {
  game::InGameScript* run = nullptr;

  void SetUp() override {
    ServicesFixture::SetUp();
    auto& player = scene().createNode("Player");
    player.addComponent<QuietPlayer>();
    player.addComponent<testing_support::QuietPowerups>();
    scene().createNode("MenuGroup").addComponent<testing_support::QuietMenus>();
    scene().createNode("SoundManager").addComponent<testing_support::QuietSound>();
    scene().createNode("Main Camera").addComponent<QuietCamera>();
    // Added once the nodes it works with exist, and before the first frame runs.
    run = &player.addComponent<game::InGameScript>();
    scene().createNode("GameOverScore").addComponent<GameOverScoreSubmitter>();
    // These frames let the components start before the run is launched; the two after the launch
    // let it get going, so die() always ends a running game.
    frames(2);
    run->launchGame();
    frames(2);
  }
  // Only makes the request; the submission comes from the frames that follow, the second one as
  // the first test shows. The score is set beforehand so that it is in place by then.
  void die(int score) {
    run->iLevelScore = score;
    run->setupDeathMenu();
  }
};

TEST_F(GameOver, TheRunScoreIsSubmittedOnceWhenTheGameOverMenuIsRequested) {
  ScriptedGameServices platform;
  platform.state = services::PlayerState::SignedIn;
  // The platform can be swapped in after SetUp because nothing is submitted until a death.
  services::ServicePlatform::useGameServices(platform.clients());
  frames(30);
  EXPECT_EQ(platform.count(Kind::SubmitScore), 0u);

  die(1234);
  frames(1);  // power-ups off
  EXPECT_EQ(platform.count(Kind::SubmitScore), 0u);
  frames(1);  // game-over menu requested
  ASSERT_EQ(platform.count(Kind::SubmitScore), 1u);
  EXPECT_EQ(platform.history.back().id, "Leaderboard ID");
  EXPECT_EQ(platform.history.back().score, 1234);
  EXPECT_EQ(platform.history.back().context, 0);
  // The game is still over during these frames, so this shows that one death gives one submission,
  // not one per frame.
  frames(60);
  EXPECT_EQ(platform.count(Kind::SubmitScore), 1u);
}

TEST_F(GameOver, WithTheLocalServiceTheScoreIsKept) {
  // No scripted platform is installed here, so the clients come from the local service, and the
  // player is signed in before the death.
  auto games = services::ServicePlatform::gameServices();
  games.signIn->signIn([](const services::ServiceResult&) {});
  engine::CaptureLog log;
  die(777);
  // Two frames bring the submission, as in the test above; the third is to spare.
  frames(3);
  EXPECT_TRUE(log.contains("Score submitted successfully"));
  auto* local = services::ServicePlatform::localGameServices();
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->store().scoreCount("Leaderboard ID"), 1);
  EXPECT_EQ(local->store()
                .bestScore("Leaderboard ID", services::LocalGameServices::kPlayerId, INT64_MIN)
                ->value,
            777);
}

// A death while the submitter is off is dropped, not saved up: after the second run there is one
// submission, with 20, and the 10 never appears.
TEST_F(GameOver, ASwitchedOffSubmitterSubmitsNothingUntilSwitchedOnAgain) {
  ScriptedGameServices platform;
  platform.state = services::PlayerState::SignedIn;
  services::ServicePlatform::useGameServices(platform.clients());
  auto* submitter = scene().find("GameOverScore")->getComponent<GameOverScoreSubmitter>();
  submitter->setEnabled(false);
  die(10);
  frames(3);
  EXPECT_EQ(platform.count(Kind::SubmitScore), 0u);
  submitter->setEnabled(true);
  // A new run is needed before the second death can be requested.
  run->launchGame();
  frames(2);
  die(20);
  frames(3);
  ASSERT_EQ(platform.count(Kind::SubmitScore), 1u);
  EXPECT_EQ(platform.history.back().score, 20);
}

TEST_F(GameOver, ScoresGoNowhereWhenTheManagerCannotBeHad) {
  ScriptedGameServices platform;
  services::ServicePlatform::useGameServices(platform.clients());
  // Instance is called first so that there is a manager to destroy, and the frame after the
  // destroy lets the removal take effect before the death. The submitter then finds none, logs
  // that and leaves the platform untouched.
  services::GameServiceManager* m = services::GameServiceManager::Instance(scene());
  scene().destroy(m->node());
  frames(1);
  engine::CaptureLog log;
  die(50);
  frames(3);
  EXPECT_EQ(platform.count(Kind::SubmitScore), 0u);
  EXPECT_TRUE(log.contains("GameServiceManager unavailable"));
}

}  // namespace
