// The popups of the service screens: a custom message popup with up to two buttons and an exit
// popup with OK, cancel and rate. Each is copied from its template ("NoxHUD/CustomPopup",
// "NoxHUD/ExitPopup") on first use; the copies do not survive a scene load, this component
// does. Reached through Instance; service screens call it, the game's own code does not.
#pragma once

#include <functional>
#include <string>

#include "services/PopupButtons.h"
#include "services/SceneSingleton.h"

namespace services {

class ConformationPopup;

class Nox_Popup : public SceneSingleton<Nox_Popup> {
  ENGINE_COMPONENT(Nox_Popup)

 public:
  // The popup copies, or null until made (and again after a scene load).
  engine::SceneNode* custompopup = nullptr;
  engine::SceneNode* exitpopup = nullptr;

  static void describe(engine::TypeBuilder<Nox_Popup>& t);

  void onCreate() override;
  void onDestroy() override;

  // OK calls btnOK and leaves the popup up; cancel calls BtnCancel, then hides the popup.
  virtual void ShowCustompopup(const std::string& msg, PopupButtons buttons,
                               std::function<void()> btnOK, std::function<void()> BtnCancel);
  virtual void HideCustompopup();
  // OK hides the popup, calls btnOK and quits the application; cancel and rate call theirs,
  // then hide the popup.
  virtual void ShowExitpopup(const std::string& msg, std::function<void()> btnOK,
                             std::function<void()> BtnCancel, std::function<void()> BtnRate);
  virtual void HideExitpopup();

 private:
  // The copy, made from the template when there is none; null when the template cannot be had.
  engine::SceneNode* getPopup(engine::SceneNode*& slot, const char* resourcePath,
                              const char* instanceName);
  // The copy's view, or null (with a log line) when the template lacks it.
  ConformationPopup* viewOf(engine::SceneNode& popup, const char* resourcePath);
};

}  // namespace services
