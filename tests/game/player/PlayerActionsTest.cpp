// What the player does on the game scene, through keys and pointer strokes: lane changes and
// their timing, the one-slot queue, dives, ducks and their end, jumping out of a duck, and the
// pause button that a tap presses and a swipe never does.
#include <gtest/gtest.h>

#include "PlayerScene.h"
#include "engine/input/InputState.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "game/player/SwipeControls.h"

namespace player_test {
namespace {

using engine::Key;

struct Actions : PlayerScene {
  void SetUp() override {
    PlayerScene::SetUp();
    launch();
    frames(30);
  }
  // Steps until the strafe position settles on the target lane; counts arrivals at "run".
  int stepsToArrive(int* runArrivals = nullptr) {
    int n = 0;
    bool wasRun = animator->isInState("run");
    while (player->lanes.fCurrentStrafePosition !=
               static_cast<float>(player->lanes.iLanePosition) &&
           n < 100) {
      frame();
      ++n;
      const bool isRun = animator->isInState("run");
      if (runArrivals && isRun && !wasRun) ++*runArrivals;
      wasRun = isRun;
    }
    return n;
  }
  bool halfSensors() const {
    return player->tFrontCollider->localScale() == player->duck.v3BNCDefaultScale / 2.0f &&
           player->tPlayerSidesCollider->localScale() == player->duck.v3BFCDefaultScale / 2.0f;
  }
  bool fullSensors() const {
    return player->tFrontCollider->localScale() == player->duck.v3BNCDefaultScale &&
           player->tPlayerSidesCollider->localScale() == player->duck.v3BFCDefaultScale;
  }
};

TEST_F(Actions, ALaneChangeTakesTenStepsAndEndsInTheRunState) {
  key(Key::D);
  frame();
  EXPECT_EQ(player->lanes.iLanePosition, 1);
  EXPECT_EQ(player->lanes.iLastLanePosition, 0);
  EXPECT_TRUE(animator->isInState("right"));
  int arrivals = 0;
  EXPECT_EQ(stepsToArrive(&arrivals), 10);
  EXPECT_EQ(arrivals, 1);
  EXPECT_NEAR(runnerPosition().z, -16.0f, 1e-4f);  // lane 1 lies to the runner's right (-z)
}

TEST_F(Actions, ChangesPastTheOuterLanesAreIgnored) {
  key(Key::D);
  frame();
  stepsToArrive();
  key(Key::Right);
  frame();
  EXPECT_EQ(player->lanes.iLanePosition, 1);
  EXPECT_EQ(player->lanes.iLastLanePosition, 0);

  key(Key::A);
  frame();
  key(Key::Left);
  frame();
  stepsToArrive();
  key(Key::A);
  frame();
  EXPECT_EQ(player->lanes.iLanePosition, -1);
  EXPECT_EQ(player->lanes.iLastLanePosition, 0);
  EXPECT_NEAR(runnerPosition().z, 16.0f, 1e-4f);
}

TEST_F(Actions, TwoQuickChangesMoveOnToTheNewestLaneWithOneArrival) {
  key(Key::A);
  frame();
  stepsToArrive();
  key(Key::D);
  frame();
  key(Key::D);
  frame();
  EXPECT_EQ(player->lanes.iLanePosition, 1);
  EXPECT_EQ(player->lanes.iLastLanePosition, 0);
  int arrivals = 0;
  EXPECT_EQ(stepsToArrive(&arrivals), 19);  // 20 steps from -1 to 1, one of them already run
  EXPECT_EQ(arrivals, 1);
}

TEST_F(Actions, AJumpOrderedInTheAirRunsAtTheFirstFrameOnTheGround) {
  key(Key::W);
  frames(3);
  ASSERT_TRUE(player->flight.bInAir);
  key(Key::Up);
  frame();
  EXPECT_TRUE(player->controls.bDirectionQueueFlag);
  EXPECT_EQ(player->controls.directionQueue, game::SwipeDirection::Jump);
  int n = 0;
  while (player->flight.bInAir && n++ < 100) {
    EXPECT_FALSE(player->flight.bJumpFlag);
    frame();
  }
  // The landing step and the frame hook of the same frame: the queued jump is due.
  EXPECT_FALSE(player->flight.bInAir);
  EXPECT_TRUE(player->flight.bJumpFlag);
  EXPECT_FALSE(player->controls.bDirectionQueueFlag);
  frame();
  EXPECT_TRUE(player->flight.bInAir);
}

TEST_F(Actions, ALaterQueuedOrderReplacesTheQueuedJump) {
  // Duck, order a second duck (queued), jump: the queued duck is carried out in the air, so
  // the runner is ducking in the air, where a jump and then a duck are both queued.
  key(Key::S);
  frame();
  key(Key::S);
  frame();
  ASSERT_EQ(player->controls.directionQueue, game::SwipeDirection::Duck);
  key(Key::W);
  frames(4);
  ASSERT_TRUE(player->flight.bInAir);
  ASSERT_TRUE(player->duck.bInDuck);
  ASSERT_FALSE(player->controls.bDirectionQueueFlag);
  key(Key::W);
  frame();
  ASSERT_EQ(player->controls.directionQueue, game::SwipeDirection::Jump);
  key(Key::S);
  frame();
  EXPECT_EQ(player->controls.directionQueue, game::SwipeDirection::Duck);
  int n = 0;
  while (player->flight.bInAir && n++ < 100) frame();
  for (int i = 0; i < 20; ++i) {
    frame();
    EXPECT_FALSE(player->flight.bInAir) << "the replaced jump must not run";
  }
}

TEST_F(Actions, ADuckOrderedInTheAirDivesAndItsLandingDucks) {
  key(Key::W);
  frames(5);
  key(Key::S);
  frame();
  ASSERT_TRUE(player->flight.bDiveFlag);
  const float v = player->flight.fCurrentUpwardVelocity;
  const float h = player->flight.fCurrentHeight;
  frame();
  // Dive gravity 2000 and no 1.4 divisor.
  const float expectedV = std::max(v - 2000.0f * 0.02f, -185.0f);
  EXPECT_NEAR(player->flight.fCurrentUpwardVelocity, expectedV, 1e-3f);
  EXPECT_NEAR(player->flight.fCurrentHeight, h + expectedV * 0.02f, 1e-3f);
  int n = 0;
  while (player->flight.bInAir && n++ < 100) frame();
  EXPECT_FALSE(player->flight.bDiveFlag);
  EXPECT_TRUE(player->duck.bInDuck);
  EXPECT_TRUE(halfSensors());
  EXPECT_TRUE(animator->isInState("slide"));
}

TEST_F(Actions, ADuckEndsWhenBothItsStateAndTheMinimumTimeAreOver) {
  // At the launch walk speed the slide state (1.4 s at 0.91) outlasts the 1.5 s minimum.
  engine::CaptureLog log;
  key(Key::S);
  frame();
  EXPECT_TRUE(player->duck.bInDuck);
  EXPECT_TRUE(halfSensors());
  EXPECT_TRUE(log.contains(":::Small Collider scale:"));
  const double start = engine->clock().timeExact();
  int n = 0;
  while (player->duck.bInDuck && n++ < 200) frame();
  const double lasted = engine->clock().timeExact() - start;
  EXPECT_GT(lasted, 1.5);
  EXPECT_LT(lasted, 1.6);
  EXPECT_TRUE(fullSensors());
  EXPECT_TRUE(log.contains("Restore Front Collider Scale:::"));

  // At the capped animation speed (1.2) the state is over after 1.17 s: 1.5 s decides.
  player->progress.fCurrentWalkSpeed = 230.0f;
  frame();
  key(Key::Down);
  frame();
  const double second = engine->clock().timeExact();
  n = 0;
  while (player->duck.bInDuck && n++ < 200) frame();
  EXPECT_NEAR(engine->clock().timeExact() - second, 1.5, 0.041);
}

TEST_F(Actions, JumpingOutOfADuckLeavesTheSensorsHalvedUntilTheNextDuckEnds) {
  key(Key::S);
  frame();
  key(Key::W);
  frames(2);  // the key, then the take-off step
  ASSERT_TRUE(player->flight.bInAir);
  EXPECT_TRUE(player->duck.bInDuck);
  frame();  // the first step in the air starts the jump animation
  EXPECT_FALSE(player->duck.bInDuck);
  EXPECT_TRUE(halfSensors());
  int n = 0;
  while (player->flight.bInAir && n++ < 100) frame();
  frames(100);
  EXPECT_TRUE(halfSensors());

  key(Key::S);
  frame();
  n = 0;
  while (player->duck.bInDuck && n++ < 200) frame();
  EXPECT_TRUE(fullSensors());
}

struct PauseButton : Actions {
  engine::Vec2 button() {
    Vec3 c = player->HUDCamera->worldToScreenPoint(player->tPauseButton->position());
    return {c.x, c.y};
  }
};

TEST_F(PauseButton, ATapOnItPausesTheRun) {
  const engine::Vec2 b = button();
  ASSERT_GT(b.x, 0.0f);
  ASSERT_LT(b.x, 1080.0f);
  pointer(engine::InputEvent::Type::PointerDown, b.x, b.y);
  frame();
  pointer(engine::InputEvent::Type::PointerUp, b.x, b.y);
  frame();
  EXPECT_EQ(run->iPauseStatus, game::PauseStatus::PauseRequested);
  EXPECT_TRUE(run->isGamePaused());
}

TEST_F(PauseButton, ATapBesideItDoesNothing) {
  const engine::Vec2 b = button();
  const float side = 1080 / 6;
  pointer(engine::InputEvent::Type::PointerDown, b.x - side, b.y);
  frame();
  pointer(engine::InputEvent::Type::PointerUp, b.x - side, b.y);
  frame();
  EXPECT_EQ(run->iPauseStatus, game::PauseStatus::NoPause);
}

TEST_F(PauseButton, ASwipeEndingOnItNeverPressesIt) {
  const engine::Vec2 b = button();
  // A stroke upward from below onto the button (a jump), released on it: released in a later
  // frame, and released in the very frame the stroke is recognised.
  for (bool sameFrame : {false, true}) {
    pointer(engine::InputEvent::Type::PointerDown, b.x, b.y - 200);
    frame();
    pointer(engine::InputEvent::Type::PointerMove, b.x, b.y);
    if (!sameFrame) frame();
    pointer(engine::InputEvent::Type::PointerUp, b.x, b.y);
    frame();
    EXPECT_EQ(run->iPauseStatus, game::PauseStatus::NoPause) << sameFrame;
    EXPECT_FALSE(run->isGamePaused());
    EXPECT_TRUE(player->flight.bJumpFlag || player->flight.bInAir);
    int n = 0;
    while (player->isInAir() && n++ < 100) frame();
  }
}

}  // namespace
}  // namespace player_test
