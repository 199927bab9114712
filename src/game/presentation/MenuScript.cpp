// Menus are never switched off: only moved in and out of the HUD camera's view. Taps are read
// in the frame hook, not the physics step: a frame may run no step, and a press released in the
// same frame is never seen held.
#include "game/presentation/MenuScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Wiring.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuServices.h"
#include "game/presentation/ScoreBoard.h"
#include "game/presentation/SettingsMenu.h"
#include "game/presentation/SoundManager.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"
#include "game/run/MenuEvents.h"

namespace game {

namespace {
constexpr float kReferenceAspect = 1.77f;
constexpr float kShiftFactor = 43.0f;
constexpr float kShownHeight = 0.0f;
constexpr float kHiddenHeight = 1000.0f;
constexpr float kGameOverDelay = 0.5f;
constexpr float kUnlimited = 1.0e9f;

struct MenuLayout {
  const char* node;
  const char* buttons[2];
  int count;
};
constexpr int kMenuCount = 5;
constexpr MenuLayout kMenus[kMenuCount] = {
    {"MainMenu", {"Buttons/Button_TapToPlay", "Buttons/Button_Instructions"}, 2},
    {"PauseMenu", {"Buttons/Button_Back", "Buttons/Button_Resume"}, 2},
    {"GameOver", {"Buttons/Button_Back", "Buttons/Button_Play"}, 2},
    {"Instructions", {"Buttons/Button_Back", nullptr}, 1},
    {"Settings", {nullptr, nullptr}, 0},
};
constexpr const char* kSettingsButtons[] = {"Buttons/Button_Effects", "Buttons/Button_Music",
                                            "Buttons/Button_Volume",  "Buttons/Button_FrameRate",
                                            "Buttons/Button_Shake",   "Buttons/Button_Back"};
enum SettingsButton { kEffects, kMusic, kVolume, kFrameRate, kShake, kSettingsBack };
// On a landscape screen the HUD camera keeps the phone's height in view, which leaves the
// how-to-play panel's many lines small: there the panel is drawn up to this much larger, as far
// as it fits in this share of the view's height.
constexpr float kLandscapeInstructionsGrowth = 1.45f;
constexpr float kLandscapeInstructionsFill = 0.94f;
// Where the focus frame sits below a focused button, world units.
constexpr float kFocusDepth = -1.2f;
// How much wider and deeper than the button the focus frame is, world units.
constexpr float kFocusMargin = 3.6f;
// Indices into the per-menu tables.
constexpr int kMain = static_cast<int>(MenuIDs::MainMenu);
constexpr int kPause = static_cast<int>(MenuIDs::PauseMenu);
constexpr int kGameOver = static_cast<int>(MenuIDs::GameOverMenu);
constexpr int kInstructions = static_cast<int>(MenuIDs::InstructionsMenu);
constexpr int kSettings = static_cast<int>(MenuIDs::SettingsMenu);

// The menu's index into the per-menu tables; -1 for NoMenu or a value content made up.
int tableIndex(MenuIDs id) {
  const int i = static_cast<int>(id);
  return i >= 0 && i < kMenuCount ? i : -1;
}

bool desktop() {
  const engine::RuntimePlatform p = engine::Application::platform();
  return p == engine::RuntimePlatform::LinuxPlayer || p == engine::RuntimePlatform::WindowsPlayer ||
         p == engine::RuntimePlatform::OSXPlayer;
}

void shiftAlongOwnX(engine::SceneNode* node, float distance) {
  node->setPosition(node->position() + node->rotation() * engine::Vec3::right() * distance);
}

void moveUp(engine::SceneNode* node, float distance) {
  node->setLocalPosition(node->localPosition() + engine::Vec3{0, 0, distance});
}

// The panel's bottom edge comes up by `distance` world units while its top edge and its round
// corners stay where they are: its scale (which tests and the service buttons read as its
// extent) shrinks and each rim point below the middle moves up by the same amount.
void raisePanelBottom(engine::SceneNode* panel, float distance) {
  const engine::Vec3 scale = panel->localScale();
  const float depth = scale.z - distance;
  if (distance <= 0.0f || depth <= 0.0f) return;
  if (auto* mesh = panel->getComponent<engine::MeshRenderer>();
      mesh && mesh->shape == engine::MeshShape::Triangles) {
    std::vector<engine::Vec3> points = mesh->vertices;
    for (engine::Vec3& v : points) {
      float z = v.z * scale.z;  // world units from the old middle
      if (z < 0.0f) z = std::min(z + distance, 0.0f);
      v.z = (z - distance * 0.5f) / depth;
    }
    mesh->setMesh(std::move(points), mesh->indices);
  }
  panel->setLocalScale({scale.x, scale.y, depth});
  moveUp(panel, distance * 0.5f);
}

// Takes a hidden button's row out of a menu laid out top to bottom (screen up is +z): the
// buttons and texts below it come up by one row and the panel's bottom edge with them, so the
// panel keeps no empty band. The buttons above it keep their places.
void closeRowOf(engine::SceneNode* menu, engine::SceneNode* hidden) {
  engine::SceneNode* buttons = hidden->parent();
  const float row = hidden->localPosition().z;
  float above = 0.0f;
  bool found = false;
  for (size_t i = 0; i < buttons->childCount(); ++i) {
    const engine::SceneNode* b = buttons->childAt(i);
    const float z = b->localPosition().z;
    if (b != hidden && b->activeSelf() && z > row && (!found || z < above)) {
      above = z;
      found = true;
    }
  }
  if (!found) return;
  const float step = above - row;
  for (size_t i = 0; i < buttons->childCount(); ++i)
    if (engine::SceneNode* b = buttons->childAt(i); b->localPosition().z < row) moveUp(b, step);
  for (size_t i = 0; i < menu->childCount(); ++i) {
    engine::SceneNode* part = menu->childAt(i);
    if (part == buttons) continue;
    if (part->name() == "Backdrop")
      raisePanelBottom(part, step);
    else if (part->localPosition().z < row)
      moveUp(part, step);
  }
}
// How much larger than laid out the menu is drawn: its node's own scale across the screen.
float drawnScale(const engine::SceneNode* node) {
  return (node->transformPoint(engine::Vec3::right()) - node->position()).magnitude();
}
}  // namespace

ENGINE_DEFINE_COMPONENT(MenuScript)

void MenuScript::describe(engine::TypeBuilder<MenuScript>& t) {
  t.field<&MenuScript::CurrentMenu>("CurrentMenu")
      .field<&MenuScript::aspectRatio>("aspectRatio")
      .field<&MenuScript::fResolutionFactor>("fResolutionFactor")
      .field<&MenuScript::iMainMenuButtonsCount>("iMainMenuButtonsCount")
      .field<&MenuScript::iPauseButtonsCount>("iPauseButtonsCount")
      .field<&MenuScript::iGameOverButtonsCount>("iGameOverButtonsCount")
      .field<&MenuScript::iInstructionsButtonsCount>("iInstructionsButtonsCount")
      .field<&MenuScript::iResumeGameState>("iResumeGameState")
      .field<&MenuScript::iResumeGameStartTime>("iResumeGameStartTime")
      .field<&MenuScript::iPressedMenu>("iPressedMenu")
      .field<&MenuScript::iSettingsReturnMenu>("iSettingsReturnMenu")
      .field<&MenuScript::iFocusedButton>("iFocusedButton");
}

float MenuScript::getResolutionFactor() const {
  return fResolutionFactor;
}

float MenuScript::hudTopShift(float width, float height) const {
  // A HUD camera that keeps a whole area in view shows more width, not less height, on a screen
  // wider than the reference phone: its top edge stays put there, and the groups laid out along
  // it must not move down into the road. On narrower screens this equals fResolutionFactor.
  if (HUDCamera && HUDCamera->orthographic() && HUDCamera->orthographicHalfWidth() > 0.0f &&
      width > 0.0f && height > 0.0f)
    return HUDCamera->orthographicHalfHeight(width / height) -
           HUDCamera->orthographicHalfWidth() * kReferenceAspect;
  return fResolutionFactor;
}

void MenuScript::start() {
  engine::Wiring need(*this, "the menus do not work");
  HUDCamera =
      need.on<engine::Camera>(need.findPath("HUDMainGroup/HUDCamera"), "HUDMainGroup/HUDCamera");
  hSoundManagerScript = need.on<SoundManager>("SoundManager");
  hInGameScript = need.on<InGameScript>("Player");

  const float width = static_cast<float>(engine().input().screenWidth());
  const float height = static_cast<float>(engine().input().screenHeight());
  aspectRatio = height / width - kReferenceAspect;
  fResolutionFactor = aspectRatio * kShiftFactor;

  tMenuGroup = need.find("MenuGroup");
  tMenuTransforms.assign(kMenuCount, nullptr);
  std::vector<engine::SceneNode*>* tables[4] = {&tMainMenuButtons, &tPauseButtons,
                                                &tGameOverButtons, &tInstructionsButtons};
  const int32_t counts[4] = {iMainMenuButtonsCount, iPauseButtonsCount, iGameOverButtonsCount,
                             iInstructionsButtonsCount};
  for (int m = 0; m < 4; ++m) {
    engine::SceneNode* menu = need.below(tMenuGroup, kMenus[m].node);
    tMenuTransforms[static_cast<size_t>(m)] = menu;
    tables[m]->assign(static_cast<size_t>(counts[m]), nullptr);
    for (int b = 0; b < counts[m] && b < kMenus[m].count; ++b)
      (*tables[m])[static_cast<size_t>(b)] = need.below(menu, kMenus[m].buttons[b]);
  }
  wired_ = need.complete();
  if (ControllerScript* runner =
          hInGameScript ? hInGameScript->node().getComponent<ControllerScript>() : nullptr)
    runnerEvents_ = runner->events().subscribe([this](RunnerEvent e) { hearRunner(e); });
  if (wired_) {
    // The settings menu and the buttons that lead there or quit are optional content.
    engine::SceneNode* settings = tMenuGroup->find(kMenus[kSettings].node);
    tMenuTransforms[kSettings] = settings;
    tSettingsButtons.assign(std::size(kSettingsButtons), nullptr);
    if (settings)
      for (size_t b = 0; b < tSettingsButtons.size(); ++b)
        tSettingsButtons[b] = settings->find(kSettingsButtons[b]);
    tMainMenuSettingsButton = tMenuTransforms[kMain]->find("Buttons/Button_Settings");
    tMainMenuQuitButton = tMenuTransforms[kMain]->find("Buttons/Button_Quit");
    // A phone or a browser tab is left, not quit.
    if (tMainMenuQuitButton && !desktop()) {
      tMainMenuQuitButton->setActive(false);
      if (tMainMenuQuitButton->parent()->parent() == tMenuTransforms[kMain])
        closeRowOf(tMenuTransforms[kMain], tMainMenuQuitButton);
      tMainMenuQuitButton = nullptr;
    }
    if (width > height) growForLandscape(tMenuTransforms[kInstructions], width / height);
    tPauseSettingsButton = tMenuTransforms[kPause]->find("Buttons/Button_Settings");
    tFocusFrame = tMenuGroup->find("Focus");
    hScoreBoard = getComponent<ScoreBoard>();
    hSettingsMenu = getComponent<SettingsMenu>();
    auto order = [](std::initializer_list<engine::SceneNode*> nodes) {
      std::vector<engine::SceneNode*> v;
      for (engine::SceneNode* n : nodes)
        if (n) v.push_back(n);
      return v;
    };
    focusOrder_[kMain] = order(
        {tMainMenuButtons[0], tMainMenuButtons[1], tMainMenuSettingsButton, tMainMenuQuitButton});
    focusOrder_[kPause] = order({tPauseButtons[1], tPauseSettingsButton, tPauseButtons[0]});
    focusOrder_[kGameOver] = order({tGameOverButtons[1], tGameOverButtons[0]});
    focusOrder_[kInstructions] = order({tInstructionsButtons[0]});
    focusOrder_[kSettings] = order({tSettingsButtons[0], tSettingsButtons[1], tSettingsButtons[2],
                                    tSettingsButtons[3], tSettingsButtons[4], tSettingsButtons[5]});
    iFocusedButton = -1;
    keyboardFocus_ = false;
  }

  // The HUD's parts are only shown and hidden: without one the menus still work.
  engine::Wiring show(*this, "it is not shown");
  tHUDGroup_ = show.findPath("HUDMainGroup/HUDGroup");
  tmPauseCountdown = show.on<engine::TextLabel>(show.findPath("HUDMainGroup/HUDPauseCounter"),
                                                "HUDMainGroup/HUDPauseCounter");
  if (tmPauseCountdown) tmPauseCountdown->setVisible(false);
  for (const char* group :
       {"HUDMainGroup/HUDGroup/HUDCurrencyGroup", "HUDMainGroup/HUDGroup/HUDScoreGroup"})
    if (engine::SceneNode* n = show.findPath(group)) shiftAlongOwnX(n, -hudTopShift(width, height));
  if (engine::SceneNode* n = show.findPath("HUDMainGroup/HUDGroup/HUDPause"))
    shiftAlongOwnX(n, hudTopShift(width, height));
  if (!wired_) return;

  ShowMenu(MenuIDs::MainMenu);

  if (engine::SettingsStore::global().getInt("Replay", 0) == 1) {
    // A failed write throws here and ends start-up: the main menu stays, no run starts.
    engine::SettingsStore::global().setInt("Replay", 0);
    CloseMenu(MenuIDs::MainMenu);
    hInGameScript->launchGame();
    setMenuScriptStatus(false);
  }
  // Advertising starts at every scene start; nothing here waits for it.
  if (MenuServices::installed().menusStarted) MenuServices::installed().menusStarted(scene());
}

void MenuScript::growForLandscape(engine::SceneNode* menu, float aspect) {
  const engine::SceneNode* panel = menu->child("Backdrop");
  if (!panel || !HUDCamera || !HUDCamera->orthographic()) return;
  // The panel's farthest edges from the menu's middle, which the growth pushes outwards.
  const engine::Vec3 at = panel->localPosition(), half = panel->localScale() * 0.5f;
  const float across = std::abs(at.x) + half.x, upDown = std::abs(at.z) + half.z;
  const float halfHeight = HUDCamera->orthographicHalfHeight(aspect);
  if (across <= 0.0f || upDown <= 0.0f || halfHeight <= 0.0f) return;
  const float fits =
      kLandscapeInstructionsFill * std::min(halfHeight / upDown, halfHeight * aspect / across);
  const float growth = std::min(kLandscapeInstructionsGrowth, fits);
  if (growth > 1.0f) menu->setLocalScale(menu->localScale() * growth);
}

void MenuScript::displayPauseMenu() {
  if (!wired_) return;
  ShowMenu(MenuIDs::PauseMenu);
}

void MenuScript::displayGameOverMenu() {
  if (!wired_) return;
  if (hScoreBoard) {
    const auto* powerups = hInGameScript->getComponent<PowerupsMainController>();
    hScoreBoard->recordRun(hInGameScript->getLevelScore(),
                           powerups ? powerups->getCurrencyUnits() : 0);
  }
  invoke("ShowGameover", kGameOverDelay, [this] { ShowGameover(); });
  engine::Log::write("GameOver");
}

void MenuScript::ShowGameover() {
  ShowMenu(MenuIDs::GameOverMenu);
}

void MenuScript::update() {
  if (!wired_) return;
  listenerClicks();
  listenerKeys();
}

void MenuScript::fixedUpdate() {
  if (!wired_) return;
  if (iResumeGameState == 1) {
    if (tmPauseCountdown) tmPauseCountdown->setVisible(true);
    iResumeGameStartTime = static_cast<int32_t>(engine().clock().time());
    iResumeGameState = 2;
  } else if (iResumeGameState == 2) {
    const float e = engine().clock().time() - static_cast<float>(iResumeGameStartTime);
    // Ties go to the even digit, as the countdown's rounding always has.
    const long digit = std::lrint(4.0f - e);
    if (tmPauseCountdown) tmPauseCountdown->setText(std::to_string(digit));
    if (e >= 3.0f) {
      if (tmPauseCountdown) tmPauseCountdown->setText("");
      hInGameScript->processClicksPauseMenu(PauseMenuEvents::Resume);
      iResumeGameState = 0;
      iResumeGameStartTime = 0;
    }
  }
}

engine::SceneNode* MenuScript::nodeAt(engine::Vec2 pixel) {
  const engine::Ray ray = HUDCamera->screenPointToRay(pixel);
  if (!engine().physics() ||
      !engine().physics()->rayCast(ray.origin, ray.direction, kUnlimited, hit, layers::kTapMask))
    return nullptr;
  return hit.node;
}

void MenuScript::listenerClicks() {
  const engine::InputState& in = engine().input();
  if (in.pointerPressed() && iFocusedButton >= 0 && !in.pointerOverScreenControl()) {
    // The pointer is back in use: the focus frame goes until a key is pressed again.
    iFocusedButton = -1;
    keyboardFocus_ = false;
    placeFocusFrame();
  }
  if (in.pointerPressed()) {
    // A press on a screen control, or anywhere while a popup or service screen is up, is not
    // the menus': it is dropped here, not kept for when the overlay has gone.
    tPressedNode = in.pointerOverScreenControl() ? nullptr : nodeAt(in.pointerPressPosition());
    iPressedMenu = CurrentMenu;
  }
  if (!in.pointerReleased()) return;
  engine::SceneNode* pressed = tPressedNode;
  tPressedNode = nullptr;
  // A press that began elsewhere (on empty space, in the run, on another menu) fires nothing
  // where it ends; one dragged off its button is cancelled.
  if (!pressed || iPressedMenu != CurrentMenu || nodeAt(in.pointerPosition()) != pressed) return;
  dispatch(pressed);
}

void MenuScript::dispatch(engine::SceneNode* node) {
  switch (CurrentMenu) {
    case MenuIDs::MainMenu:
      handlerMainMenu(node);
      break;
    case MenuIDs::PauseMenu:
      handlerPauseMenu(node);
      break;
    case MenuIDs::GameOverMenu:
      handlerGameOverMenu(node);
      break;
    case MenuIDs::InstructionsMenu:
      handlerInstructionsMenu(node);
      break;
    case MenuIDs::SettingsMenu:
      handlerSettingsMenu(node);
      break;
    default:
      break;
  }
}

void MenuScript::handlerMainMenu(engine::SceneNode* node) {
  if (node == tMainMenuButtons[0]) {
    CloseMenu(MenuIDs::MainMenu);
    hInGameScript->launchGame();
    setMenuScriptStatus(false);
  } else if (node == tMainMenuButtons[1]) {
    CloseMenu(MenuIDs::MainMenu);
    ShowMenu(MenuIDs::InstructionsMenu);
  } else if (node && node == tMainMenuSettingsButton) {
    openSettings(MenuIDs::MainMenu);
  } else if (node && node == tMainMenuQuitButton) {
    askToQuit();
  }
}

void MenuScript::handlerPauseMenu(engine::SceneNode* node) {
  if (node == tPauseButtons[0]) {
    hInGameScript->processClicksPauseMenu(PauseMenuEvents::MainMenu);
    CloseMenu(MenuIDs::PauseMenu);
    ShowMenu(MenuIDs::MainMenu);
  } else if (node == tPauseButtons[1]) {
    CloseMenu(MenuIDs::PauseMenu);
    iResumeGameState = 1;
  } else if (node && node == tPauseSettingsButton) {
    openSettings(MenuIDs::PauseMenu);
  }
}

void MenuScript::handlerGameOverMenu(engine::SceneNode* node) {
  if (node == tGameOverButtons[0]) {
    hInGameScript->procesClicksDeathMenu(GameOverMenuEvents::Back);
    CloseMenu(MenuIDs::GameOverMenu);
    ShowMenu(MenuIDs::MainMenu);
    CurrentMenu = MenuIDs::MainMenu;
  } else if (node == tGameOverButtons[1]) {
    hInGameScript->procesClicksDeathMenu(GameOverMenuEvents::Play);
    CloseMenu(CurrentMenu);
    engine::SettingsStore::global().setInt("Replay", 1);
  }
}

void MenuScript::handlerInstructionsMenu(engine::SceneNode* node) {
  if (node == tInstructionsButtons[0]) {
    CloseMenu(MenuIDs::InstructionsMenu);
    ShowMenu(MenuIDs::MainMenu);
    CurrentMenu = MenuIDs::MainMenu;
  }
}

void MenuScript::openSettings(MenuIDs fromMenu) {
  if (!tMenuTransforms[kSettings]) return;
  iSettingsReturnMenu = fromMenu;
  CloseMenu(fromMenu);
  ShowMenu(MenuIDs::SettingsMenu);
}

void MenuScript::handlerSettingsMenu(engine::SceneNode* node) {
  if (!node) return;
  size_t b = 0;
  while (b < tSettingsButtons.size() && tSettingsButtons[b] != node) ++b;
  if (b == tSettingsButtons.size()) return;
  if (b == kSettingsBack) {
    CloseMenu(MenuIDs::SettingsMenu);
    ShowMenu(iSettingsReturnMenu);
    return;
  }
  if (!hSettingsMenu) return;
  switch (b) {
    case kEffects:
      hSettingsMenu->toggleSoundEffects();
      break;
    case kMusic:
      hSettingsMenu->toggleMusic();
      break;
    case kVolume:
      hSettingsMenu->cycleVolume();
      break;
    case kFrameRate:
      hSettingsMenu->toggleFrameRate();
      break;
    case kShake:
      hSettingsMenu->toggleReducedShake();
      break;
    default:
      break;
  }
  // The tap sound, which the effects switch has just allowed or silenced.
  hSoundManagerScript->playSound(MenuSounds::ButtonTap);
}

void MenuScript::askToQuit() {
  const MenuServices& services = MenuServices::installed();
  if (services.askToQuit && services.askToQuit(scene(), "Do you want to quit?")) return;
  engine::Log::print("Nox_Popup unavailable: quitting without asking");
  engine::Application::quit();
}

void MenuScript::listenerKeys() {
  const engine::InputState& in = engine().input();
  // A popup or service screen takes the keys while it is up.
  if (in.modalScreenShown() || tableIndex(CurrentMenu) < 0) return;
  using engine::Key;
  const bool up = in.keyPressed(Key::Up) || in.keyPressed(Key::W);
  const bool down = in.keyPressed(Key::Down) || in.keyPressed(Key::S);
  const bool left = in.keyPressed(Key::Left) || in.keyPressed(Key::A);
  const bool right = in.keyPressed(Key::Right) || in.keyPressed(Key::D);
  const bool press = in.keyPressed(Key::Enter) || in.keyPressed(Key::Space) ||
                     in.keyPressed(Key::PadA) || in.keyPressed(Key::PadStart);
  const bool back = in.keyPressed(Key::Escape) || in.keyPressed(Key::PadB);
  if (back) {
    goBack();
    return;
  }
  const std::vector<engine::SceneNode*>& order = focusOrder_[tableIndex(CurrentMenu)];
  if (order.empty()) return;
  if (up || down) {
    keyboardFocus_ = true;
    moveFocus(iFocusedButton < 0 ? 0 : (down ? 1 : -1));
    return;
  }
  engine::SceneNode* focused =
      iFocusedButton >= 0 && iFocusedButton < static_cast<int32_t>(order.size())
          ? order[static_cast<size_t>(iFocusedButton)]
          : nullptr;
  // Left and right set the volume while its button has focus.
  if ((left || right) && focused && hSettingsMenu && CurrentMenu == MenuIDs::SettingsMenu &&
      focused == tSettingsButtons[kVolume]) {
    hSettingsMenu->changeVolume(right ? 1 : -1);
    return;
  }
  if (press) {
    keyboardFocus_ = true;
    if (!focused) {
      moveFocus(0);
      return;
    }
    dispatch(focused);
  }
}

void MenuScript::goBack() {
  switch (CurrentMenu) {
    case MenuIDs::MainMenu:
      if (desktop()) askToQuit();
      break;
    case MenuIDs::PauseMenu:
      handlerPauseMenu(tPauseButtons[1]);
      break;
    case MenuIDs::GameOverMenu:
      handlerGameOverMenu(tGameOverButtons[0]);
      break;
    case MenuIDs::InstructionsMenu:
      handlerInstructionsMenu(tInstructionsButtons[0]);
      break;
    case MenuIDs::SettingsMenu:
      handlerSettingsMenu(tSettingsButtons[kSettingsBack]);
      break;
    default:
      break;
  }
}

void MenuScript::moveFocus(int step) {
  const std::vector<engine::SceneNode*>& order = focusOrder_[tableIndex(CurrentMenu)];
  const int n = static_cast<int>(order.size());
  if (n == 0) return;
  iFocusedButton = iFocusedButton < 0 ? 0 : ((iFocusedButton + step) % n + n) % n;
  placeFocusFrame();
}

void MenuScript::placeFocusFrame() {
  if (!tFocusFrame) return;
  const int menu = tableIndex(CurrentMenu);
  const bool shown = menu >= 0 && iFocusedButton >= 0 &&
                     iFocusedButton < static_cast<int32_t>(focusOrder_[menu].size());
  if (!shown) {
    moveToHeight(tFocusFrame, kHiddenHeight);
    return;
  }
  engine::SceneNode* button = focusOrder_[menu][static_cast<size_t>(iFocusedButton)];
  const engine::Vec3 at = button->position();
  tFocusFrame->setPosition({at.x, at.y + kFocusDepth, at.z});
  // A frame that shows around the button's edge, whatever the button's size and however much
  // larger its menu is drawn.
  if (const auto* box = button->getComponent<engine::BoxCollider>()) {
    const engine::Vec3 s = tFocusFrame->localScale();
    const float drawn = drawnScale(button);
    tFocusFrame->setLocalScale(
        {box->size.x * drawn + kFocusMargin, s.y, box->size.z * drawn + kFocusMargin});
  }
}

void MenuScript::moveToHeight(engine::SceneNode* node, float y) {
  engine::Vec3 p = node->position();
  node->setPosition({p.x, y, p.z});
}

void MenuScript::ShowMenu(MenuIDs index) {
  if (!wired_) return;
  const int menu = tableIndex(index);
  if (menu >= 0 && tMenuTransforms[static_cast<size_t>(menu)])
    moveToHeight(tMenuTransforms[static_cast<size_t>(menu)], kShownHeight);
  CurrentMenu = index;
  // A keyboard player finds the new menu's first button framed.
  iFocusedButton = keyboardFocus_ && menu >= 0 && !focusOrder_[menu].empty() ? 0 : -1;
  placeFocusFrame();
  hideHUDElements();
  hSoundManagerScript->playSound(MenuSounds::ButtonTap);
}

void MenuScript::CloseMenu(MenuIDs index) {
  const int menu = tableIndex(index);
  if (menu >= 0 && tMenuTransforms[static_cast<size_t>(menu)])
    moveToHeight(tMenuTransforms[static_cast<size_t>(menu)], kHiddenHeight);
  CurrentMenu = MenuIDs::NoMenu;
  iFocusedButton = -1;
  placeFocusFrame();
}

void MenuScript::hearRunner(RunnerEvent event) {
  if (event == RunnerEvent::DeathBegan || event == RunnerEvent::PitSinking) hideHUDElements();
}

void MenuScript::hideHUDElements() {
  if (tHUDGroup_) moveToHeight(tHUDGroup_, kHiddenHeight);
}

void MenuScript::showHUDElements() {
  if (tHUDGroup_) moveToHeight(tHUDGroup_, kShownHeight);
}

void MenuScript::setMenuScriptStatus(bool flag) {
  if (enabled() != flag) setEnabled(flag);
}

}  // namespace game
