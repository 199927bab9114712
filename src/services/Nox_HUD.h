// The progress overlay of the service screens: a message with a "Loading", "Success" or "Fail"
// icon. A watchdog turns a "Loading" that lasts 10 s into a failure; a result stays 1 s, then
// the overlay hides. Copied from "NoxHUD/Nox_HUD" on first use; the copy does not survive a
// scene load, this component does. Reached through Instance.
#pragma once

#include <string>

#include "services/SceneSingleton.h"

namespace services {

class Nox_HUD : public SceneSingleton<Nox_HUD> {
  ENGINE_COMPONENT(Nox_HUD)

 public:
  // Seconds of "Loading" before the watchdog reports failure.
  static constexpr float kWatchdogSeconds = 10.0f;
  // Seconds a result stays on screen.
  static constexpr float kResultSeconds = 1.0f;

  // The overlay copy, or null until made (and again after a scene load).
  engine::SceneNode* Hud = nullptr;
  // The node whose children are the icons: the overlay's first child's first child's first child.
  engine::SceneNode* Hudicons = nullptr;

  static void describe(engine::TypeBuilder<Nox_HUD>& t);

  void onCreate() override;
  void onDestroy() override;

  // Shows the message with "Loading" and starts the watchdog over.
  virtual void Showhud(const std::string& msg);
  // Hides at once and cancels every pending timer; nothing when the overlay was never made.
  virtual void HideHud();
  virtual void HideHudWithSuccess(const std::string& msg);
  virtual void HideHudWithFail(const std::string& msg);

 private:
  void EnableHudIcon(const std::string& iconName);
  void ExceptionHide();
  // The overlay, made from the template when there is none; null when it cannot be had.
  engine::SceneNode* getHud();
  void setMessage(const std::string& msg);
  void showResult(const char* iconName, const std::string& msg);
};

}  // namespace services
