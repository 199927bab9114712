// The real game scene drawn in a hidden window (SDL's offscreen driver) with the service
// buttons on the main menu and with the leaderboards view open; each frame is saved as a PNG
// under build/render-frames/ to look at, and checked for the panel's colour where it lies.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../ServicesFixture.h"
#include "app/DesktopApp.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Window.h"
#include "engine/ui/ScreenImage.h"
#include "services/GameServiceManager.h"
#include "services/LeaderboardsView.h"
#include "services/MenuServiceButtons.h"
#include "support/EngineFixture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// Mesa's GL driver keeps a few blocks from its start-up until the process ends; a process that
// drew with it cannot be leak-checked.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace {

const std::filesystem::path kFrames = std::filesystem::path(GETAWAY_BUILD_DIR) / "render-frames";

struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  void read(int width, int height) {
    w = width;
    h = height;
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
  void save(const std::string& name) const {
    std::filesystem::create_directories(kFrames);
    stbi_flip_vertically_on_write(1);
    stbi_write_png((kFrames / name).c_str(), w, h, 4, rgba.data(), w * 4);
  }
};

TEST(ServiceViewsFrame, MainMenuButtonsAndTheOpenLeaderboards) {
  testing_support::TempDir dir;
  services_test::resetServices();
  app::Options options;
  options.dataDir = dir.path().string();
  options.width = 540;
  options.height = 960;
  std::string error;
  bool noDisplay = false;
  std::unique_ptr<app::DesktopApp> app = app::DesktopApp::open(options, error, noDisplay, true);
  if (!app) GTEST_SKIP() << "no GL window here: " << error;
  const int w = app->window().drawableWidth(), h = app->window().drawableHeight();
  for (int i = 0; i < 5; ++i) app->runFrame(1.0 / 60.0);
  Pixels menu;
  menu.read(w, h);
  menu.save("service_buttons_main_menu.png");

  engine::Scene& scene = app->engine().scene();
  // The first call signs in; the second opens the screen.
  services::showLeaderboardsFromMenu(scene);
  services::GameServiceManager::Instance(scene)->SubmitLeaderboardScore("Leaderboard ID", 1234);
  services::showLeaderboardsFromMenu(scene);
  for (int i = 0; i < 3; ++i) app->runFrame(1.0 / 60.0);
  ASSERT_TRUE(
      scene.find("LeaderboardsView")->getComponent<services::LeaderboardsView>()->isShown());
  Pixels open;
  open.read(w, h);
  open.save("leaderboards_view_open.png");

  // The panel's dark blue near its lower left corner (just inside the rounding), which the
  // menu frame does not have there.
  const engine::ScreenRect panel = scene.findPath("LeaderboardsView/Panel")
                                       ->getComponent<engine::ScreenImage>()
                                       ->screenRect(w, h);
  const float in = std::min(panel.size.x, panel.size.y) * 0.06f + 6.0f;
  const int px = static_cast<int>(panel.min.x + in), py = static_cast<int>(panel.min.y + in);
  const uint8_t* c = open.at(px, py);
  EXPECT_LT(c[0], 60);
  EXPECT_LT(c[1], 60);
  EXPECT_GT(c[2], c[0]);
  services_test::resetServices();
}

}  // namespace
