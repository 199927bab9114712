// The menus on "MenuGroup": main, pause, game over, instructions and settings, groups of 3D nodes
// drawn by the HUD camera and shown by moving them to height 0 (hidden at 1000). Presses and
// releases become rays through the HUD camera every frame: a button fires when a press that began
// on it is let go over it, a press and its release in one frame being a tap; arrows (or a
// controller's d-pad) move a visible focus over the buttons, Enter or Space presses the focused one
// and Escape goes back. It runs the resume countdown, shows and hides the HUD group, shifts the HUD
// for the screen's aspect ratio, carries "Replay" across the reload that starts a new run, hands
// each finished run to the ScoreBoard and the settings buttons to the SettingsMenu, and asks before
// quitting from the desktop main menu. Where Quit is not offered the main menu closes up its row;
// on a landscape screen the how-to-play menu is drawn larger so that its lines stay legible.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/RayHit.h"
#include "engine/scene/Component.h"
#include "game/player/RunnerEvents.h"
#include "game/run/MenuEvents.h"

namespace engine {
class Camera;
class TextLabel;
}  // namespace engine

namespace game {

class InGameScript;
class ScoreBoard;
class SettingsMenu;
class SoundManager;

class MenuScript : public engine::Component {
  ENGINE_COMPONENT(MenuScript)

 public:
  engine::SceneNode* tMenuGroup = nullptr;
  // The menu on screen; NoMenu when none is.
  MenuIDs CurrentMenu = MenuIDs::NoMenu;
  float aspectRatio = 0.0f;        // screen height / width - 1.77
  float fResolutionFactor = 0.0f;  // aspectRatio * 43: how far the HUD groups shift
  engine::Camera* HUDCamera = nullptr;
  SoundManager* hSoundManagerScript = nullptr;
  InGameScript* hInGameScript = nullptr;
  std::vector<engine::SceneNode*> tMenuTransforms;
  std::vector<engine::SceneNode*> tMainMenuButtons;
  int32_t iMainMenuButtonsCount = 2;
  std::vector<engine::SceneNode*> tPauseButtons;
  int32_t iPauseButtonsCount = 2;
  std::vector<engine::SceneNode*> tGameOverButtons;
  int32_t iGameOverButtonsCount = 2;
  std::vector<engine::SceneNode*> tInstructionsButtons;
  int32_t iInstructionsButtonsCount = 1;
  // Resume countdown: 0 idle, 1 requested, 2 counting.
  int32_t iResumeGameState = 0;
  // Game clock at the countdown's start, in whole seconds (truncated).
  int32_t iResumeGameStartTime = 0;
  engine::TextLabel* tmPauseCountdown = nullptr;
  engine::RayHit hit;
  // The node under the press that is still down (or was let go this frame), and the menu on
  // screen when it began; null when the press began on nothing the menus take.
  engine::SceneNode* tPressedNode = nullptr;
  MenuIDs iPressedMenu = MenuIDs::NoMenu;
  // The main menu's "Buttons/Button_Settings" and "Buttons/Button_Quit" (desktop only), the
  // pause menu's "Buttons/Button_Settings"; null when the scene has none.
  engine::SceneNode* tMainMenuSettingsButton = nullptr;
  engine::SceneNode* tMainMenuQuitButton = nullptr;
  engine::SceneNode* tPauseSettingsButton = nullptr;
  // The settings menu's buttons: effects, music, volume, frame rate, shake, back.
  std::vector<engine::SceneNode*> tSettingsButtons;
  // The menu the settings menu goes back to (main or pause).
  MenuIDs iSettingsReturnMenu = MenuIDs::MainMenu;
  // Index into the focus order of the menu on screen; -1 while nothing has focus (the
  // pointer was used last). "Focus" below "MenuGroup" frames the focused button.
  int32_t iFocusedButton = -1;
  engine::SceneNode* tFocusFrame = nullptr;
  ScoreBoard* hScoreBoard = nullptr;
  SettingsMenu* hSettingsMenu = nullptr;

  static void describe(engine::TypeBuilder<MenuScript>& t);

  virtual float getResolutionFactor() const;
  void start() override;
  virtual void displayPauseMenu();
  virtual void displayGameOverMenu();
  void fixedUpdate() override;
  // Presses and releases on the menus' buttons.
  void update() override;
  // Shows that menu; NoMenu or a value outside the menus shows nothing and leaves none current.
  virtual void ShowMenu(MenuIDs index);
  // Whether CurrentMenu is that menu.
  bool isMenuShown(MenuIDs id) const { return CurrentMenu == id; }
  virtual void hideHUDElements();
  virtual void showHUDElements();
  // True switches tap handling and the resume countdown on, false off.
  virtual void setMenuScriptStatus(bool flag);

 private:
  // The HUD leaves when the death scene begins and while the runner sinks into a pit.
  void hearRunner(RunnerEvent event);
  void CloseMenu(MenuIDs index);
  void ShowGameover();
  void listenerClicks();
  // The node the HUD camera's ray through that pixel meets first, or null.
  engine::SceneNode* nodeAt(engine::Vec2 pixel);
  void dispatch(engine::SceneNode* node);
  void listenerKeys();
  // Escape: the step back from the menu on screen.
  void goBack();
  void moveFocus(int step);
  void placeFocusFrame();
  void askToQuit();
  void openSettings(MenuIDs fromMenu);
  void handlerSettingsMenu(engine::SceneNode* node);
  void handlerMainMenu(engine::SceneNode* node);
  void handlerPauseMenu(engine::SceneNode* node);
  void handlerGameOverMenu(engine::SceneNode* node);
  void handlerInstructionsMenu(engine::SceneNode* node);
  void moveToHeight(engine::SceneNode* node, float y);
  // Draws the menu larger, about its middle, on a landscape screen of that width / height.
  void growForLandscape(engine::SceneNode* menu, float aspect);
  // How far the HUD's top-edge groups move along their own x for this screen (HUD units).
  float hudTopShift(float width, float height) const;

  // The HUD's group moved out of view by the menus; null when the scene has none.
  engine::SceneNode* tHUDGroup_ = nullptr;
  // The camera, sound, the run controller and every menu and button were found in start.
  bool wired_ = false;
  // The runner's events while "Player" has a runner.
  RunnerEvents::Subscription runnerEvents_;
  // Focusable buttons of each menu, top to bottom.
  std::vector<engine::SceneNode*> focusOrder_[5];
  // Keys were used since the pointer last was: a menu that comes up focuses its first button.
  bool keyboardFocus_ = false;
};

}  // namespace game
