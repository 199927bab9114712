// The game's world drawn in a hidden window at a landscape and a portrait size, for one seed:
// the main menu, a run on a straight and on a curve with the street beside it, a coin taken, the
// magnet running, a pit ahead, the join of two patches, a crash and the game-over menu, with the
// end of the run in sight below its panel. The autoplay bot steers; between the shots the game runs
// without drawing, so that reaching the later moments stays quick. Each shot is kept as
// build/render-frames/world_<W>x<H>_<moment>.png and checked for what must show.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../services/ServicesFixture.h"
#include "app/AutoplayBot.h"
#include "app/DesktopApp.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenRenderer.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/WorldEffects.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/PatchesRandomizer.h"
#include "support/GameWindow.h"
#include "support/WindowEvents.h"

// (The leak check is off for this program, as GameFrameTest.cpp says.)

namespace {

using testing_support::Frame;

struct Size {
  int w, h;
};

class WorldFrames : public testing_support::GameWindow, public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    app::Options o;
    o.width = GetParam().w;
    o.height = GetParam().h;
    o.seed = 6;  // a track with a magnet within the first minutes
    o.autoplay = true;
    openGame(o);
  }
  engine::Scene& scene() { return eng().scene(); }
  game::InGameScript* run() { return scene().find("Player")->getComponent<game::InGameScript>(); }
  game::MenuScript* menus() { return scene().find("MenuGroup")->getComponent<game::MenuScript>(); }
  game::WorldEffects* effects() {
    return scene().find("WorldEffects")->getComponent<game::WorldEffects>();
  }
  // Runs the game without drawing until `done` holds (true) or `seconds` pass (false).
  bool skipUntil(const std::function<bool()>& done, double seconds) {
    eng().removeSystem(&app->renderer());
    eng().removeSystem(&app->screenRenderer());
    bool held = false;
    for (int f = 0; f < static_cast<int>(seconds * 60) && !(held = done()); ++f)
      eng().runFrame(1.0 / 60.0);
    eng().addSystem(&app->renderer());
    eng().addSystem(&app->screenRenderer());
    return held;
  }
  // Draws `frames` frames and keeps the last.
  Frame shoot(const char* moment, int frames = 2) {
    for (int i = 0; i < frames; ++i) app->runFrame(1.0 / 60.0);
    const Frame s = readFrame();
    s.save("world_" + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h) + "_" +
           moment + ".png");
    std::printf("%s: %d draw calls\n", moment,
                app->renderer().drawCalls() + app->screenRenderer().drawCalls());
    EXPECT_LT(app->renderer().drawCalls() + app->screenRenderer().drawCalls(), 100) << moment;
    return s;
  }
  // The first pit floor in the current or next patch that `wanted` accepts, or null.
  const engine::SceneNode* findPitDrop(
      const std::function<bool(const engine::SceneNode&)>& wanted) {
    auto* patches = scene().find("Player")->getComponent<game::PatchesRandomizer>();
    for (engine::SceneNode* patch : {patches->getCurrentPatch(), patches->getNextPatch()}) {
      engine::SceneNode* scenery = patch ? patch->find("Scenery") : nullptr;
      for (size_t b = 0; scenery && b < scenery->childCount(); ++b) {
        const engine::SceneNode* block = scenery->childAt(b);
        for (size_t i = 0; i < block->childCount(); ++i) {
          const engine::SceneNode* n = block->childAt(i);
          if (n->name().rfind("PitDrop_", 0) == 0 && wanted(*n)) return n;
        }
      }
    }
    return nullptr;
  }
  // The x of the first pit drop ahead of the runner in the current or next patch, or -1.
  float pitAhead() {
    const float x = scene().find("Player")->position().x;
    const engine::SceneNode* n =
        findPitDrop([&](const engine::SceneNode& drop) { return drop.position().x > x; });
    return n ? n->position().x : -1;
  }
  // The floor of the pit around world x `x`, or null.
  const engine::SceneNode* pitAround(float x) {
    return findPitDrop([&](const engine::SceneNode& drop) {
      return std::fabs(drop.position().x - x) < drop.localScale().x * 0.5f;
    });
  }
  // Once a run is lost, the view shows what happened under the game-over panel: the runner
  // (his middle, wherever he lies) below the panel, and, when `withCar`, the police car on
  // screen no higher than the panel's middle. (Down a pit the view goes after the runner, and
  // the car on the edge above him may stand over the panel or past the top.)
  void expectTheEndInSight(bool withCar = true) {
    const int w = GetParam().w, h = GetParam().h;
    engine::SceneNode* backdrop = scene().findPath("MenuGroup/GameOver/Backdrop");
    ASSERT_NE(backdrop, nullptr);
    auto* hud = scene().findPath("HUDMainGroup/HUDCamera")->getComponent<engine::Camera>();
    const float panelBottom =
        std::min(hud->worldToScreenPoint(backdrop->transformPoint({-0.5f, 0, -0.5f}), w, h).y,
                 hud->worldToScreenPoint(backdrop->transformPoint({0.5f, 0, 0.5f}), w, h).y);
    const float panelMiddle = hud->worldToScreenPoint(backdrop->transformPoint({0, 0, 0}), w, h).y;
    auto* view = scene().find("Main Camera")->getComponent<engine::Camera>();
    auto seen = [&](engine::Vec3 p) { return view->worldToScreenPoint(p, w, h); };
    const engine::Vec3 runner = seen(
        scene().findPath("Player/PlayerRotation/PlayerMesh")->position() + engine::Vec3{0, 4, 0});
    EXPECT_GT(runner.z, 0) << "the runner is behind the view";
    EXPECT_TRUE(runner.x > 0 && runner.x < w && runner.y > 0) << runner.x << ", " << runner.y;
    EXPECT_LT(runner.y, panelBottom) << "the runner is behind the panel";
    // A runner down in a pit is seen through its opening, not through the street before it.
    const engine::Vec3 eye = scene().find("Main Camera")->position();
    const engine::Vec3 body =
        scene().findPath("Player/PlayerRotation/PlayerMesh")->position() + engine::Vec3{0, 4, 0};
    if (body.y < -5.0f) {
      const engine::SceneNode* drop = pitAround(body.x);
      ASSERT_NE(drop, nullptr) << "below the street but in no pit";
      const float k = eye.y / (eye.y - body.y);
      const float across = eye.x + (body.x - eye.x) * k;
      const float half = drop->localScale().x * 0.5f - 1.0f;
      EXPECT_TRUE(across > drop->position().x - half && across < drop->position().x + half)
          << "the line of sight passes the street at x " << across;
    }
    if (!withCar) return;
    const engine::Vec3 car = seen(scene().find("Enemy")->position());
    EXPECT_GT(car.z, 0) << "the car is behind the view";
    EXPECT_TRUE(car.x > 0 && car.x < w && car.y > 0) << car.x << ", " << car.y;
    EXPECT_LT(car.y, panelMiddle) << "the car is behind the panel";
  }
};

TEST_P(WorldFrames, EveryMomentOfARunShowsItsWorld) {
  Frame menu = shoot("main_menu", 5);
  EXPECT_GT(menu.distinctColours(), 30);

  ASSERT_TRUE(skipUntil([&] { return !run()->isGamePaused(); }, 3)) << "the bot did not start";
  skipUntil([] { return false; }, 3);  // three seconds into the run
  Frame straight = shoot("run_straight");
  // Sky, road, street and runner: a frame of many colours.
  EXPECT_GT(straight.distinctColours(), 60);

  const int coins = effects()->coinsSeen();
  if (skipUntil([&] { return effects()->coinsSeen() > coins; }, 40)) {
    Frame coin = shoot("coin_sparkle", 3);
    EXPECT_GT(coin.distinctColours(), 60);
  } else {
    ADD_FAILURE() << "no coin taken within 40 seconds";
  }

  auto* track = scene().find("Player")->getComponent<game::CheckPointsMain>();
  if (skipUntil([&] { return std::fabs(std::fabs(track->CurrentAngle) - 90.0f) > 8.0f; }, 90))
    shoot("run_curve", 20);
  else
    ADD_FAILURE() << "no curve within 90 seconds for this seed";

  auto* powerups = scene().find("Player")->getComponent<game::PowerupsMainController>();
  if (skipUntil([&] { return powerups->isPowerupActive(game::PowerUps::Magnetism); }, 120))
    shoot("magnet", 10);
  else
    ADD_FAILURE() << "no magnet within 120 seconds for this seed";

  if (skipUntil(
          [&] {
            const float pit = pitAhead();
            const float x = scene().find("Player")->position().x;
            return pit > 0 && pit - x < 110 && pit - x > 70;
          },
          200))
    shoot("pit");
  else
    ADD_FAILURE() << "no pit within 200 seconds for this seed";

  // Where the next patch begins the street goes on: its start street stands there.
  auto* patches = scene().find("Player")->getComponent<game::PatchesRandomizer>();
  if (skipUntil(
          [&] {
            const float ahead =
                patches->getNextPatch()->position().x - scene().find("Player")->position().x;
            return ahead > 40 && ahead < 90;
          },
          200)) {
    shoot("patch_join", 3);
    const engine::SceneNode* street = patches->getNextPatch()->find("Scenery/StartStreet");
    EXPECT_TRUE(street && street->activeInHierarchy()) << "a bare start on the next patch";
  } else {
    ADD_FAILURE() << "no patch change within 200 seconds for this seed";
  }

  // Nobody steers any more: the next obstacle or pit ends the run.
  Frame before = shoot("before_crash", 1);
  app->autoplayBot()->setEnabled(false);
  ASSERT_TRUE(skipUntil([&] { return run()->isEnergyZero(); }, 120));
  Frame crash = shoot("crash", 5);
  EXPECT_GT(crash.brightness(), before.brightness()) << "the crash flashes";

  ASSERT_TRUE(skipUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 10));
  Frame over = shoot("game_over", 3);
  EXPECT_GT(over.distinctColours(), 30);
  expectTheEndInSight();
}

// A run that ends in a pit: the game-over view looks down the dark shaft at the runner lying
// at its bottom, and he reads clearly against it, not washed out by the fog. Kept as
// build/render-frames/world_<W>x<H>_pit_fall.png.
TEST_P(WorldFrames, APitFallShowsTheRunnerAtTheBottomOfTheDarkShaft) {
  ASSERT_TRUE(skipUntil([&] { return !run()->isGamePaused(); }, 3)) << "the bot did not start";
  auto* controller = scene().find("Player")->getComponent<game::ControllerScript>();
  // The bot steers past everything up to a pit just ahead, then lets the runner go on into it.
  ASSERT_TRUE(skipUntil(
      [&] {
        const float x = scene().find("Player")->position().x;
        const engine::SceneNode* drop = findPitDrop([&](const engine::SceneNode& d) {
          return d.position().x - d.localScale().x * 0.5f > x;
        });
        const float edge = drop ? drop->position().x - drop->localScale().x * 0.5f - x : -1;
        return edge > 0 && edge < 30 && !controller->flight.bInAir;
      },
      200))
      << "no pit within 200 seconds for this seed";
  app->autoplayBot()->setEnabled(false);
  ASSERT_TRUE(skipUntil([&] { return run()->isEnergyZero(); }, 30));
  ASSERT_TRUE(skipUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 10));
  const engine::Vec3 body =
      scene().findPath("Player/PlayerRotation/PlayerMesh")->position() + engine::Vec3{0, 4, 0};
  ASSERT_LT(body.y, -5.0f) << "the run ended on the street, not in the pit";
  Frame fall = shoot("pit_fall", 3);
  expectTheEndInSight(/*withCar=*/false);

  auto* view = scene().find("Main Camera")->getComponent<engine::Camera>();
  const engine::Vec3 at = view->worldToScreenPoint(body, GetParam().w, GetParam().h);
  const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
  // The shaft's floor on either side of him, a few body widths off, is dark.
  const int off = std::min(GetParam().w, GetParam().h) / 12;
  const double shaft = std::max(fall.at(x - off, y).brightness(), fall.at(x + off, y).brightness());
  EXPECT_LT(shaft, 60) << "the shaft around the runner is pale";
  // He keeps the strong orange of his prison clothes: seen through a thick fog it fades
  // towards the sky's pale blue. Counted around his middle, below the game-over panel.
  engine::SceneNode* backdrop = scene().findPath("MenuGroup/GameOver/Backdrop");
  auto* hud = scene().findPath("HUDMainGroup/HUDCamera")->getComponent<engine::Camera>();
  const int panelBottom = static_cast<int>(std::min(
      hud->worldToScreenPoint(backdrop->transformPoint({-0.5f, 0, -0.5f}), GetParam().w,
                              GetParam().h)
          .y,
      hud->worldToScreenPoint(backdrop->transformPoint({0.5f, 0, 0.5f}), GetParam().w, GetParam().h)
          .y));
  const int reach = GetParam().h / 8;
  int orange = 0;
  for (int j = std::max(0, y - reach); j < std::min(y + reach, panelBottom - 1); ++j)
    for (int i = x - reach; i <= x + reach; ++i) {
      const testing_support::Rgb c = fall.at(i, j);
      orange += c.r > 170 && c.r - c.g > 40 && c.g - c.b > 40 ? 1 : 0;
    }
  std::printf("pit fall: runner at %d, %d: shaft %.0f, %d orange pixels\n", x, y, shaft, orange);
  EXPECT_GT(orange, GetParam().h / 4) << "the runner is washed out";
}

// Where a node of the HUD plane shows through the HUD camera, in pixels from the lower left.
engine::Vec3 onHud(engine::Engine& eng, engine::Vec3 world) {
  return eng.scene()
      .findPath("HUDMainGroup/HUDCamera")
      ->getComponent<engine::Camera>()
      ->worldToScreenPoint(world, eng.input().screenWidth(), eng.input().screenHeight());
}

// Every screen a player meets, reached the way a player does (keys and clicks through the
// window), each kept as build/render-frames/screen_<W>x<H>_<screen>.png: the menu's panel lies
// whole on the screen and its title inside it.
// The service singletons start afresh, as in a new process, so that the service screens open.
class ScreenFrames : public WorldFrames {
 protected:
  void SetUp() override {
    services_test::resetServices();
    WorldFrames::SetUp();
  }
  void TearDown() override {
    WorldFrames::TearDown();
    services_test::resetServices();
  }
};

TEST_P(ScreenFrames, EveryScreenLiesWholeOnTheScreen) {
  using testing_support::pushClick;
  using testing_support::pushKey;
  app->autoplayBot()->setEnabled(false);
  const std::string size = std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
  auto shot = [&](const char* screen, int frames) {
    for (int i = 0; i < frames; ++i) app->runFrame(1.0 / 60.0);
    const Frame s = readFrame();
    s.save("screen_" + size + "_" + screen + ".png");
    EXPECT_GT(s.distinctColours(), 20) << screen;
    std::printf("draw calls on %s at %s: %d\n", screen, size.c_str(),
                app->renderer().drawCalls() + app->screenRenderer().drawCalls());
    return s;
  };
  auto panelIsWhole = [&](const char* menu) {
    SCOPED_TRACE(menu);
    engine::SceneNode* backdrop = scene().findPath(std::string("MenuGroup/") + menu + "/Backdrop");
    ASSERT_NE(backdrop, nullptr);
    // The corners as drawn, with any growth of the menu.
    const engine::Vec3 a = onHud(eng(), backdrop->transformPoint({-0.5f, 0, -0.5f}));
    const engine::Vec3 b = onHud(eng(), backdrop->transformPoint({0.5f, 0, 0.5f}));
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(b.x, GetParam().w);
    EXPECT_LE(b.y, GetParam().h);
    const engine::Vec3 title =
        onHud(eng(), scene().findPath(std::string("MenuGroup/") + menu + "/Title")->position());
    EXPECT_TRUE(title.x > a.x && title.x < b.x && title.y > a.y && title.y < b.y);
  };
  auto centre = [&](const char* path) { return onHud(eng(), scene().findPath(path)->position()); };
  auto menuIs = [&](game::MenuIDs id) {
    for (int i = 0; i < 30 && menus()->CurrentMenu != id; ++i) app->runFrame(1.0 / 60.0);
    return menus()->CurrentMenu == id;
  };

  const Frame mainMenu = shot("main_menu", 5);
  panelIsWhole("MainMenu");
  // A new player has no best score yet, whatever the tests before this one played.
  EXPECT_EQ(scene().findPath("MenuGroup/MainMenu/Best")->getComponent<engine::TextLabel>()->text(),
            "");

  // The quit question dims the whole screen, edge to edge, whatever its shape.
  pushKey(SDL_SCANCODE_ESCAPE);
  const Frame asking = shot("exit_popup", 3);
  for (const auto& [x, y] : {std::pair{0.03, 0.5}, std::pair{0.97, 0.5}, std::pair{0.5, 0.03},
                             std::pair{0.5, 0.97}, std::pair{0.03, 0.03}, std::pair{0.97, 0.97}}) {
    const int px = static_cast<int>(x * GetParam().w), py = static_cast<int>(y * GetParam().h);
    EXPECT_LT(asking.at(px, py).brightness(), 0.6 * mainMenu.at(px, py).brightness())
        << "not dimmed at " << px << ", " << py;
  }
  pushKey(SDL_SCANCODE_ESCAPE);
  for (int i = 0; i < 3; ++i) app->runFrame(1.0 / 60.0);
  ASSERT_TRUE(menuIs(game::MenuIDs::MainMenu));

  // The main menu's buttons that lead to another menu, and Escape back.
  struct Leads {
    const char* button;
    game::MenuIDs menu;
    const char* node;
    const char* screen;
  };
  for (const Leads& l :
       {Leads{"Button_Instructions", game::MenuIDs::InstructionsMenu, "Instructions",
              "instructions"},
        Leads{"Button_Settings", game::MenuIDs::SettingsMenu, "Settings", "settings"}}) {
    pushClick(eng(), centre((std::string("MenuGroup/MainMenu/Buttons/") + l.button).c_str()));
    ASSERT_TRUE(menuIs(l.menu)) << l.button;
    shot(l.screen, 3);
    panelIsWhole(l.node);
    pushKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(menuIs(game::MenuIDs::MainMenu));
  }

  for (const char* service : {"Leaderboard", "Achievements"}) {
    const bool boards = service == std::string("Leaderboard");
    engine::SceneNode* panel =
        scene().findPath(boards ? "LeaderboardsView/Panel" : "AchievementsView/Panel");
    ASSERT_NE(panel, nullptr);
    // The first press signs the player in if nobody is yet; the one after opens the screen.
    for (int press = 0; press < 2 && !panel->activeInHierarchy(); ++press) {
      scene()
          .findPath(std::string("MainMenuServiceButtons/Buttons/") + service)
          ->getComponent<engine::ScreenButton>()
          ->click();
      for (int i = 0; i < 3; ++i) app->runFrame(1.0 / 60.0);
    }
    shot(boards ? "leaderboard" : "achievements", 2);
    EXPECT_TRUE(panel->activeInHierarchy()) << service << " screen not up";
    pushKey(SDL_SCANCODE_ESCAPE);
    for (int i = 0; i < 4; ++i) app->runFrame(1.0 / 60.0);
  }
  ASSERT_TRUE(menuIs(game::MenuIDs::MainMenu));

  pushClick(eng(), centre("MenuGroup/MainMenu/Buttons/Button_TapToPlay"));
  ASSERT_TRUE(skipUntil([&] { return !run()->isGamePaused(); }, 1));
  skipUntil([] { return false; }, 2);
  shot("hud", 2);
  const engine::Vec3 score = onHud(
      eng(), scene().findPath("HUDMainGroup/HUDGroup/HUDScoreGroup/HUD_Score_Text")->position());
  EXPECT_TRUE(score.x > 0 && score.x < GetParam().w && score.y > 0 && score.y < GetParam().h);

  pushKey(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(menuIs(game::MenuIDs::PauseMenu));
  shot("pause", 10);
  panelIsWhole("PauseMenu");

  pushKey(SDL_SCANCODE_ESCAPE);  // resume, after the countdown
  ASSERT_TRUE(skipUntil([&] { return !run()->isGamePaused(); }, 5));
  run()->collidedWithObstacle();
  ASSERT_TRUE(skipUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 10));
  shot("game_over", 10);
  panelIsWhole("GameOver");
  expectTheEndInSight();
}

// A tall phone as well as the two sizes of the world's frames.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenFrames,
                         ::testing::Values(Size{1280, 720}, Size{720, 1280}, Size{1080, 2340}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

INSTANTIATE_TEST_SUITE_P(Sizes, WorldFrames, ::testing::Values(Size{1280, 720}, Size{720, 1280}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
