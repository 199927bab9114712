// The run controller's state machine: requests recorded by operations and acted on one step
// per field per frame, the two-frame death request, application pause and the energy rule.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "game/chase/CameraController.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"
#include "support/ReflectedField.h"

using game::GameOverMenuEvents;
using game::InGameScript;
using game::PauseMenuEvents;

namespace {

// Every call into the stand-ins lands here, in order.
std::vector<std::string>& calls() {
  // Built on the first call and shared by every test in the process, so SetUp empties it;
  // otherwise one test's entries would show up in the next.
  static std::vector<std::string> c;
  return c;
}

// The empty start and fixedUpdate keep the real menu from acting on its own, so the entries here
// come from calls made to it.
struct Menus : game::MenuScript {
  ENGINE_COMPONENT_INLINE(Menus)
 public:
  void start() override {}
  void fixedUpdate() override {}
  void setMenuScriptStatus(bool f) override { calls().push_back(f ? "menus on" : "menus off"); }
  void displayPauseMenu() override { calls().push_back("pause menu"); }
  void displayGameOverMenu() override { calls().push_back("game-over menu"); }
  void showHUDElements() override { calls().push_back("hud"); }
  // Logs the enumerator's integer, so "show menu 0" in the tests means the MenuIDs value 0.
  void ShowMenu(game::MenuIDs i) override {
    calls().push_back("show menu " + std::to_string(static_cast<int>(i)));
  }
};
// Only the two calls the tests look for are replaced; everything else is inherited from
// ControllerScript.
struct Player : game::ControllerScript {
  ENGINE_COMPONENT_INLINE(Player)
 public:
  void launchGame() override { calls().push_back("player launch"); }
  void togglePlayerAnimation(bool b) override { calls().push_back(b ? "anim on" : "anim off"); }
};
struct Camera : game::CameraController {
  ENGINE_COMPONENT_INLINE(Camera)
 public:
  void launchGame() override { calls().push_back("camera launch"); }
  void setCameraShakeImpulseValue(int v) override {
    calls().push_back("shake " + std::to_string(v));
  }
};
// With update emptied, "stop sounds" is logged only when something outside the manager's own frame
// step calls stopAllSounds.
struct Sound : game::SoundManager {
  ENGINE_COMPONENT_INLINE(Sound)
 public:
  void start() override {}
  void update() override {}
  void stopAllSounds() override { calls().push_back("stop sounds"); }
};
struct Powerups : game::PowerupsMainController {
  ENGINE_COMPONENT_INLINE(Powerups)
 public:
  void start() override {}
  void fixedUpdate() override {}
  void deactivateAllPowerups() override { calls().push_back("powerups off"); }
};

struct RunController : testing_support::EngineFixture {
  InGameScript* run = nullptr;
  engine::Animator* chaser = nullptr;

  void SetUp() override {
    EngineFixture::SetUp();
    calls().clear();
    engine::Application::resetPlatform();
    auto& player = scene().createNode("Player");
    player.addComponent<Player>();
    player.addComponent<Powerups>();
    scene().createNode("MenuGroup").addComponent<Menus>();
    scene().createNode("SoundManager").addComponent<Sound>();
    scene().createNode("Main Camera").addComponent<Camera>();
    chaser = &scene().createNode("Enemy").addComponent<engine::Animator>();
    run = &player.addComponent<InGameScript>();
    // Assigned before the first frame, because that frame already switches the chaser's animator
    // off.
    run->Enemyenimator = chaser;
  }
  // One frame; returns the calls it made.
  std::vector<std::string> frame() {
    // Drops whatever was logged since the last frame. A test that cares about the immediate calls
    // of an operation must check calls() before calling frame().
    calls().clear();
    frames(1);
    // Returns a copy, so the next clear does not change a result already taken.
    return calls();
  }
  using V = std::vector<std::string>;
};

// The first frame starts the controller and enters the menu state, which logs "menus on". The
// second frame logs nothing, which shows that the state does not enter itself again.
TEST_F(RunController, StartsInTheMenuStateWithTheGamePaused) {
  EXPECT_EQ(frame(), V{"menus on"});
  EXPECT_EQ(run->iMenuStatus, game::MenuStatus::MenuInForce);
  EXPECT_TRUE(run->isGamePaused());
  EXPECT_FALSE(chaser->enabled());
  EXPECT_EQ(run->getCurrentEnergy(), 100);
  EXPECT_EQ(engine->renderSettings().targetFrameRate, 60);
  EXPECT_TRUE(engine->renderSettings().fog);
  EXPECT_EQ(frame(), V{});  // the menu state is entered once
}

TEST_F(RunController, ALaunchAfterStartRunsAtOnceOneBeforeStartIsUndone) {
  frame();
  calls().clear();
  run->launchGame();
  EXPECT_EQ(calls(), (V{"hud", "player launch", "camera launch"}));
  EXPECT_FALSE(run->isGamePaused());
  EXPECT_TRUE(chaser->enabled());
  // The launch did all its work inside the call and left no request behind, so the following frame
  // has nothing to act on.
  EXPECT_EQ(frame(), V{});
  EXPECT_FALSE(run->isGamePaused());

  // A second run controller launched before its own start-up: start puts it back in the menu.
  auto& earlyNode = scene().createNode("Early");
  earlyNode.addComponent<Player>();
  earlyNode.addComponent<Powerups>();
  auto& early = earlyNode.addComponent<InGameScript>();
  // The launch comes before this controller's first frame, so its start-up runs afterwards and
  // overwrites the launched state.
  early.launchGame();
  frame();
  EXPECT_TRUE(early.isGamePaused());
  EXPECT_EQ(early.iMenuStatus, game::MenuStatus::MenuInForce);
}

// Pausing has two halves. The call itself freezes the runner, sounds and chaser; the next frame
// shows the menu and moves the status from PauseRequested to Paused. Resuming splits the other
// way: HUD and animation return at once, while the game stays paused until the next frame moves
// ResumeRequested to NoPause.
TEST_F(RunController, PauseRequestShowsThePauseMenuNextFrameAndResumeClearsIt) {
  frame();
  run->launchGame();
  frame();
  calls().clear();
  run->pauseGame();
  EXPECT_EQ(calls(), (V{"anim off", "stop sounds"}));
  EXPECT_TRUE(run->isGamePaused());
  EXPECT_FALSE(chaser->enabled());
  EXPECT_EQ(frame(), (V{"menus on", "pause menu"}));
  EXPECT_EQ(run->iPauseStatus, game::PauseStatus::Paused);

  calls().clear();
  run->processClicksPauseMenu(PauseMenuEvents::Resume);
  EXPECT_EQ(calls(), (V{"hud", "anim on"}));
  EXPECT_TRUE(run->isGamePaused());  // still paused until the next frame
  EXPECT_EQ(frame(), V{"menus off"});
  EXPECT_FALSE(run->isGamePaused());
  EXPECT_TRUE(chaser->enabled());
  EXPECT_EQ(run->iPauseStatus, game::PauseStatus::NoPause);
}

// Both requests are written to the single field iPauseStatus, so the later one replaces the
// earlier. Pause then resume never shows the pause menu; resume then pause ends paused.
TEST_F(RunController, PauseAndResumeInTheSameFrameActOnTheLastRequestOnly) {
  frame();
  run->launchGame();
  frame();
  run->pauseGame();
  run->processClicksPauseMenu(PauseMenuEvents::Resume);  // overwrites the pause request
  EXPECT_EQ(frame(), V{"menus off"});
  EXPECT_FALSE(run->isGamePaused());

  run->processClicksPauseMenu(PauseMenuEvents::Resume);
  run->pauseGame();  // the resume request is lost
  EXPECT_EQ(frame(), (V{"menus on", "pause menu"}));
  EXPECT_TRUE(run->isGamePaused());
}

// The request is accepted whatever the current status is: here no run was launched and no pause
// menu was up, yet the next frame still unpauses.
TEST_F(RunController, ResumeWithoutAPendingPauseStillUnpausesNextFrame) {
  frame();
  run->processClicksPauseMenu(PauseMenuEvents::Resume);
  EXPECT_EQ(run->iPauseStatus, game::PauseStatus::ResumeRequested);
  frame();
  EXPECT_FALSE(run->isGamePaused());
}

// The request advances one step per frame. The first frame switches the powerups off and sets
// GameOverMenuDue; the second shows the menu and returns to NothingPending, so the third does
// nothing.
TEST_F(RunController, TheDeathMenuTakesTwoFrames) {
  frame();
  run->launchGame();
  frame();
  run->setupDeathMenu();
  EXPECT_TRUE(run->isGamePaused());
  EXPECT_EQ(frame(), V{"powerups off"});
  EXPECT_EQ(run->iDeathStatus, game::DeathStatus::GameOverMenuDue);
  EXPECT_EQ(frame(), (V{"menus on", "game-over menu"}));
  EXPECT_EQ(run->iDeathStatus, game::DeathStatus::NothingPending);
  EXPECT_EQ(frame(), V{});
}

TEST_F(RunController, MenuButtonsReloadTheSceneAfterTheFrame) {
  frame();
  calls().clear();
  run->procesClicksDeathMenu(GameOverMenuEvents::Back);
  EXPECT_EQ(calls(), V{"show menu 0"});
  EXPECT_TRUE(scene().reloadRequested());
  EXPECT_EQ(run->iMenuStatus, game::MenuStatus::MenuRequested);

  calls().clear();
  // No frame has run since the reload was requested, so the old scene still receives the calls. A
  // launch logs one "hud" ahead of the player and camera launches; the other "hud" comes from the
  // button handling itself.
  run->procesClicksDeathMenu(GameOverMenuEvents::Play);
  // The launch still reaches the scene that is about to go.
  EXPECT_EQ(calls(), (V{"hud", "hud", "player launch", "camera launch"}));

  calls().clear();
  run->processClicksPauseMenu(PauseMenuEvents::MainMenu);
  EXPECT_EQ(calls(), V{"show menu 0"});
  // The log is not cleared before these two calls, so the single entry left from the main-menu
  // click proves they added nothing.
  run->processClicksPauseMenu(static_cast<PauseMenuEvents>(7));
  run->procesClicksDeathMenu(static_cast<GameOverMenuEvents>(-1));
  EXPECT_EQ(calls(), V{"show menu 0"});  // other values change nothing
}

// Energy starts at 100 and a crash takes 100, with no clamping at either end: 100, 0, -100, and
// then -100 + 250 = 150. isEnergyZero holds at 0 and at -100, so callers must not read it as
// "exactly zero".
TEST_F(RunController, CrashesTakeAllTheEnergyAndKeepGoingBelowZero) {
  frame();
  run->collidedWithObstacle();
  EXPECT_EQ(calls().back(), "shake 5");
  EXPECT_TRUE(run->isEnergyZero());
  run->collidedWithObstacle();
  EXPECT_EQ(run->getCurrentEnergy(), -100);
  EXPECT_TRUE(run->isEnergyZero());
  run->decrementEnergy(-250);  // a negative value raises it
  EXPECT_EQ(run->getCurrentEnergy(), 150);
  EXPECT_FALSE(run->isEnergyZero());
  run->incrementLevelScore(7);
  run->incrementLevelScore(5);
  EXPECT_EQ(run->getLevelScore(), 12);
}

struct AppPauseCase {
  const char* label;
  bool launch;      // a run is going
  bool pauseFirst;  // the pause menu is up
  bool comingBack;  // the application returns (false: goes to the background)
  bool inEditor;
  bool pausesTheGame;
};

class ApplicationPause : public RunController,
                         public ::testing::WithParamInterface<AppPauseCase> {};

TEST_P(ApplicationPause, OnlyComingBackToARunningGamePausesIt) {
  const AppPauseCase& c = GetParam();
  frame();
  if (c.launch) run->launchGame();
  if (c.pauseFirst) run->pauseGame();
  // Lets a pause made during the setup advance from PauseRequested to Paused. A PauseRequested
  // seen later can then only come from onApplicationPause.
  frame();
  engine::Application::setEditorForTesting(c.inEditor);
  engine::CaptureLog log;
  calls().clear();
  // The argument is true when the application goes to the background, the opposite sense of
  // comingBack; the logged True or False is that same argument.
  run->onApplicationPause(!c.comingBack);
  // The editor flag is process-wide, so it is put back before the checks and does not reach later
  // tests.
  engine::Application::setEditorForTesting(false);
  EXPECT_TRUE(
      log.contains(c.comingBack ? "Application Paused : False" : "Application Paused : True"));
  EXPECT_EQ(run->iPauseStatus == game::PauseStatus::PauseRequested, c.pausesTheGame);
  if (c.pausesTheGame) {
    EXPECT_EQ(frame(), (V{"menus on", "pause menu"}));
  }
}

// The first row is the one case that pauses. Each other row changes exactly one of its conditions,
// so a failing row points to the condition that is no longer honoured.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationPause,
    ::testing::Values(AppPauseCase{"BackToARun", true, false, true, false, true},
                      AppPauseCase{"AwayFromARun", true, false, false, false, false},
                      AppPauseCase{"BackToTheMenu", false, false, true, false, false},
                      AppPauseCase{"BackToThePauseMenu", true, true, true, false, false},
                      AppPauseCase{"BackToARunInTheEditor", true, false, true, true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Content and traces see the three states as the integers they always were.
struct StoredState {
  const char* field;
  int32_t stored;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*set)(InGameScript&);
};

class RunStatesAsIntegers : public ::testing::TestWithParam<StoredState> {};

// Checks both directions on separate objects: a state set in code is written as its integer, and
// that integer read into a fresh object is written out unchanged.
TEST_P(RunStatesAsIntegers, AreWrittenAndReadAsTheSameInteger) {
  const StoredState& c = GetParam();
  InGameScript written;
  c.set(written);
  EXPECT_EQ(testing_support::writeReflectedField(written, c.field), nlohmann::json(c.stored));

  InGameScript read;
  ASSERT_TRUE(testing_support::readReflectedField(read, c.field, c.stored));
  EXPECT_EQ(testing_support::writeReflectedField(read, c.field), nlohmann::json(c.stored));
}

TEST(RunStatesAsIntegers, RefuseWhatAPlainIntegerFieldRefuses) {
  InGameScript run;
  // The last two values lie outside 32 bits. 4294967298 is 2^32 + 2, which would become 2, a valid
  // state, if it were merely truncated; -2147483649 is one below the smallest int32_t.
  for (const char* field : {"iPauseStatus", "iDeathStatus", "iMenuStatus"})
    for (const nlohmann::json& bad : {nlohmann::json(1.5), nlohmann::json("Paused"),
                                      nlohmann::json(4294967298LL), nlohmann::json(-2147483649LL)})
      EXPECT_FALSE(testing_support::readReflectedField(run, field, bad)) << field << " " << bad;
  // The limit is the integer's range, not the list of states: -1 is accepted although no row of
  // the table below uses it.
  EXPECT_TRUE(testing_support::readReflectedField(run, "iPauseStatus", -1));
}

using game::DeathStatus;
using game::MenuStatus;
using game::PauseStatus;
// Pins every state listed here to its number. Reordering the enumerators would change what stored
// content means, and these rows would fail.
INSTANTIATE_TEST_SUITE_P(
    Table, RunStatesAsIntegers,
    ::testing::Values(
        StoredState{"iPauseStatus", 0,
                    [](InGameScript& r) { r.iPauseStatus = PauseStatus::NoPause; }},
        StoredState{"iPauseStatus", 1,
                    [](InGameScript& r) { r.iPauseStatus = PauseStatus::PauseRequested; }},
        StoredState{"iPauseStatus", 2,
                    [](InGameScript& r) { r.iPauseStatus = PauseStatus::Paused; }},
        StoredState{"iPauseStatus", 3,
                    [](InGameScript& r) { r.iPauseStatus = PauseStatus::ResumeRequested; }},
        StoredState{"iDeathStatus", 0,
                    [](InGameScript& r) { r.iDeathStatus = DeathStatus::NothingPending; }},
        StoredState{"iDeathStatus", 1,
                    [](InGameScript& r) { r.iDeathStatus = DeathStatus::DeathMenuRequested; }},
        StoredState{"iDeathStatus", 2,
                    [](InGameScript& r) { r.iDeathStatus = DeathStatus::GameOverMenuDue; }},
        StoredState{"iMenuStatus", 0,
                    [](InGameScript& r) { r.iMenuStatus = MenuStatus::RunLaunched; }},
        StoredState{"iMenuStatus", 1,
                    [](InGameScript& r) { r.iMenuStatus = MenuStatus::MenuRequested; }},
        StoredState{"iMenuStatus", 2,
                    [](InGameScript& r) { r.iMenuStatus = MenuStatus::MenuInForce; }}),
    [](const auto& info) {
      // Field and number together give names such as iPauseStatus0, which stay unique where the
      // number alone would repeat across the fields.
      return std::string(info.param.field) + std::to_string(info.param.stored);
    });

}  // namespace
