// The real game scene drawn in a hidden window (SDL's offscreen driver on Mesa's software GL):
// the main menu, then a running game a few seconds after "Tap to play". Pixels are checked
// where the cameras put things, and the frames are kept as PNGs in the build tree.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/DesktopApp.h"
#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/ScreenRenderer.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SettingsMenu.h"
#include "game/run/InGameScript.h"
#include "support/GameWindow.h"
#include "support/WindowEvents.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// Mesa keeps a few blocks of its own until the process ends; a drawing process cannot be
// leak-checked.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace {

using testing_support::Frame;
using testing_support::Rgb;

// Pixels around (x, y) that differ clearly from the sky colour at the top of the frame.
int notSky(const Frame& f, int x, int y, int radius) {
  const Rgb sky = f.at(f.width() / 2, f.height() - 2);
  return f.count(x, y, radius, [&](Rgb p) {
    return std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 60;
  });
}

using testing_support::pushClick;
using testing_support::pushKey;
using testing_support::pushMouse;

struct GameFrame : testing_support::GameWindow {
  void SetUp() override {
    game::SettingsMenu::setFrameRateShownByDefault(true);
    app::Options o;
    o.width = 720;
    o.height = 1280;
    o.seed = 5;
    openGame(o);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app->runFrame(1.0 / 60.0);
  }
  engine::Vec3 onScreen(const char* cameraNode, engine::Vec3 world) {
    auto* cam = eng().scene().find(cameraNode)->getComponent<engine::Camera>();
    return cam->worldToScreenPoint(world, eng().input().screenWidth(),
                                   eng().input().screenHeight());
  }
  // The play button shows through the HUD camera where the tap ray would find it.
  void expectPlayButton(const Frame& frame) {
    engine::Vec3 play =
        eng().scene().findPath("MenuGroup/MainMenu/Buttons/Button_TapToPlay")->position();
    engine::Vec3 p = onScreen("HUDCamera", play);
    // Left of the label, inside the face.
    const Rgb c = frame.at(static_cast<int>(p.x) - 125, static_cast<int>(p.y) + 12);
    EXPECT_GT(c.r, 200) << "no orange play button";
    EXPECT_LT(c.b, 100) << "no orange play button";
  }
};

TEST_F(GameFrame, TheMainMenuAndARunningGameLookRight) {
  frames(5);
  {
    const Frame menu = readFrame();
    menu.save("game_main_menu.png");
    EXPECT_GT(menu.distinctColours(), 8);
    expectPlayButton(menu);
  }
  // A click on "Tap to play", through the window's own event queue (window y runs down).
  engine::Vec3 play =
      onScreen("HUDCamera",
               eng().scene().findPath("MenuGroup/MainMenu/Buttons/Button_TapToPlay")->position());
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    ASSERT_TRUE(pushMouse(eng(), play, type));
    frames(3);
  }
  auto* run = eng().scene().find("Player")->getComponent<game::InGameScript>();
  ASSERT_FALSE(run->isGamePaused());
  frames(180);
  const Frame game = readFrame();
  game.save("game_running.png");
  // A running scene (patches, scenery, pooled elements, HUD) in few draws.
  const int draws = app->renderer().drawCalls() + app->screenRenderer().drawCalls();
  EXPECT_LT(draws, 100);
  std::printf("draw calls in a running frame: %d\n", draws);
  // The runner stands where the main camera puts him.
  engine::Vec3 runner = eng().scene().findPath("Player/PlayerRotation/PlayerMesh")->position();
  engine::Vec3 s = onScreen("Main Camera", runner + engine::Vec3{0, 6, 0});
  EXPECT_GT(notSky(game, static_cast<int>(s.x), static_cast<int>(s.y), 6), 20);
  // The score is on the HUD and above zero.
  auto* score = eng()
                    .scene()
                    .findPath("HUDMainGroup/HUDGroup/HUDScoreGroup/HUD_Score_Text")
                    ->getComponent<engine::TextLabel>();
  EXPECT_NE(score->text(), "0");
  engine::Vec3 at = onScreen("HUDCamera", score->node().position());
  EXPECT_GT(notSky(game, static_cast<int>(at.x), static_cast<int>(at.y), 12), 30);

  // A second on, coins lie ahead on the track (gold below the HUD) and an overhead sign hangs
  // over the road.
  frames(60);
  const Frame coins = readFrame();
  coins.save("game_coins_and_obstacles.png");
  int gold = 0;
  for (int y = 0; y < coins.height() * 3 / 4; y += 2)
    for (int x = 0; x < coins.width(); x += 2) {
      const Rgb p = coins.at(x, y);
      if (p.r > 150 && p.g > 110 && p.b < 90 && p.r > p.b + 90) ++gold;
    }
  EXPECT_GT(gold, 150) << "no coins on the track";
  EXPECT_LT(app->renderer().drawCalls() + app->screenRenderer().drawCalls(), 100);
  // Left alone, the runner stumbles and is caught: the car swings across behind him.
  frames(180);
  const Frame caught = readFrame();
  caught.save("game_caught.png");
}

// What reaches the screen first is the finished main menu, not an empty or half-built frame.
TEST_F(GameFrame, TheFirstFrameIsTheMainMenu) {
  frames(1);
  const Frame first = readFrame();
  first.save("game_first_frame.png");
  EXPECT_GT(first.distinctColours(), 8);
  expectPlayButton(first);
  // The prisoner stands behind the menu from the start.
  engine::Vec3 mesh = eng().scene().findPath("Player/PlayerRotation/PlayerMesh")->position();
  engine::Vec3 chest = onScreen("Main Camera", mesh + engine::Vec3{0, 6, 0});
  EXPECT_GT(notSky(first, static_cast<int>(chest.x), static_cast<int>(chest.y), 6), 20);
}

TEST_F(GameFrame, ThePrisonerIdlesOnTheMainMenu) {
  frames(30);
  // The menus and the service buttons go out of the way, so that he shows whole.
  eng().scene().findPath("MenuGroup/MainMenu")->setActive(false);
  if (engine::SceneNode* n = eng().scene().find("MainMenuServiceButtons")) n->setActive(false);
  frames(1);
  const Frame first = readFrame();
  first.save("menu_idle_prisoner.png");
  frames(40);
  const Frame later = readFrame();

  // Around the prisoner the picture changes: the idle plays, the pose is not held.
  engine::Vec3 mesh = eng().scene().findPath("Player/PlayerRotation/PlayerMesh")->position();
  engine::Vec3 feet = onScreen("Main Camera", mesh);
  engine::Vec3 head = onScreen("Main Camera", mesh + engine::Vec3{0, 12, 0});
  const int half = static_cast<int>(std::abs(head.y - feet.y) * 0.6f);
  int changed = 0;
  for (int y = static_cast<int>(feet.y); y <= static_cast<int>(head.y); ++y)
    for (int x = static_cast<int>(feet.x) - half; x <= static_cast<int>(feet.x) + half; ++x) {
      const Rgb a = first.at(x, y);
      const Rgb b = later.at(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
    }
  EXPECT_GT(changed, 20);
  EXPECT_GT(notSky(first, static_cast<int>(feet.x), static_cast<int>((feet.y + head.y) / 2), 6),
            20);
}

TEST_F(GameFrame, FocusSettingsAndAGameOverWithANewBestLookRight) {
  engine::SettingsStore::global().setInt("BestScore", 3);
  frames(5);
  auto* menus = eng().scene().find("MenuGroup")->getComponent<game::MenuScript>();
  auto centre = [&](const char* path) {
    return onScreen("HUDCamera", eng().scene().findPath(path)->position());
  };
  // The arrow key frames the first button of the main menu.
  pushKey(SDL_SCANCODE_DOWN);
  frames(2);
  ASSERT_EQ(menus->iFocusedButton, 0);
  {
    const Frame focused = readFrame();
    focused.save("menu_focused_button.png");
    // Just outside the play button's dark edge, the yellow frame.
    auto* box = eng()
                    .scene()
                    .findPath("MenuGroup/MainMenu/Buttons/Button_TapToPlay")
                    ->getComponent<engine::BoxCollider>();
    engine::Vec3 play =
        eng().scene().findPath("MenuGroup/MainMenu/Buttons/Button_TapToPlay")->position();
    engine::Vec3 edge = onScreen("HUDCamera", play + engine::Vec3{0, 0, box->size.z / 2 + 1.2f});
    const Rgb c = focused.at(static_cast<int>(edge.x), static_cast<int>(edge.y));
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.g, 150);
    EXPECT_LT(c.b, 120);
  }
  // A quick click on "Settings" opens the settings.
  pushClick(eng(), centre("MenuGroup/MainMenu/Buttons/Button_Settings"));
  frames(3);
  ASSERT_EQ(menus->CurrentMenu, game::MenuIDs::SettingsMenu);
  const Frame settings = readFrame();
  settings.save("settings_screen.png");
  EXPECT_GT(settings.distinctColours(), 8);
  pushClick(eng(), centre("MenuGroup/Settings/Buttons/Button_Back"));
  frames(3);
  ASSERT_EQ(menus->CurrentMenu, game::MenuIDs::MainMenu);

  pushClick(eng(), centre("MenuGroup/MainMenu/Buttons/Button_TapToPlay"));
  frames(3);
  auto* run = eng().scene().find("Player")->getComponent<game::InGameScript>();
  ASSERT_FALSE(run->isGamePaused());
  frames(120);
  run->collidedWithObstacle();
  for (int i = 0; i < 600 && menus->CurrentMenu != game::MenuIDs::GameOverMenu; ++i) frames(1);
  ASSERT_EQ(menus->CurrentMenu, game::MenuIDs::GameOverMenu);
  frames(2);
  const Frame over = readFrame();
  over.save("game_over_new_best.png");
  auto text = [&](const char* path) {
    return eng().scene().findPath(path)->getComponent<engine::TextLabel>();
  };
  EXPECT_TRUE(text("MenuGroup/GameOver/NewBest")->visible());
  EXPECT_EQ(text("MenuGroup/GameOver/Score")->text(),
            "Score " + std::to_string(run->getLevelScore()));
  // "New best!" in yellow where the camera puts it.
  engine::Vec3 at = centre("MenuGroup/GameOver/NewBest");
  EXPECT_GT(notSky(over, static_cast<int>(at.x), static_cast<int>(at.y), 10), 30);
}

}  // namespace
