// Wires the two service buttons and shows them, with the more-apps button, while the main menu
// is up.
#include "services/MainMenuServiceButtons.h"

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ScreenButton.h"
#include "game/presentation/MenuScript.h"
#include "services/MenuServiceButtons.h"
#include "services/MoreApps.h"

namespace services {

namespace {
// Reference pixels between the panel and the column, and between buttons in it.
constexpr float kColumnGap = 36.0f;
}  // namespace

// Start records each button's content layout before anything moves it, and layOut later either
// restores those records or overrides them with the column. Update polls the menu state and the
// screen size each frame but acts only on a change. The buttons hang on two switches: show
// activates the shared node for the two service buttons and sets visibility on the more-apps
// control.
ENGINE_DEFINE_COMPONENT(MainMenuServiceButtons)

void MainMenuServiceButtons::describe(engine::TypeBuilder<MainMenuServiceButtons>& t) {
  t.field<&MainMenuServiceButtons::hMenuScript>("hMenuScript")
      .field<&MainMenuServiceButtons::buttons>("buttons")
      .field<&MainMenuServiceButtons::leaderboardButton>("leaderboardButton")
      .field<&MainMenuServiceButtons::achievementsButton>("achievementsButton");
}

void MainMenuServiceButtons::start() {
  if (!hMenuScript) {
    if (engine::SceneNode* menus = scene().findPath("MenuGroup"))
      hMenuScript = menus->getComponent<game::MenuScript>();
  }
  if (MoreApps::Instance && MoreApps::Instance->BtnMoreApps)
    moreApps_ = MoreApps::Instance->BtnMoreApps->getComponent<engine::ScreenButton>();
  // A null node, or one without a ScreenButton, is left unwired. The bool the menu call returns is
  // dropped.
  auto wire = [this](engine::SceneNode* n, bool (*call)(engine::Scene&)) {
    if (!n) return;
    if (auto* b = n->getComponent<engine::ScreenButton>())
      b->addClickHandler([this, call] { call(scene()); });
  };
  wire(leaderboardButton, &showLeaderboardsFromMenu);
  wire(achievementsButton, &showAchievementsFromMenu);
  engine::SceneNode* nodes[kPlaced] = {leaderboardButton, achievementsButton, nullptr};
  for (int i = 0; i < kPlaced; ++i) {
    engine::ScreenControl* c = i == 2     ? moreApps_
                               : nodes[i] ? nodes[i]->getComponent<engine::ScreenButton>()
                                          : nullptr;
    // A slot without a control stays null, and layOut skips it without leaving a gap in the
    // column.
    if (c) placed_[i] = {c, c->anchor(), c->pivot(), c->position()};
  }
  show(false);
}

void MainMenuServiceButtons::update() {
  const bool up = hMenuScript && hMenuScript->isMenuShown(game::MenuIDs::MainMenu);
  if (up != up_ || !known_) show(up);
  const engine::InputState& in = engine().input();
  // The remembered size starts at 0, so the first frame with the menu up lays the buttons out. A
  // resize while the menu is hidden is picked up when it shows again.
  if (up && (in.screenWidth() != laidOutW_ || in.screenHeight() != laidOutH_))
    layOut(in.screenWidth(), in.screenHeight());
}

void MainMenuServiceButtons::layOut(int width, int height) {
  laidOutW_ = width;
  laidOutH_ = height;
  const size_t mainMenu = static_cast<size_t>(game::MenuIDs::MainMenu);
  // The lookup is tried again at each layout until it finds the panel, then the pointer is kept.
  if (!panel_ && hMenuScript && mainMenu < hMenuScript->tMenuTransforms.size() &&
      hMenuScript->tMenuTransforms[mainMenu])
    panel_ = hMenuScript->tMenuTransforms[mainMenu]->find("Backdrop");
  engine::SceneNode* panel = hMenuScript && hMenuScript->HUDCamera ? panel_ : nullptr;
  // Without a panel or a HUD camera there is nothing to align to, so even a wide screen gets the
  // content's layout.
  const bool column = width > height && panel && width > 0 && height > 0;
  if (!column) {
    for (const Placement& p : placed_) {
      if (!p.control) continue;
      p.control->setAnchor(p.anchor);
      p.control->setPivot(p.pivot);
      p.control->setPosition(p.position);
    }
    return;
  }
  // The panel is a flat box seen from straight above: its x and z extents are its screen box.
  const engine::Vec3 centre = panel->position();
  const engine::Vec3 half = panel->localScale() * 0.5f;
  const engine::Vec3 topRight = hMenuScript->HUDCamera->worldToScreenPoint(
      {centre.x + half.x, centre.y, centre.z + half.z}, width, height);
  // The projected corner is in pixels and control positions are in reference units, hence the
  // division: at scale 2 a corner at x 1200 puts the column at 600 + 36 = 636.
  const float scale = engine::ScreenControl::layoutScale(width, height);
  float top = topRight.y / scale;
  for (const Placement& p : placed_) {
    if (!p.control) continue;
    p.control->setAnchor({0.0f, 0.0f});
    // With the pivot at the top left, the position is the button's upper left corner, so the first
    // button's top lines up with the panel's.
    p.control->setPivot({0.0f, 1.0f});
    p.control->setPosition({topRight.x / scale + kColumnGap, top});
    // Y grows upwards, so the next button goes lower: after one 100 high, top drops by 136.
    top -= p.control->size().y + kColumnGap;
  }
}

void MainMenuServiceButtons::show(bool up) {
  up_ = up;
  known_ = true;
  if (buttons) buttons->setActive(up);
  if (moreApps_) moreApps_->setVisible(up);
}

}  // namespace services
