// Where the menus' parts land on real screens, headless on the real game scene: a landscape
// window, the reference phone, a portrait window and a tall phone. The panel and its buttons
// stay on screen, the idling prisoner shows below the panel, the service buttons (leaderboard,
// achievements, more apps) stand clear of the panel, of each other and of him; the panel closes
// up where Quit is not offered, the how-to-play lines are legible everywhere, the quit question
// keeps its proportions, and every menu button carries its icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../services/ServicesFixture.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenText.h"
#include "game/presentation/MenuScript.h"
#include "support/GameHarness.h"

namespace {

struct Box {
  float x0, y0, x1, y1;  // pixels from the lower left
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  bool inside(int w, int h) const { return x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h; }
};

struct Screen {
  int w, h;
};

class MainMenuLayout : public testing_support::GameHarness,
                       public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    services_test::resetServices();
  }
  void TearDown() override {
    GameHarness::TearDown();
    services_test::resetServices();
  }
  int w() const { return GetParam().w; }
  int h() const { return GetParam().h; }
  engine::Camera* camera(const char* path) {
    return scene().findPath(path)->getComponent<engine::Camera>();
  }
  engine::Vec3 seen(const char* cameraPath, engine::Vec3 world) {
    return camera(cameraPath)->worldToScreenPoint(world, w(), h());
  }
  // A flat box of the HUD plane (position ± scale / 2 in x and z) on the screen.
  Box plate(const std::string& path) {
    engine::SceneNode* n = scene().findPath(path);
    const engine::Vec3 c = n->position();
    const engine::Vec3 half = n->localScale() * 0.5f;
    const engine::Vec3 a = seen("HUDMainGroup/HUDCamera", {c.x - half.x, 0, c.z - half.z});
    const engine::Vec3 b = seen("HUDMainGroup/HUDCamera", {c.x + half.x, 0, c.z + half.z});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  Box control(const std::string& path) {
    engine::SceneNode* n = scene().findPath(path);
    const engine::ScreenRect r = n->getComponent<engine::ScreenButton>()->screenRect(w(), h());
    return {r.min.x, r.min.y, r.max().x, r.max().y};
  }
  // Points up the prisoner's body, from his knees to his head.
  std::vector<engine::Vec3> prisoner() {
    const engine::Vec3 feet = scene().findPath("Player/PlayerRotation/PlayerMesh")->position();
    std::vector<engine::Vec3> points;
    for (float up : {2.0f, 4.0f, 6.0f, 8.0f})
      points.push_back(seen("Main Camera", feet + engine::Vec3{0, up, 0}));
    return points;
  }
};

struct MenuIcons : testing_support::GameHarness {};

TEST_P(MainMenuLayout, ThePanelLeavesThePrisonerInSightAndTheServiceButtonsClear) {
  startGame(w(), h());
  frames(5);
  auto* menus = scene().find("MenuGroup")->getComponent<game::MenuScript>();
  ASSERT_TRUE(menus->isMenuShown(game::MenuIDs::MainMenu));

  const Box panel = plate("MenuGroup/MainMenu/Backdrop");
  EXPECT_TRUE(panel.inside(w(), h()));
  for (engine::SceneNode* b : menus->tMainMenuButtons)
    EXPECT_TRUE(panel.contains(seen("HUDMainGroup/HUDCamera", b->position()).x,
                               seen("HUDMainGroup/HUDCamera", b->position()).y));
  for (const engine::Vec3& p : prisoner()) {
    EXPECT_TRUE(p.x >= 0 && p.x < w() && p.y >= 0 && p.y < h()) << "he is off the screen";
    EXPECT_FALSE(panel.contains(p.x, p.y)) << "the panel covers him at " << p.y;
  }

  std::vector<Box> service = {
      control("MainMenuServiceButtons/Buttons/Leaderboard"),
      control("MainMenuServiceButtons/Buttons/Achievements"),
  };
  if (scene().findPath("MoreApps/BtnMoreApps")) service.push_back(control("MoreApps/BtnMoreApps"));
  for (size_t i = 0; i < service.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(service[i].inside(w(), h()));
    EXPECT_FALSE(service[i].overlaps(panel));
    for (size_t j = i + 1; j < service.size(); ++j) EXPECT_FALSE(service[i].overlaps(service[j]));
    for (const engine::Vec3& p : prisoner()) EXPECT_FALSE(service[i].contains(p.x, p.y));
    if (w() > h()) {
      // Beside the panel, level with it, never at the screen's far edge or below it.
      EXPECT_GE(service[i].x0, panel.x1);
      EXPECT_LT(service[i].x1, w() * 0.9f);
      EXPECT_GE(service[i].y0, panel.y0);
      EXPECT_LE(service[i].y1, panel.y1);
    } else {
      EXPECT_LE(service[i].y1, panel.y0) << "a portrait screen keeps them under the panel";
    }
  }
}

// Where Quit is not offered (a browser tab, a phone) the panel keeps no empty band for it: what
// lay below it comes up one row with the panel's bottom edge, and the buttons above it stay
// where they were, so taps made for the desktop layout still land.
TEST_P(MainMenuLayout, WithoutQuitThePanelClosesUpUnderTheLastButton) {
  struct Layout {
    std::vector<engine::Vec3> buttons;  // play, how to play, settings
    float lastButtonToPanelBottom, bestToPanelBottom;
    float meshTop, meshBottom, plateTop, plateBottom;  // world z of the drawn and the read panel
  };
  auto layOut = [&](engine::RuntimePlatform platform, const char* lastButton) {
    engine.reset();
    services_test::resetServices();
    engine::SettingsStore::resetGlobal();
    engine::Application::setPlatformForTesting(platform);
    startGame(w(), h());
    frames(5);
    Layout l;
    const std::string menu = "MenuGroup/MainMenu/";
    for (const char* b : {"Button_TapToPlay", "Button_Instructions", "Button_Settings"})
      l.buttons.push_back(scene().findPath(menu + "Buttons/" + b)->position());
    engine::SceneNode* panel = scene().findPath(menu + "Backdrop");
    l.plateBottom = panel->position().z - panel->localScale().z * 0.5f;
    l.plateTop = panel->position().z + panel->localScale().z * 0.5f;
    engine::SceneNode* last = scene().findPath(menu + "Buttons/" + lastButton);
    engine::SceneNode* face = last->find("Face");
    l.lastButtonToPanelBottom = face->position().z - face->localScale().z * 0.5f - l.plateBottom;
    l.bestToPanelBottom = scene().findPath(menu + "Best")->position().z - l.plateBottom;
    l.meshTop = -1e9f;
    l.meshBottom = 1e9f;
    for (const engine::Vec3& v : panel->getComponent<engine::MeshRenderer>()->vertices) {
      const float z = panel->transformPoint(v).z;
      l.meshTop = std::max(l.meshTop, z);
      l.meshBottom = std::min(l.meshBottom, z);
    }
    return l;
  };
  const Layout desktop = layOut(engine::RuntimePlatform::LinuxPlayer, "Button_Quit");
  const Layout browser = layOut(engine::RuntimePlatform::WebGLPlayer, "Button_Settings");
  for (size_t i = 0; i < desktop.buttons.size(); ++i) {
    EXPECT_NEAR(browser.buttons[i].x, desktop.buttons[i].x, 1e-3) << i;
    EXPECT_NEAR(browser.buttons[i].z, desktop.buttons[i].z, 1e-3) << i;
  }
  EXPECT_NEAR(browser.lastButtonToPanelBottom, desktop.lastButtonToPanelBottom, 1e-3);
  EXPECT_NEAR(browser.bestToPanelBottom, desktop.bestToPanelBottom, 1e-3);
  EXPECT_NEAR(browser.plateTop, desktop.plateTop, 1e-3);
  EXPECT_LT(browser.plateBottom, browser.buttons[2].z);
  for (const Layout* l : {&desktop, &browser}) {
    EXPECT_NEAR(l->meshTop, l->plateTop, 1e-3) << "the drawn panel is the one laid out";
    EXPECT_NEAR(l->meshBottom, l->plateBottom, 1e-3);
  }
  const Box panel = plate("MenuGroup/MainMenu/Backdrop");
  EXPECT_TRUE(panel.inside(w(), h()));
}

// The how-to-play lines are legible on every screen: at least 15 pixels a line, all of them
// and the Back button on the panel, and the panel whole on the screen. A tap on Back still
// goes back, and the focus frame still rings it.
TEST_P(MainMenuLayout, TheInstructionsAreLegibleOnThePanelOnEveryScreen) {
  startGame(w(), h());
  frames(5);
  auto* menus = scene().find("MenuGroup")->getComponent<game::MenuScript>();
  auto tapOn = [&](const char* path) {
    tap(path);
    frames(5);
  };
  tapOn("MenuGroup/MainMenu/Buttons/Button_Instructions");
  ASSERT_TRUE(menus->isMenuShown(game::MenuIDs::InstructionsMenu));
  engine::SceneNode* menu = scene().findPath("MenuGroup/Instructions");
  engine::SceneNode* backdrop = menu->find("Backdrop");
  const engine::Vec3 a =
      seen("HUDMainGroup/HUDCamera", backdrop->transformPoint({-0.5f, 0, -0.5f}));
  const engine::Vec3 b = seen("HUDMainGroup/HUDCamera", backdrop->transformPoint({0.5f, 0, 0.5f}));
  const Box panel{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  EXPECT_TRUE(panel.inside(w(), h()));
  int lines = 0;
  for (size_t i = 0; i < menu->childCount(); ++i) {
    engine::SceneNode* n = menu->childAt(i);
    const auto* label = n->getComponent<engine::TextLabel>();
    if (!label || n->name().rfind("Line", 0) != 0) continue;
    ++lines;
    SCOPED_TRACE(n->name());
    const engine::Vec3 foot = seen("HUDMainGroup/HUDCamera", n->position());
    const engine::Vec3 head =
        seen("HUDMainGroup/HUDCamera", n->transformPoint({0, label->characterSize(), 0}));
    EXPECT_GE(std::abs(head.y - foot.y), 15.0f) << "pixels a line";
    EXPECT_TRUE(panel.contains(foot.x, foot.y));
  }
  EXPECT_GT(lines, 10);
  engine::SceneNode* back = menu->find("Buttons/Button_Back");
  const engine::Vec3 at = seen("HUDMainGroup/HUDCamera", back->position());
  EXPECT_TRUE(panel.contains(at.x, at.y));

  key(engine::Key::Down);
  frames(2);
  const engine::Vec3 frame = scene().findPath("MenuGroup/Focus")->localScale();
  const engine::Vec3 face = back->find("Face")->transformPoint({0.5f, 0, 0.5f}) -
                            back->find("Face")->transformPoint({-0.5f, 0, -0.5f});
  EXPECT_GT(frame.x, std::abs(face.x)) << "the focus frame rings the drawn button";
  EXPECT_GT(frame.z, std::abs(face.z));

  tapOn("MenuGroup/Instructions/Buttons/Button_Back");
  EXPECT_TRUE(menus->isMenuShown(game::MenuIDs::MainMenu));
}

// The quit question reads on every screen as it does on the phone it was laid out for: its panel
// takes at least half of the screen's shorter side (a wide window would otherwise shrink it to a
// third of its height), stays whole on the screen, and holds its message and buttons, the text
// growing with it.
TEST_P(MainMenuLayout, TheQuitQuestionIsInProportionOnEveryScreen) {
  startGame(w(), h());
  frames(5);
  key(engine::Key::Escape);
  frames(3);
  engine::SceneNode* popup = scene().find("ExitPopup");
  ASSERT_TRUE(popup && popup->activeInHierarchy());
  auto rectOf = [&](const char* path) {
    const auto* c = popup->find(path)->getComponent<engine::ScreenControl>();
    const engine::ScreenRect r = c->screenRect(w(), h());
    return Box{r.min.x, r.min.y, r.max().x, r.max().y};
  };
  const Box panel = rectOf("Panel");
  EXPECT_TRUE(panel.inside(w(), h()));
  EXPECT_GE(std::min(panel.x1 - panel.x0, panel.y1 - panel.y0), 0.5f * std::min(w(), h()));
  for (const char* part : {"Panel/Message", "Panel/ButtonOK", "Panel/ButtonCancel"}) {
    SCOPED_TRACE(part);
    const Box b = rectOf(part);
    EXPECT_TRUE(b.x0 >= panel.x0 && b.y0 >= panel.y0 && b.x1 <= panel.x1 && b.y1 <= panel.y1);
  }
  const auto* message = popup->find("Panel/Message")->getComponent<engine::ScreenText>();
  const float textPixels = message->fontSize() * message->contentScale(w(), h());
  EXPECT_GE(textPixels, 0.03f * std::min(w(), h())) << "the message's letters, pixels";
}

INSTANTIATE_TEST_SUITE_P(Screens, MainMenuLayout,
                         ::testing::Values(Screen{1280, 720}, Screen{1920, 1080},
                                           Screen{1080, 1920}, Screen{720, 1280},
                                           Screen{1080, 2340}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Every button of the 3D menus carries its icon: a drawn shape on the HUD's layer, within the
// button's face at its left end, above the face and under the label, the label moved right of it.
TEST_F(MenuIcons, EveryMenuButtonShowsItsIconAtTheLeftOfItsFace) {
  startGame();
  frames(2);
  int buttons = 0;
  for (const char* menu : {"MainMenu", "PauseMenu", "GameOver", "Instructions", "Settings"}) {
    engine::SceneNode* row = scene().findPath(std::string("MenuGroup/") + menu + "/Buttons");
    ASSERT_NE(row, nullptr) << menu;
    for (size_t i = 0; i < row->childCount(); ++i) {
      engine::SceneNode* button = row->childAt(i);
      SCOPED_TRACE(std::string(menu) + "/" + button->name());
      ++buttons;
      engine::SceneNode* icon = button->find("Icon");
      engine::SceneNode* face = button->find("Face");
      engine::SceneNode* label = button->find("Label");
      ASSERT_TRUE(icon && face && label);
      EXPECT_EQ(icon->layer(), 5);
      const auto* mesh = icon->getComponent<engine::MeshRenderer>();
      ASSERT_NE(mesh, nullptr);
      ASSERT_GE(mesh->indices.size(), 3u);
      const float faceLeft = face->transformPoint({-0.5f, 0, 0}).x;
      const float faceRight = face->transformPoint({0.5f, 0, 0}).x;
      const float faceBottom = face->transformPoint({0, 0, -0.5f}).z;
      const float faceTop = face->transformPoint({0, 0, 0.5f}).z;
      float right = -1e9f;
      for (const engine::Vec3& v : mesh->vertices) {
        const engine::Vec3 p = icon->transformPoint(v);
        EXPECT_GT(p.x, faceLeft);
        EXPECT_LT(p.z, faceTop);
        EXPECT_GT(p.z, faceBottom);
        right = std::max(right, p.x);
      }
      EXPECT_LT(right, faceLeft + (faceRight - faceLeft) * 0.3f) << "at the face's left end";
      EXPECT_GT(label->position().x, face->position().x) << "the label makes room for it";
      EXPECT_GT(icon->position().y, face->position().y);
      EXPECT_LT(icon->position().y, label->position().y);
    }
  }
  EXPECT_EQ(buttons, 16);
}

}  // namespace
