// The chaser's state machine step by step: pause, following, closing in and falling back with
// their cosine easing, the stumble answer in every state, and the catch; and the siren light.
#include <gtest/gtest.h>

#include "ChaseScene.h"
#include "engine/math/Quat.h"
#include "engine/platform/Log.h"
#include "game/chase/CameraController.h"
#include "game/chase/SirenRotate.h"
#include "support/ReflectedField.h"

namespace chase_test {
namespace {

using Chaser = ChaseScene;

// The pause is taken in the middle of closing in, when position, offset and easing would otherwise
// all be changing, so exact equality after 100 steps shows that a paused step does no work.
TEST_F(Chaser, PausedStepsChangeNothing) {
  enemy->launchEnemy();
  step(10);
  run->bGamePaused = true;
  const Vec3 at = enemyNode->position();
  const Vec3 euler = enemyNode->localEulerAngles();
  const float cosLerp = enemy->fCosLerp;
  const float offset = enemy->fEnemyPosition;
  // The runner is moved and turned while paused, so a chaser still following him would give itself
  // away in position or yaw.
  player->setPosition({300.0f, 9.0f, 40.0f});
  runner->progress.tCurrentAngle = 30.0f;
  sound->requests.clear();
  step(100);
  EXPECT_EQ(enemyNode->position(), at);
  EXPECT_EQ(enemyNode->localEulerAngles(), euler);
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::ClosingIn);
  EXPECT_EQ(enemy->fCosLerp, cosLerp);
  EXPECT_EQ(enemy->fEnemyPosition, offset);
  EXPECT_TRUE(sound->requests.empty());
}

// The chase time is measured on the clock from fStumbleStartTime, not counted in steps. 200 steps
// give 4 s and the 60 paused ones 1.2 s, so 5.2 s have passed. The state still reads Chasing
// because paused steps do not look at the time; the first step after the pause does and ends the
// chase.
TEST_F(Chaser, TheChaseTimeCountsPausedTime) {
  enemy->iEnemyState = game::EnemyState::Chasing;
  enemy->fStumbleStartTime = now();
  step(200);  // 4 s of the 5 s chase
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::Chasing);
  run->bGamePaused = true;
  step(60);
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::Chasing);
  run->bGamePaused = false;
  step();
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::FallingBack);
}

TEST_F(Chaser, FollowsTheRunnerAtItsOffsetAndHoldsItsHeightWhileHeIsInTheAir) {
  enemy->fEnemyPosition = -5.0f;
  enemyNode->setPosition({60.0f, 0.6f, -10.0f});
  player->setPosition({100.0f, 5.6f, 16.0f});
  runner->progress.tCurrentAngle = 20.0f;
  step();
  // The offset is subtracted from the runner's x, so -5 puts the target at 100 + 5 = 105, and a
  // step covers a fifth of the way: 60 to 69. Sideways it uses the same fifth (-10 to -4.8), in
  // height only 0.16 (0.6 to 1.4).
  EXPECT_NEAR(enemyNode->position().x, 60.0f + (105.0f - 60.0f) * 0.2f, 1e-4f);
  EXPECT_NEAR(enemyNode->position().y, 0.6f + 5.0f * 0.16f, 1e-4f);
  EXPECT_NEAR(enemyNode->position().z, -10.0f + 26.0f * 0.2f, 1e-4f);
  // The yaw is the runner's heading negated: 20 degrees becomes -20, read back as 340.
  EXPECT_NEAR(enemyNode->localEulerAngles().y, 340.0f, 1e-3f);

  // In the air only the height is frozen; x goes on closing. After landing the easing resumes from
  // the held height, 1.4 + 4.2 * 0.16 = 2.072, with no jump to catch up.
  runner->flight.bInAir = true;
  const float held = enemyNode->position().y;
  const float x = enemyNode->position().x;
  step(10);
  EXPECT_EQ(enemyNode->position().y, held);
  EXPECT_GT(enemyNode->position().x, x);
  runner->flight.bInAir = false;
  step();
  EXPECT_NEAR(enemyNode->position().y, held + (5.6f - held) * 0.16f, 1e-4f);
}

class StumbleByState : public ChaseScene, public ::testing::WithParamInterface<int> {};

// A stumble with the chaser near returns true, sends it to HangingBack and leaves the recorded
// time alone. In the other states it returns false, records the time and starts closing in. No
// step runs between setting the state and the checks, so only processStumble can have changed
// them.
TEST_P(StumbleByState, IsACatchOnlyWhileClosingInOrChasing) {
  const auto state = static_cast<game::EnemyState>(GetParam());
  const bool close = state == game::EnemyState::ClosingIn || state == game::EnemyState::Chasing;
  // Moves the clock on, so that a recorded now() can be told from the 0 written below.
  step(5);
  enemy->iEnemyState = state;
  enemy->fCosLerp = 0.3f;
  enemy->fStumbleStartTime = 0.0f;
  EXPECT_EQ(enemy->processStumble(), close);
  EXPECT_EQ(enemy->iEnemyState,
            close ? game::EnemyState::HangingBack : game::EnemyState::ClosingIn);
  EXPECT_FLOAT_EQ(enemy->fStumbleStartTime, close ? 0.0f : now());
  EXPECT_FLOAT_EQ(enemy->fCosLerp, 0.3f);  // not reset
  EXPECT_EQ(enemy->isEnemyActive(), !close);
}

// The end of the range is excluded: 0 to 6, HangingBack to Caught.
INSTANTIATE_TEST_SUITE_P(States, StumbleByState, ::testing::Range(0, 7));

TEST_F(Chaser, ClosingInFromRestJumpsCloseHoldsForSixSecondsThenChasesOneStep) {
  enemy->launchEnemy();
  step();
  EXPECT_NEAR(enemy->fEnemyPosition, -5.0f, 1e-3f);  // cos of a small angle: nearly all the way
  int steps = 1;
  // The limit of 1000 steps, 20 s, turns a state that never ends into a failed check instead of a
  // hang.
  while (enemy->iEnemyState == game::EnemyState::ClosingIn && steps < 1000) {
    step();
    ++steps;
  }
  // fCosLerp climbs by 0.25 a second to 1.5, which takes 6 s or 300 steps; the tolerance allows
  // one step of rounding.
  EXPECT_NEAR(steps * 0.02, 6.0, 0.021);
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::Chasing);
  EXPECT_EQ(enemy->fCosLerp, 0.0f);
  // The siren is requested anew on each step of closing in, not once at its start.
  EXPECT_EQ(sound->count("play siren"), steps);
  // Launched with no stumble recorded: the chase time has long run out.
  step();
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::FallingBack);
}

TEST_F(Chaser, AStumbleWhileFallingBackClosesInForTheRestOfTheEasingOnly) {
  enemy->fEnemyPosition = -5.0f;
  enemy->hideEnemy();
  step(100);  // fCosLerp 0.2
  EXPECT_FALSE(enemy->processStumble());
  int steps = 0;
  while (enemy->iEnemyState == game::EnemyState::ClosingIn && steps < 1000) {
    step();
    ++steps;
  }
  // processStumble keeps fCosLerp, so closing in starts at 0.2 instead of 0 and lasts 5.2 s rather
  // than 6.
  EXPECT_NEAR(steps * 0.02, (1.5 - 0.2) / 0.25, 0.021);
}

TEST_F(Chaser, FallingBackCreepsForSevenSecondsThenSettlesAndStopsTheSiren) {
  enemy->fEnemyPosition = -5.0f;
  enemy->hideEnemy();
  step();
  // The target offset is 40, a gap of 45 from -5, and the first step covers a thousandth of it.
  EXPECT_NEAR(enemy->fEnemyPosition, -5.0f + 45.0f / 1000.0f, 1e-4f);
  int steps = 1;
  float last = enemy->fEnemyPosition;
  bool growing = true;
  while (enemy->iEnemyState == game::EnemyState::FallingBack && steps < 1000) {
    step();
    ++steps;
    growing = growing && enemy->fEnemyPosition > last;
    last = enemy->fEnemyPosition;
  }
  EXPECT_NEAR(steps * 0.02, 7.0, 0.021);
  EXPECT_TRUE(growing);
  // Even a full thousandth of the remaining gap on each of 350 steps would bring -5 only to about
  // 8.3, hence the bound of 10.
  EXPECT_GT(last, 5.0f);   // well on its way from -5...
  EXPECT_LT(last, 10.0f);  // ...but nowhere near 40
  // The recorder has not been cleared since the scene was built, so this is the only request of
  // the whole test, start-up included.
  EXPECT_EQ(sound->requests, std::vector<std::string>{"stop siren"});
  step(50);
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::HangingBack);
  EXPECT_EQ(enemy->fEnemyPosition, last);
}

// The order takes effect on the next step, which starts the swerve: yaw 0 less 10 reads 350, the
// tyres sound once and the animator enters "attack", while z has yet to move. CatchMove then turns
// on until the yaw is 261 or less.
TEST_F(Chaser, TheCatchSwervesBesideTheRunnerTurnsAndRestsAtAYawOf261OrLess) {
  enemy->launchEnemy();
  step(20);
  const float z = enemyNode->position().z;
  enemy->playDeathAnimation();
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::CatchOrdered);
  sound->requests.clear();
  step();
  EXPECT_EQ(enemy->iEnemyState, game::EnemyState::CatchMove);
  EXPECT_NEAR(enemyNode->localEulerAngles().y, 350.0f, 1e-3f);
  EXPECT_EQ(enemyNode->position().z, z);
  EXPECT_EQ(sound->requests, std::vector<std::string>{"play tyres"});
  EXPECT_TRUE(animator->isInState("attack"));

  runner->progress.tCurrentAngle = 45.0f;  // no longer copied
  float before = enemyNode->localEulerAngles().y;
  int steps = 0;
  while (enemy->iEnemyState == game::EnemyState::CatchMove && steps < 500) {
    // Keeps the yaw from before each step, to show that Caught comes on the very step that reaches
    // 261.
    before = enemyNode->localEulerAngles().y;
    step();
    ++steps;
  }
  ASSERT_EQ(enemy->iEnemyState, game::EnemyState::Caught);
  EXPECT_LE(enemyNode->localEulerAngles().y, 261.0f);
  EXPECT_GT(before, 261.0f);
  EXPECT_NEAR(enemy->fEnemyPosition, 15.0f, 1e-4f);
  EXPECT_NEAR(enemyNode->position().z, player->position().z + 10.0f, 0.2f);

  sound->requests.clear();
  const Vec3 euler = enemyNode->localEulerAngles();
  const float restZ = enemyNode->position().z;
  step(3);
  // At rest the stop is requested on each step, unlike the single request when falling back
  // settles.
  EXPECT_EQ(sound->requests, (std::vector<std::string>{"stop siren", "stop siren", "stop siren"}));
  EXPECT_EQ(enemyNode->localEulerAngles(), euler);
  EXPECT_EQ(enemyNode->position().z, restZ);
}

TEST_F(Chaser, TheSirenLightTurnsAboutItsOwnUpAxisFromStandstillTowardEightPerStep) {
  auto& light = scene().createNode("SirenLight", enemyNode);
  light.setLocalEulerAngles({30.0f, 0.0f, 0.0f});  // tilted: its own up is not the world's
  // Taken before the first step turns the light, as the base for the expected rotation.
  const engine::Quat tilted = light.localRotation();
  auto& siren = light.addComponent<game::SirenRotate>();
  run->bGamePaused = true;  // the light turns all the same
  step();
  EXPECT_EQ(siren.tBackgroundRotation, &light);
  // Each step covers 0.02 of the gap to 8: 0 to 0.16, then 0.16 + 7.84 * 0.02 = 0.3168.
  EXPECT_NEAR(siren.fBackgroundRotateValue, 8.0f * 0.02f, 1e-6f);
  // Multiplying the turn on the right applies it about the light's own up. On the left it would
  // turn about the parent's up; without the tilt both orders would agree and the check would prove
  // nothing.
  const Vec3 expected = (tilted * engine::Quat::angleAxis(0.16f, Vec3::up())) * Vec3::forward();
  const Vec3 actual = light.localRotation() * Vec3::forward();
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  step();
  EXPECT_NEAR(siren.fBackgroundRotateValue, 0.16f + 7.84f * 0.02f, 1e-5f);
  step(1000);
  EXPECT_NEAR(siren.fBackgroundRotateValue, 8.0f, 1e-3f);
}

// Built without the fixture, whose scene would supply a player. launchEnemy still changes the
// state, but the steps that follow must not move the node.
TEST(ChaserContent, AMissingPlayerIsReportedAndTheChaserStaysPut) {
  testing_support::TempDir dir;
  engine::Engine e(std::make_unique<engine::ContentLibrary>(dir.path()));
  app::registerGameComponents();
  engine::CaptureLog log;
  auto& node = e.scene().createNode("Enemy");
  // A position away from the origin, so that a reset to zero would show as well.
  node.setPosition({5.0f, 1.0f, 2.0f});
  auto& chaser = node.addComponent<game::EnemyController>();
  e.runFrame(0.02);
  EXPECT_TRUE(log.contains("EnemyController on Enemy"));
  chaser.launchEnemy();
  for (int i = 0; i < 10; ++i) e.runFrame(0.02);
  EXPECT_EQ(node.position(), Vec3(5.0f, 1.0f, 2.0f));
  EXPECT_EQ(chaser.iEnemyState, game::EnemyState::ClosingIn);
}

// Content and traces see the chaser's and the camera's states as the integers they always were.
struct StoredChaseState {
  // The name the field is looked up by in reflection, and the first part of the case's name.
  const char* field;
  int32_t stored;
  // Makes a component holding the state.
  std::unique_ptr<engine::Component> (*make)();
};

// The member and the state are template arguments because `make` is a plain function pointer and
// can carry no captured values; each pair becomes a function of its own.
template <class C, auto Member, auto State>
std::unique_ptr<engine::Component> holding() {
  auto c = std::make_unique<C>();
  (*c).*Member = State;
  return c;
}

class ChaseStatesAsIntegers : public ::testing::TestWithParam<StoredChaseState> {};

TEST_P(ChaseStatesAsIntegers, AreWrittenAndReadAsTheSameInteger) {
  const StoredChaseState& c = GetParam();
  auto written = c.make();
  EXPECT_EQ(testing_support::writeReflectedField(*written, c.field), nlohmann::json(c.stored));
  // Read over a different state, so the read is what sets it.
  auto read = c.make();
  ASSERT_TRUE(testing_support::readReflectedField(*read, c.field, c.stored == 0 ? 1 : 0));
  ASSERT_TRUE(testing_support::readReflectedField(*read, c.field, c.stored));
  EXPECT_EQ(testing_support::writeReflectedField(*read, c.field), nlohmann::json(c.stored));
  // 2^32 has 32 zero low bits, so cutting it to 32 bits would quietly yield state 0; the read must
  // refuse it. State names are refused too.
  EXPECT_FALSE(testing_support::readReflectedField(*read, c.field, 4294967296LL));
  EXPECT_FALSE(testing_support::readReflectedField(*read, c.field, "Chasing"));
}

using game::CameraController;
using game::CameraState;
using game::EnemyController;
using game::EnemyState;
constexpr auto kEnemy = &EnemyController::iEnemyState;
constexpr auto kCamera = &CameraController::iCameraState;
// One row for each state and its stored number. Renumbering an enumeration fails here, since
// content already written would then be read as another state.
INSTANTIATE_TEST_SUITE_P(
    Table, ChaseStatesAsIntegers,
    ::testing::Values(
        StoredChaseState{"iEnemyState", 0,
                         &holding<EnemyController, kEnemy, EnemyState::HangingBack>},
        StoredChaseState{"iEnemyState", 1,
                         &holding<EnemyController, kEnemy, EnemyState::FallingBack>},
        StoredChaseState{"iEnemyState", 2,
                         &holding<EnemyController, kEnemy, EnemyState::ClosingIn>},
        StoredChaseState{"iEnemyState", 3, &holding<EnemyController, kEnemy, EnemyState::Chasing>},
        StoredChaseState{"iEnemyState", 4,
                         &holding<EnemyController, kEnemy, EnemyState::CatchOrdered>},
        StoredChaseState{"iEnemyState", 5,
                         &holding<EnemyController, kEnemy, EnemyState::CatchMove>},
        StoredChaseState{"iEnemyState", 6, &holding<EnemyController, kEnemy, EnemyState::Caught>},
        StoredChaseState{"iCameraState", 0,
                         &holding<CameraController, kCamera, CameraState::BeforeLaunch>},
        StoredChaseState{"iCameraState", 1,
                         &holding<CameraController, kCamera, CameraState::Running>},
        StoredChaseState{"iCameraState", 2,
                         &holding<CameraController, kCamera, CameraState::RunLost>}),
    [](const auto& info) {
      // The number alone would repeat, as both enumerations start at 0, and test names must be
      // unique: iEnemyState0, iCameraState0.
      return std::string(info.param.field) + std::to_string(info.param.stored);
    });

}  // namespace
}  // namespace chase_test
