// The progress overlay and its two timers (watchdog, result display), both delayed calls of
// this component, so that cancelling its calls stops both.
#include "services/Nox_HUD.h"

#include "engine/platform/Log.h"
#include "engine/ui/ScreenText.h"
#include "services/DestroyNotice.h"

namespace services {

// Showhud makes or reuses the overlay copy, shows it with the loading icon and starts the
// watchdog. A result call then swaps the icon and message and schedules HideHud, which hides the
// copy and cancels whatever is still pending. Result calls and hiding do nothing while Hud is
// null, so Showhud has to come first. Hud and Hudicons are cleared together when the copy is
// destroyed.
ENGINE_DEFINE_COMPONENT(Nox_HUD)

void Nox_HUD::describe(engine::TypeBuilder<Nox_HUD>& t) {
  t.field<&Nox_HUD::Hud>("Hud").field<&Nox_HUD::Hudicons>("Hudicons");
}

void Nox_HUD::onCreate() {
  node().setKeepAcrossLoads(true);
  Hud = nullptr;
}

void Nox_HUD::onDestroy() {
  // The notice's callback captures this component, so it is disarmed in case the copy outlives it.
  if (Hud)
    if (auto* notice = Hud->getComponent<DestroyNotice>()) notice->onGone = nullptr;
  SceneSingleton<Nox_HUD>::onDestroy();
}

engine::SceneNode* Nox_HUD::getHud() {
  if (Hud) return Hud;
  const engine::Template* source = scene().loadTemplate("NoxHUD/Nox_HUD");
  if (!source) return nullptr;
  engine::SceneNode& copy = scene().instantiate(*source);
  copy.setName("Nox_HUD");
  copy.addComponent<DestroyNotice>().onGone = [this] {
    Hud = nullptr;
    Hudicons = nullptr;
  };
  Hud = &copy;
  engine::SceneNode* icons = Hud;
  // A node without children ends the walk with null; EnableHudIcon then does nothing, while the
  // message still works.
  for (int depth = 0; depth < 3 && icons; ++depth)
    icons = icons->childCount() > 0 ? icons->childAt(0) : nullptr;
  if (!icons)
    engine::Log::print(
        "Nox_HUD: template \"NoxHUD/Nox_HUD\" has no icons three first children "
        "down");
  Hudicons = icons;
  return Hud;
}

void Nox_HUD::EnableHudIcon(const std::string& iconName) {
  if (!Hudicons) return;
  for (size_t i = 0; i < Hudicons->childCount(); ++i) {
    engine::SceneNode* icon = Hudicons->childAt(i);
    icon->setActive(icon->name() == iconName);
  }
}

// Needs a non-null Hud, which both callers check first.
void Nox_HUD::setMessage(const std::string& msg) {
  if (auto* label = Hud->getComponentInChildren<engine::ScreenText>()) label->setText(msg);
}

void Nox_HUD::Showhud(const std::string& msg) {
  if (!getHud()) return;
  setMessage(msg);
  EnableHudIcon("Loading");
  Hud->setActive(true);
  // Drops earlier timers, so that a hide left over from a previous result cannot close the new
  // message early.
  cancelInvokes();
  invoke("ExceptionHide", kWatchdogSeconds, [this] { ExceptionHide(); });
}

void Nox_HUD::HideHud() {
  if (!Hud) return;
  Hud->setActive(false);
  cancelInvokes();
}

void Nox_HUD::showResult(const char* iconName, const std::string& msg) {
  if (!Hud) return;
  EnableHudIcon(iconName);
  setMessage(msg);
  invoke("HideHud", kResultSeconds, [this] { HideHud(); });
}

void Nox_HUD::HideHudWithSuccess(const std::string& msg) {
  showResult("Success", msg);
}

void Nox_HUD::HideHudWithFail(const std::string& msg) {
  showResult("Fail", msg);
}

void Nox_HUD::ExceptionHide() {
  HideHudWithFail("Fail !");
}

}  // namespace services
