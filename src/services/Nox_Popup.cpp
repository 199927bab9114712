// Custom and exit popups. Callbacks are run only when given, so a caller that leaves one out
// gets a button that only closes.
#include "services/Nox_Popup.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenText.h"
#include "services/ConformationPopup.h"
#include "services/DestroyNotice.h"

namespace services {

// Each Show call gets its popup copy, checks the parts it needs, sets the message, replaces the
// click handlers and activates the copy last. Copies are made by getPopup on demand and reused
// until they are destroyed, when a DestroyNotice empties the slot. If the template, the view or a
// needed part is absent, the call returns before it touches the message or the handlers, and none
// of the caller's callbacks run.
ENGINE_DEFINE_COMPONENT(Nox_Popup)

namespace {

void call(const std::function<void()>& callback) {
  if (callback) callback();
}

// Disarms the notice, whose callback writes to a slot inside the component: a copy destroyed later
// would otherwise write to memory that is gone. Null stands for a popup that was not made.
void forgetCopy(engine::SceneNode* copy) {
  if (!copy) return;
  if (auto* notice = copy->getComponent<DestroyNotice>()) notice->onGone = nullptr;
}

}  // namespace

void Nox_Popup::describe(engine::TypeBuilder<Nox_Popup>& t) {
  t.field<&Nox_Popup::custompopup>("custompopup").field<&Nox_Popup::exitpopup>("exitpopup");
}

void Nox_Popup::onCreate() {
  node().setKeepAcrossLoads(true);
  custompopup = nullptr;
}

void Nox_Popup::onDestroy() {
  forgetCopy(custompopup);
  forgetCopy(exitpopup);
  SceneSingleton<Nox_Popup>::onDestroy();
}

engine::SceneNode* Nox_Popup::getPopup(engine::SceneNode*& slot, const char* resourcePath,
                                       const char* instanceName) {
  if (slot) return slot;
  const engine::Template* source = scene().loadTemplate(resourcePath);
  if (!source) return nullptr;
  engine::SceneNode& copy = scene().instantiate(*source);
  copy.setName(instanceName);
  // The slot is captured by reference and written when the copy is destroyed, so it has to be a
  // member of this component and not a local variable.
  copy.addComponent<DestroyNotice>().onGone = [&slot] { slot = nullptr; };
  slot = &copy;
  return slot;
}

ConformationPopup* Nox_Popup::viewOf(engine::SceneNode& popup, const char* resourcePath) {
  auto* view = popup.getComponent<ConformationPopup>();
  if (!view)
    engine::Log::print("Nox_Popup: template \"", resourcePath,
                       "\" has no ConformationPopup on its root");
  return view;
}

void Nox_Popup::ShowCustompopup(const std::string& msg, PopupButtons buttons,
                                std::function<void()> btnOK, std::function<void()> BtnCancel) {
  constexpr const char* kTemplate = "NoxHUD/CustomPopup";
  engine::SceneNode* popup = getPopup(custompopup, kTemplate, "CustomPopup");
  if (!popup) return;
  ConformationPopup* view = viewOf(*popup, kTemplate);
  // Each part used below is tested here. A missing view was already logged by viewOf, so the inner
  // check keeps it from being logged twice.
  if (!view || !view->txt_message || !view->ButtonOK || !view->ButtonCancel || !view->btn_OK ||
      !view->Btn_Cancel) {
    if (view)
      engine::Log::print("Nox_Popup: template \"", kTemplate,
                         "\" lacks txt_message, ButtonOK, ButtonCancel, btn_OK or Btn_Cancel");
    return;
  }
  view->txt_message->setText(msg);
  // Both buttons are set in each case because a reused copy keeps the state of the last call:
  // after CANCEL, an OK call has to turn ButtonOK on again.
  switch (buttons) {
    case PopupButtons::OK:
      view->ButtonOK->setActive(true);
      view->ButtonCancel->setActive(false);
      break;
    case PopupButtons::OKCANCEL:
      view->ButtonOK->setActive(true);
      view->ButtonCancel->setActive(true);
      break;
    case PopupButtons::CANCEL:
      view->ButtonOK->setActive(false);
      view->ButtonCancel->setActive(true);
      break;
  }
  // Without the removal a reused copy would keep its old handlers, and one click on the second
  // showing would run both the earlier and the new callback.
  view->btn_OK->removeAllClickHandlers();
  view->Btn_Cancel->removeAllClickHandlers();
  view->btn_OK->addClickHandler([btnOK = std::move(btnOK)] { call(btnOK); });
  view->Btn_Cancel->addClickHandler([this, BtnCancel = std::move(BtnCancel)] {
    call(BtnCancel);
    HideCustompopup();
  });
  popup->setActive(true);
}

void Nox_Popup::HideCustompopup() {
  if (engine::SceneNode* popup = getPopup(custompopup, "NoxHUD/CustomPopup", "CustomPopup"))
    popup->setActive(false);
}

void Nox_Popup::ShowExitpopup(const std::string& msg, std::function<void()> btnOK,
                              std::function<void()> BtnCancel, std::function<void()> BtnRate) {
  constexpr const char* kTemplate = "NoxHUD/ExitPopup";
  engine::SceneNode* popup = getPopup(exitpopup, kTemplate, "ExitPopup");
  if (!popup) return;
  ConformationPopup* view = viewOf(*popup, kTemplate);
  // ButtonOK and ButtonCancel are not required here, since this popup does not switch its buttons
  // on and off.
  if (!view || !view->txt_message || !view->btn_OK || !view->Btn_Cancel || !view->Btn_Rate) {
    if (view)
      engine::Log::print("Nox_Popup: template \"", kTemplate,
                         "\" lacks txt_message, btn_OK, Btn_Cancel or Btn_Rate");
    return;
  }
  view->txt_message->setText(msg);
  view->btn_OK->removeAllClickHandlers();
  view->Btn_Cancel->removeAllClickHandlers();
  view->Btn_Rate->removeAllClickHandlers();
  // The quit request comes last, so that btnOK has done its work before it.
  view->btn_OK->addClickHandler([this, btnOK = std::move(btnOK)] {
    HideExitpopup();
    call(btnOK);
    engine::Application::quit();
  });
  view->Btn_Cancel->addClickHandler([this, BtnCancel = std::move(BtnCancel)] {
    call(BtnCancel);
    HideExitpopup();
  });
  view->Btn_Rate->addClickHandler([this, BtnRate = std::move(BtnRate)] {
    call(BtnRate);
    HideExitpopup();
  });
  popup->setActive(true);
}

void Nox_Popup::HideExitpopup() {
  if (engine::SceneNode* popup = getPopup(exitpopup, "NoxHUD/ExitPopup", "ExitPopup"))
    popup->setActive(false);
}

}  // namespace services
