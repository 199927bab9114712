// The menus on a small menu scene: taps through the HUD camera onto button colliders, the
// resume countdown on whole-second start times, the aspect-ratio shift and the replay flag.
#include <gtest/gtest.h>

#include <fstream>

#include <cmath>
#include <sstream>

#include "engine/EngineComponents.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/chase/CameraController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/MenuServices.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"
#include "support/GameStandIns.h"

namespace {

struct QuietController : game::ControllerScript {
  ENGINE_COMPONENT_INLINE(QuietController)
 public:
  int launches = 0;
  void launchGame() override { ++launches; }
};

struct CountingSound : game::SoundManager {
  ENGINE_COMPONENT_INLINE(CountingSound)
 public:
  int taps = 0;
  void start() override {}
  void update() override {}
  void playSound(game::MenuSounds) override { ++taps; }
  void stopAllSounds() override {}
};

struct Menus : ::testing::Test {
  testing_support::TempDir dir;
  engine::PhysicsWorld physics;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::ScriptedInput> device;
  game::MenuScript* menus = nullptr;
  game::InGameScript* run = nullptr;

  void SetUp() override {
    auto& r = engine::ComponentRegistry::global();
    r.add<QuietController>();
    r.add<CountingSound>();
    r.add<testing_support::QuietPowerups>();
    r.add<game::InGameScript>();
    r.add<game::MenuScript>();
    r.add<game::CameraController>();
    r.setExecutionOrder("InGameScript", -100);
    r.setExecutionOrder("MenuScript", -90);
    engine::registerEngineComponents();
    engine::DataPaths::setDataDir(dir.path());
    engine::SettingsStore::resetGlobal();
  }
  void TearDown() override {
    engine.reset();
    engine::SettingsStore::resetGlobal();
    engine::DataPaths::reset();
  }
  void start(const std::string& script = "", int width = 1080, int height = 1920,
             const std::string& sceneFile = std::string(GETAWAY_SOURCE_DIR) +
                                            "/tests/fixtures/menus.json") {
    engine = std::make_unique<engine::Engine>(std::make_unique<engine::ContentLibrary>(dir.path()));
    engine->setPhysics(&physics);
    std::istringstream in("0 screen " + std::to_string(width) + " " + std::to_string(height) +
                          "\n" + script);
    device = std::make_unique<engine::ScriptedInput>(engine::parseInputScript(in, "menus"));
    engine->setInputDevice(device.get());
    engine->loadScene(sceneFile);
    frames(1);
    menus = scene().find("MenuGroup")->getComponent<game::MenuScript>();
    run = scene().find("Player")->getComponent<game::InGameScript>();
  }
  engine::Scene& scene() { return engine->scene(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame(1.0 / 60.0);
  }
  // The pixel where a button's centre shows through the HUD camera.
  std::string pixelOf(const char* path) {
    auto* cam = scene().findPath("HUDMainGroup/HUDCamera")->getComponent<engine::Camera>();
    engine::Vec3 p = scene().findPath(path)->position();
    p.y = std::fmod(p.y, 1000.0f);  // where it stands once its menu is shown
    engine::Vec3 s = cam->worldToScreenPoint(p, 1080, 1920);
    return std::to_string(static_cast<int>(s.x)) + " " + std::to_string(static_cast<int>(s.y));
  }
  float height(const char* path) { return scene().findPath(path)->position().y; }
  // What the main menu's play button does, without a tap.
  void launchFromTheMainMenu() {
    scene().findPath("MenuGroup/MainMenu")->setPosition({0, 1000, 0});
    run->launchGame();
    frames(1);
  }
  int taps() { return scene().find("SoundManager")->getComponent<CountingSound>()->taps; }
};

TEST_F(Menus, StartShowsTheMainMenuHidesTheHudAndPlaysTheTapOnce) {
  start();
  EXPECT_EQ(menus->CurrentMenu, game::MenuIDs::MainMenu);
  EXPECT_FLOAT_EQ(height("MenuGroup/MainMenu"), 0);
  EXPECT_FLOAT_EQ(height("HUDMainGroup/HUDGroup"), 1000);
  EXPECT_EQ(taps(), 1);
  EXPECT_FALSE(scene()
                   .findPath("HUDMainGroup/HUDPauseCounter")
                   ->getComponent<engine::TextLabel>()
                   ->visible());
  EXPECT_TRUE(run->isGamePaused());
}

// What the menus asked of the services, through calls a test installs in place of the app's.
struct ServiceCalls {
  static inline std::vector<std::string> heard;
  static inline bool popupShown = true;  // what askToQuit answers
  static void menusStarted(engine::Scene& scene) {
    heard.push_back(std::string("started ") + (scene.find("MenuGroup") ? "menus scene" : "?"));
  }
  static bool askToQuit(engine::Scene&, const std::string& question) {
    heard.push_back("ask " + question);
    return popupShown;
  }
};

class MenuServiceCalls : public Menus, public ::testing::WithParamInterface<int> {
 protected:
  game::MenuServices before = game::MenuServices::installed();
  void TearDown() override {
    game::MenuServices::install(before);
    engine::Application::resetQuit();
    engine::Application::resetPlatform();
    Menus::TearDown();
  }
};

// 0: the services show the question; 1: they cannot; 2: no services are installed at all.
TEST_P(MenuServiceCalls, TheMenusStartAdvertisingAndAskBeforeQuittingThroughTheServicesOnly) {
  const int setup = GetParam();
  ServiceCalls::heard.clear();
  ServiceCalls::popupShown = setup == 0;
  game::MenuServices calls;
  if (setup != 2) {
    calls.menusStarted = ServiceCalls::menusStarted;
    calls.askToQuit = ServiceCalls::askToQuit;
  }
  game::MenuServices::install(calls);
  engine::Application::setPlatformForTesting(engine::RuntimePlatform::LinuxPlayer);
  engine::Application::resetQuit();
  engine::CaptureLog log;
  start("5 keydown Escape\n6 keyup Escape\n");
  frames(10);
  using V = std::vector<std::string>;
  if (setup == 2) {
    EXPECT_EQ(ServiceCalls::heard, V{});
  } else {
    EXPECT_EQ(ServiceCalls::heard, (V{"started menus scene", "ask Do you want to quit?"}));
  }
  // Without a question on screen the desktop game quits at once, and says why.
  EXPECT_EQ(engine::Application::quitRequested(), setup != 0);
  EXPECT_EQ(log.contains("Nox_Popup unavailable: quitting without asking"), setup != 0);
  EXPECT_EQ(menus->CurrentMenu, game::MenuIDs::MainMenu);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuServiceCalls, ::testing::Values(0, 1, 2), [](const auto& info) {
  return std::string(info.param == 0   ? "QuestionShown"
                     : info.param == 1 ? "NoPopup"
                                       : "NoServices");
});

TEST_F(Menus, TapToPlayLaunchesTheRunAndSwitchesTheMenusOff) {
  start();
  std::string at = pixelOf("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  device = nullptr;
  start("5 down " + at + "\n6 up " + at + "\n");
  frames(8);
  EXPECT_EQ(scene().find("Player")->getComponent<QuietController>()->launches, 1);
  EXPECT_FALSE(run->isGamePaused());
  EXPECT_FALSE(menus->enabled());
  EXPECT_EQ(menus->CurrentMenu, game::MenuIDs::NoMenu);
  EXPECT_FLOAT_EQ(height("MenuGroup/MainMenu"), 1000);
  EXPECT_FLOAT_EQ(height("HUDMainGroup/HUDGroup"), 0);
}

TEST_F(Menus, AHitOnAButtonsChildIsNoHitOnTheButton) {
  start();
  std::string at = pixelOf("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  EXPECT_EQ(menus->CurrentMenu, game::MenuIDs::MainMenu);
  device = nullptr;
  start("5 down " + at + "\n20 up " + at + "\n");
  scene().findPath("MenuGroup/MainMenu/Buttons/Button_TapToPlay/Label")->setLocalScale({1, 1, 1});
  scene()
      .findPath("MenuGroup/MainMenu/Buttons/Button_TapToPlay/Label")
      ->setLocalPosition({0, 0, -1});
  // The tap's ray meets the child first, so the test is about the child, not a miss.
  auto* cam = scene().findPath("HUDMainGroup/HUDCamera")->getComponent<engine::Camera>();
  engine::Vec3 p = scene().findPath("MenuGroup/MainMenu/Buttons/Button_TapToPlay")->position();
  p.y = 20;  // where the shown menu puts it
  const engine::Vec3 pixel = cam->worldToScreenPoint(p, 1080, 1920);
  const engine::Ray ray = cam->screenPointToRay({pixel.x, pixel.y}, 1080, 1920);
  frames(1);  // shown and placed
  engine::RayHit first;
  ASSERT_TRUE(physics.rayCast(ray.origin, ray.direction, 1e9f, first));
  EXPECT_EQ(first.node->name(), "Label");
  frames(19);
  EXPECT_EQ(scene().find("Player")->getComponent<QuietController>()->launches, 0);
}

// A pointer gesture on the main menu, in script lines with "B" standing for the centre of
// "How to play" and "E" for empty space, and the menu on screen once it is over.
struct Gesture {
  const char* label;
  const char* script;
  game::MenuIDs menuAfter;
};

class PressAndRelease : public Menus, public ::testing::WithParamInterface<Gesture> {};

TEST_P(PressAndRelease, AButtonFiresOnlyForAPressThatBeganOnItAndEndsOnIt) {
  const Gesture& g = GetParam();
  start();
  const std::string button = pixelOf("MenuGroup/MainMenu/Buttons/Button_Instructions");
  std::string script = g.script;
  for (size_t at; (at = script.find('B')) != std::string::npos;) script.replace(at, 1, button);
  for (size_t at; (at = script.find('E')) != std::string::npos;) script.replace(at, 1, "20 960");
  device = nullptr;
  start(script);
  frames(30);
  EXPECT_EQ(menus->CurrentMenu, g.menuAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PressAndRelease,
    ::testing::Values(
        // A mouse click or a touchpad tap: both edges reach the game in the same frame.
        Gesture{"PressAndReleaseInOneFrame", "5 down B\n5 up B\n", game::MenuIDs::InstructionsMenu},
        Gesture{"HeldThenReleased", "5 down B\n9 up B\n", game::MenuIDs::InstructionsMenu},
        Gesture{"PressedOnEmptySpaceDraggedOntoTheButton", "5 down E\n6 move B\n8 up B\n",
                game::MenuIDs::MainMenu},
        Gesture{"PressedOnTheButtonDraggedOff", "5 down B\n6 move E\n8 up E\n",
                game::MenuIDs::MainMenu},
        Gesture{"DraggedOffAndBackOn", "5 down B\n6 move E\n7 move B\n8 up B\n",
                game::MenuIDs::InstructionsMenu},
        // Instructions' back button lies under the same finger: a press held there does not go
        // on from one menu to the next.
        Gesture{"StillHeld", "5 down B\n", game::MenuIDs::MainMenu},
        Gesture{"TappedTwice", "5 down B\n6 up B\n9 down B\n9 up B\n", game::MenuIDs::MainMenu}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Menus, ShowMenuOutsideTheRangeMovesNothingAndIgnoresTaps) {
  start();
  const auto madeUp = static_cast<game::MenuIDs>(7);
  menus->ShowMenu(madeUp);
  EXPECT_EQ(menus->CurrentMenu, madeUp);
  EXPECT_EQ(taps(), 2);
  EXPECT_FLOAT_EQ(height("MenuGroup/MainMenu"), 0);
}

struct Countdown {
  const char* label;
  double startClock;
  std::vector<std::pair<double, std::string>> digits;  // clock -> text shown
  double resumesAt;
};

class ResumeCountdown : public Menus, public ::testing::WithParamInterface<Countdown> {};

TEST_P(ResumeCountdown, CountsFromAWholeSecond) {
  const Countdown& c = GetParam();
  start();
  const std::string at = pixelOf("MenuGroup/PauseMenu/Buttons/Button_Resume");
  // The frame whose one physics step lies at the chosen clock (steps every 0.02 s).
  const long frame = std::lround(c.startClock * 60) - 1;
  start(std::to_string(frame) + " down " + at + "\n" + std::to_string(frame + 1) + " up " + at +
        "\n");
  launchFromTheMainMenu();
  run->pauseGame();
  frames(1);
  ASSERT_EQ(menus->CurrentMenu, game::MenuIDs::PauseMenu);
  auto* label = scene().findPath("HUDMainGroup/HUDPauseCounter")->getComponent<engine::TextLabel>();
  size_t next = 0;
  double resumed = -1;
  while (engine->clock().timeExact() < c.resumesAt + 0.5) {
    frames(1);
    const double t = engine->clock().timeExact();
    if (next < c.digits.size() && t >= c.digits[next].first) {
      EXPECT_EQ(label->text(), c.digits[next].second) << "at " << t;
      ++next;
    }
    if (resumed < 0 && !run->isGamePaused()) resumed = t;
  }
  EXPECT_EQ(next, c.digits.size());
  EXPECT_NEAR(resumed, c.resumesAt, 1e-6);
  EXPECT_EQ(label->text(), "");
  EXPECT_TRUE(label->visible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResumeCountdown,
    ::testing::Values(
        Countdown{"At12_3", 12.3, {{12.45, "4"}, {12.6, "3"}, {13.6, "2"}, {14.6, "1"}}, 15.0},
        Countdown{"At12_8", 12.8, {{12.85, "3"}, {13.6, "2"}, {14.6, "1"}}, 15.0}),
    [](const auto& info) { return std::string(info.param.label); });

struct Aspect {
  const char* label;
  int width, height;
  float factor;
  bool wholeArea;  // the HUD camera keeps a 43-unit half width as well as its height
  float shift;     // how far the top-edge groups move
};

class AspectShift : public Menus, public ::testing::WithParamInterface<Aspect> {};

TEST_P(AspectShift, MovesTheHudGroupsAlongTheirOwnX) {
  const Aspect& a = GetParam();
  std::string sceneFile = std::string(GETAWAY_SOURCE_DIR) + "/tests/fixtures/menus.json";
  if (a.wholeArea) {
    std::ifstream in(sceneFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string camera = R"("orthographic": true, "orthographicSize": 100)";
    const size_t at = text.find(camera);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, camera.size(),
                 R"("orthographic": true, "orthographicSize": 76.11, "orthographicHalfWidth": 43)");
    sceneFile = (dir.path() / "menus-whole-area.json").string();
    std::ofstream(sceneFile) << text;
  }
  start("", a.width, a.height, sceneFile);
  EXPECT_NEAR(menus->getResolutionFactor(), a.factor, 0.01f);
  // Rows with the game's own rule check it to the bit; the others to the rounding of their table.
  const float f = a.wholeArea ? a.shift : menus->getResolutionFactor();
  const float tolerance = a.wholeArea ? 0.01f : 1e-3f;
  EXPECT_NEAR(scene().findPath("HUDMainGroup/HUDGroup/HUDCurrencyGroup")->localPosition().x,
              -30 - f, tolerance);
  EXPECT_NEAR(scene().findPath("HUDMainGroup/HUDGroup/HUDPause")->localPosition().x, 40 + f,
              tolerance);
  // The score group is turned a quarter about z: its own x is world y.
  EXPECT_NEAR(scene().findPath("HUDMainGroup/HUDGroup/HUDScoreGroup")->localPosition().y, 80 - f,
              tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AspectShift,
    ::testing::Values(Aspect{"Phone", 1080, 1920, 0.334f, false, 0.334f},
                      Aspect{"TallPhone", 1080, 2340, 17.06f, false, 17.06f},
                      Aspect{"Landscape", 1920, 1080, -51.92f, false, -51.92f},
                      // A camera that keeps the whole area: the same shift on phones, and
                      // none where the screen is wider than the reference (the top edge
                      // stays, the camera shows more width).
                      Aspect{"TallPhoneWholeArea", 1080, 2340, 17.06f, true, 17.06f},
                      Aspect{"LandscapeWholeArea", 1920, 1080, -51.92f, true, 0.0f},
                      Aspect{"TabletWholeArea", 1536, 2048, -18.78f, true, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Menus, ReplayLaunchesAtOnceAndIsReset) {
  engine::SettingsStore::global().setInt("Replay", 1);
  start();
  EXPECT_EQ(scene().find("Player")->getComponent<QuietController>()->launches, 1);
  EXPECT_EQ(engine::SettingsStore::global().getInt("Replay"), 0);
  EXPECT_EQ(menus->CurrentMenu, game::MenuIDs::NoMenu);
  EXPECT_EQ(taps(), 1);  // the main menu was shown and closed within start-up
  EXPECT_FALSE(run->isGamePaused());
}

TEST_F(Menus, AReplayValueOtherThanOneStaysAtTheMainMenu) {
  engine::SettingsStore::global().setInt("Replay", 2);
  start();
  EXPECT_EQ(scene().find("Player")->getComponent<QuietController>()->launches, 0);
  EXPECT_EQ(engine::SettingsStore::global().getInt("Replay"), 2);
}

TEST_F(Menus, TheGameOverMenuAppearsHalfASecondAfterItsRequest) {
  start();
  launchFromTheMainMenu();
  engine::CaptureLog log;
  run->setupDeathMenu();
  frames(2);  // power-ups off, then the request
  EXPECT_TRUE(log.contains("GameOver"));
  const double requested = engine->clock().timeExact();
  while (menus->CurrentMenu != game::MenuIDs::GameOverMenu &&
         engine->clock().timeExact() < requested + 2)
    frames(1);
  EXPECT_NEAR(engine->clock().timeExact() - requested, 0.5, 1.0 / 60.0 + 1e-6);
  EXPECT_FLOAT_EQ(height("MenuGroup/GameOver"), 0);
}

TEST_F(Menus, PlayOnTheGameOverMenuWritesReplayAndTheReloadLaunches) {
  start();
  std::string at = pixelOf("MenuGroup/GameOver/Buttons/Button_Play");
  launchFromTheMainMenu();
  run->setupDeathMenu();
  frames(40);
  ASSERT_EQ(menus->CurrentMenu, game::MenuIDs::GameOverMenu);
  std::istringstream in(std::to_string(engine->clock().frameCount()) + " down " + at + "\n" +
                        std::to_string(engine->clock().frameCount() + 2) + " up " + at + "\n");
  device = std::make_unique<engine::ScriptedInput>(engine::parseInputScript(in, "tap"));
  engine->setInputDevice(device.get());
  frames(4);  // the press (held over two frames, so a physics step sees it), the reload, the start
  EXPECT_EQ(engine::SettingsStore::global().getInt("Replay"), 0);  // written, then used up
  auto* fresh = scene().find("Player")->getComponent<QuietController>();
  EXPECT_EQ(fresh->launches, 1);
  auto* r = scene().find("Player")->getComponent<game::InGameScript>();
  EXPECT_FALSE(r->isGamePaused()) << static_cast<int>(r->iMenuStatus) << " "
                                  << static_cast<int>(r->iPauseStatus) << " "
                                  << static_cast<int>(r->iDeathStatus);
}

}  // namespace
