// Menus are never switched off: only moved in and out of the HUD camera's view. Taps are read
// in the frame hook, not the physics step: a frame may run no step, and a press released in the
// same frame is never seen held.
#include "game/presentation/MenuScript.h"

#include <cmath>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "game/run/MenuEvents.h"
#include "services/MenuAdsStartup.h"

namespace game {

namespace {
constexpr float kReferenceAspect = 1.77f;
constexpr float kShiftFactor = 43.0f;
constexpr float kShownHeight = 0.0f;
constexpr float kHiddenHeight = 1000.0f;
constexpr float kGameOverDelay = 0.5f;
// Taps see every layer but the sensors' and pickups' layer 2.
constexpr uint32_t kTapLayers = ~(1u << 2);
constexpr float kUnlimited = 1.0e9f;

struct MenuLayout {
  const char* node;
  const char* buttons[2];
  int count;
};
constexpr MenuLayout kMenus[4] = {
    {"MainMenu", {"Buttons/Button_TapToPlay", "Buttons/Button_Instructions"}, 2},
    {"PauseMenu", {"Buttons/Button_Back", "Buttons/Button_Resume"}, 2},
    {"GameOver", {"Buttons/Button_Back", "Buttons/Button_Play"}, 2},
    {"Instructions", {"Buttons/Button_Back", nullptr}, 1},
};
constexpr int kMain = static_cast<int>(MenuIDs::MainMenu);
constexpr int kPause = static_cast<int>(MenuIDs::PauseMenu);
constexpr int kGameOver = static_cast<int>(MenuIDs::GameOverMenu);
constexpr int kInstructions = static_cast<int>(MenuIDs::InstructionsMenu);

void shiftAlongOwnX(engine::SceneNode* node, float distance) {
  node->setPosition(node->position() + node->rotation() * engine::Vec3::right() * distance);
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
      .field<&MenuScript::iPressedMenu>("iPressedMenu");
}

float MenuScript::getResolutionFactor() const {
  return fResolutionFactor;
}

void MenuScript::start() {
  HUDCamera = scene().findPath("HUDMainGroup/HUDCamera")->getComponent<engine::Camera>();
  hSoundManagerScript = scene().find("SoundManager")->getComponent<SoundManager>();
  hInGameScript = scene().find("Player")->getComponent<InGameScript>();

  const float width = static_cast<float>(engine().input().screenWidth());
  const float height = static_cast<float>(engine().input().screenHeight());
  aspectRatio = height / width - kReferenceAspect;
  fResolutionFactor = aspectRatio * kShiftFactor;

  tMenuGroup = scene().find("MenuGroup");
  tMenuTransforms.assign(4, nullptr);
  std::vector<engine::SceneNode*>* tables[4] = {&tMainMenuButtons, &tPauseButtons,
                                                &tGameOverButtons, &tInstructionsButtons};
  const int32_t counts[4] = {iMainMenuButtonsCount, iPauseButtonsCount, iGameOverButtonsCount,
                             iInstructionsButtonsCount};
  for (int m = 0; m < 4; ++m) {
    engine::SceneNode* menu = tMenuGroup->find(kMenus[m].node);
    tMenuTransforms[static_cast<size_t>(m)] = menu;
    tables[m]->assign(static_cast<size_t>(counts[m]), nullptr);
    for (int b = 0; b < counts[m] && b < kMenus[m].count; ++b)
      (*tables[m])[static_cast<size_t>(b)] = menu->find(kMenus[m].buttons[b]);
  }

  scene()
      .findPath("HUDMainGroup/HUDPauseCounter")
      ->getComponent<engine::TextLabel>()
      ->setVisible(false);

  shiftAlongOwnX(scene().findPath("HUDMainGroup/HUDGroup/HUDCurrencyGroup"), -fResolutionFactor);
  shiftAlongOwnX(scene().findPath("HUDMainGroup/HUDGroup/HUDScoreGroup"), -fResolutionFactor);
  shiftAlongOwnX(scene().findPath("HUDMainGroup/HUDGroup/HUDPause"), fResolutionFactor);

  ShowMenu(kMain);

  if (engine::SettingsStore::global().getInt("Replay", 0) == 1) {
    // A failed write throws here and ends start-up: the main menu stays, no run starts.
    engine::SettingsStore::global().setInt("Replay", 0);
    CloseMenu(kMain);
    hInGameScript->launchGame();
    setMenuScriptStatus(false);
  }
  // Advertising starts at every scene start; nothing here waits for it.
  services::initAdsFromMenus(scene());
}

void MenuScript::displayPauseMenu() {
  ShowMenu(kPause);
}

void MenuScript::displayGameOverMenu() {
  invoke("ShowGameover", kGameOverDelay, [this] { ShowGameover(); });
  engine::Log::write("GameOver");
}

void MenuScript::ShowGameover() {
  ShowMenu(kGameOver);
}

void MenuScript::update() {
  listenerClicks();
}

void MenuScript::fixedUpdate() {
  if (iResumeGameState == 1) {
    tmPauseCountdown =
        scene().findPath("HUDMainGroup/HUDPauseCounter")->getComponent<engine::TextLabel>();
    tmPauseCountdown->setVisible(true);
    iResumeGameStartTime = static_cast<int32_t>(engine().clock().time());
    iResumeGameState = 2;
  } else if (iResumeGameState == 2) {
    const float e = engine().clock().time() - static_cast<float>(iResumeGameStartTime);
    // Ties go to the even digit, as the countdown's rounding always has.
    const long digit = std::lrint(4.0f - e);
    tmPauseCountdown->setText(std::to_string(digit));
    if (e >= 3.0f) {
      tmPauseCountdown->setText("");
      hInGameScript->processClicksPauseMenu(PauseMenuEvents::Resume);
      iResumeGameState = 0;
      iResumeGameStartTime = 0;
    }
  }
}

engine::SceneNode* MenuScript::nodeAt(engine::Vec2 pixel) {
  const engine::Ray ray = HUDCamera->screenPointToRay(pixel);
  if (!engine().physics() ||
      !engine().physics()->rayCast(ray.origin, ray.direction, kUnlimited, hit, kTapLayers))
    return nullptr;
  return hit.node;
}

void MenuScript::listenerClicks() {
  const engine::InputState& in = engine().input();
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
    case kMain:
      handlerMainMenu(node);
      break;
    case kPause:
      handlerPauseMenu(node);
      break;
    case kGameOver:
      handlerGameOverMenu(node);
      break;
    case kInstructions:
      handlerInstructionsMenu(node);
      break;
    default:
      break;
  }
}

void MenuScript::handlerMainMenu(engine::SceneNode* node) {
  if (node == tMainMenuButtons[0]) {
    CloseMenu(kMain);
    hInGameScript->launchGame();
    setMenuScriptStatus(false);
  } else if (node == tMainMenuButtons[1]) {
    CloseMenu(kMain);
    ShowMenu(kInstructions);
  }
}

void MenuScript::handlerPauseMenu(engine::SceneNode* node) {
  if (node == tPauseButtons[0]) {
    hInGameScript->processClicksPauseMenu(PauseMenuEvents::MainMenu);
    CloseMenu(kPause);
    ShowMenu(kMain);
  } else if (node == tPauseButtons[1]) {
    CloseMenu(kPause);
    iResumeGameState = 1;
  }
}

void MenuScript::handlerGameOverMenu(engine::SceneNode* node) {
  if (node == tGameOverButtons[0]) {
    hInGameScript->procesClicksDeathMenu(GameOverMenuEvents::Back);
    CloseMenu(kGameOver);
    ShowMenu(kMain);
    CurrentMenu = kMain;
  } else if (node == tGameOverButtons[1]) {
    hInGameScript->procesClicksDeathMenu(GameOverMenuEvents::Play);
    CloseMenu(CurrentMenu);
    engine::SettingsStore::global().setInt("Replay", 1);
  }
}

void MenuScript::handlerInstructionsMenu(engine::SceneNode* node) {
  if (node == tInstructionsButtons[0]) {
    CloseMenu(kInstructions);
    ShowMenu(kMain);
    CurrentMenu = kMain;
  }
}

void MenuScript::moveToHeight(engine::SceneNode* node, float y) {
  engine::Vec3 p = node->position();
  node->setPosition({p.x, y, p.z});
}

void MenuScript::ShowMenu(int index) {
  if (index >= 0 && index <= 3)
    moveToHeight(tMenuTransforms[static_cast<size_t>(index)], kShownHeight);
  CurrentMenu = index;
  hideHUDElements();
  hSoundManagerScript->playSound(MenuSounds::ButtonTap);
}

void MenuScript::CloseMenu(int index) {
  if (index >= 0 && index <= 3)
    moveToHeight(tMenuTransforms[static_cast<size_t>(index)], kHiddenHeight);
  CurrentMenu = -1;
}

void MenuScript::hideHUDElements() {
  moveToHeight(scene().findPath("HUDMainGroup/HUDGroup"), kHiddenHeight);
}

void MenuScript::showHUDElements() {
  moveToHeight(scene().findPath("HUDMainGroup/HUDGroup"), kShownHeight);
}

void MenuScript::setMenuScriptStatus(bool flag) {
  if (enabled() != flag) setEnabled(flag);
}

}  // namespace game
