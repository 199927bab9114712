// The game's world drawn in a hidden window at a landscape and a portrait size, for one seed:
// the main menu, a run on a straight and on a curve with the street beside it, a coin taken, the
// magnet running, a pit ahead, a crash and the game-over menu. The autoplay bot steers; between
// the shots the game runs without drawing, so that reaching the later moments stays quick. Each
// shot is kept as build/render-frames/world_<W>x<H>_<moment>.png and checked for what must show.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/DesktopApp.h"
#include "engine/loop/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScreenRenderer.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/WorldEffects.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/PatchesRandomizer.h"
#include "support/EngineFixture.h"

#include <stb_image_write.h>

// (The leak check is off for this program, as GameFrameTest.cpp says.)

namespace {

const std::filesystem::path kFrames = std::filesystem::path(GETAWAY_BUILD_DIR) / "render-frames";

struct Shot {
  int w, h;
  std::vector<uint8_t> rgba;
  Shot(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width) * height * 4) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }
  int distinctColours() const {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < rgba.size(); i += 4 * 37) {
      const uint32_t c = rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2];
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return static_cast<int>(seen.size());
  }
  double brightness() const {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum / (3.0 * w * h);
  }
  void save(const std::string& name) const {
    std::filesystem::create_directories(kFrames);
    stbi_flip_vertically_on_write(1);
    stbi_write_png((kFrames / name).c_str(), w, h, 4, rgba.data(), w * 4);
  }
};

struct Size {
  int w, h;
};

class WorldFrames : public ::testing::TestWithParam<Size> {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<app::DesktopApp> app;

  void SetUp() override {
    engine::DataPaths::setDataDir(dir.path());
    engine::SettingsStore::resetGlobal();
    app::Options o;
    o.width = GetParam().w;
    o.height = GetParam().h;
    o.vsync = false;
    o.seed = 6;  // a track with a magnet within the first minutes
    o.autoplay = true;
    std::string error;
    bool noDisplay = false;
    app = app::DesktopApp::open(o, error, noDisplay, /*hiddenWindow=*/true);
    if (!app) GTEST_SKIP() << "no GL window here: " << error;
  }
  void TearDown() override {
    app.reset();
    engine::SettingsStore::resetGlobal();
    engine::DataPaths::reset();
  }
  engine::Engine& eng() { return app->engine(); }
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
  Shot shoot(const char* moment, int frames = 2) {
    for (int i = 0; i < frames; ++i) app->runFrame(1.0 / 60.0);
    Shot s(eng().input().screenWidth(), eng().input().screenHeight());
    s.save("world_" + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h) + "_" +
           moment + ".png");
    std::printf("%s: %d draw calls\n", moment,
                app->renderer().drawCalls() + app->screenRenderer().drawCalls());
    EXPECT_LT(app->renderer().drawCalls() + app->screenRenderer().drawCalls(), 100) << moment;
    return s;
  }
  // The x of the first pit drop ahead of the runner in the current or next patch, or -1.
  float pitAhead() {
    auto* patches = scene().find("Player")->getComponent<game::PatchesRandomizer>();
    const float x = scene().find("Player")->position().x;
    for (engine::SceneNode* patch : {patches->getCurrentPatch(), patches->getNextPatch()}) {
      engine::SceneNode* scenery = patch ? patch->find("Scenery") : nullptr;
      for (size_t b = 0; scenery && b < scenery->childCount(); ++b) {
        const engine::SceneNode* block = scenery->childAt(b);
        for (size_t i = 0; i < block->childCount(); ++i) {
          const engine::SceneNode* n = block->childAt(i);
          if (n->name().rfind("PitDrop_", 0) == 0 && n->position().x > x) return n->position().x;
        }
      }
    }
    return -1;
  }
};

TEST_P(WorldFrames, EveryMomentOfARunShowsItsWorld) {
  Shot menu = shoot("main_menu", 5);
  EXPECT_GT(menu.distinctColours(), 30);

  ASSERT_TRUE(skipUntil([&] { return !run()->isGamePaused(); }, 3)) << "the bot did not start";
  skipUntil([] { return false; }, 3);  // three seconds into the run
  Shot straight = shoot("run_straight");
  // Sky, road, street and runner: a frame of many colours.
  EXPECT_GT(straight.distinctColours(), 60);

  const int coins = effects()->coinsSeen();
  if (skipUntil([&] { return effects()->coinsSeen() > coins; }, 40)) {
    Shot coin = shoot("coin_sparkle", 3);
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

  // Nobody steers any more: the next obstacle or pit ends the run.
  Shot before = shoot("before_crash", 1);
  app->autoplayBot()->setEnabled(false);
  ASSERT_TRUE(skipUntil([&] { return run()->isEnergyZero(); }, 120));
  Shot crash = shoot("crash", 5);
  EXPECT_GT(crash.brightness(), before.brightness()) << "the crash flashes";

  ASSERT_TRUE(skipUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 10));
  Shot over = shoot("game_over", 3);
  EXPECT_GT(over.distinctColours(), 30);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorldFrames, ::testing::Values(Size{1280, 720}, Size{720, 1280}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
