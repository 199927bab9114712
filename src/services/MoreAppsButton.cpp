// Button wiring for the more-apps screen. A bad action or a node without a button is a content
// problem: one log line, and the button does nothing.
#include "services/MoreAppsButton.h"

#include "engine/platform/Log.h"
#include "engine/ui/ScreenButton.h"
#include "services/MoreApps.h"

namespace services {

ENGINE_DEFINE_COMPONENT(MoreAppsButton)

void MoreAppsButton::describe(engine::TypeBuilder<MoreAppsButton>& t) {
  t.field<&MoreAppsButton::action>("action");
}

void MoreAppsButton::onCreate() {
  if (action != "ShowMoreApps" && action != "Btn_Close") {
    engine::Log::print("MoreAppsButton on '", node().path(), "': unknown action \"", action,
                       "\" (ShowMoreApps or Btn_Close)");
    return;
  }
  auto* button = getComponent<engine::ScreenButton>();
  if (!button) {
    engine::Log::print("MoreAppsButton on '", node().path(), "': no ScreenButton on the node");
    return;
  }
  button->addClickHandler([this] { Click(); });
}

void MoreAppsButton::Click() {
  MoreApps* apps = MoreApps::Instance;
  if (!apps) return;
  if (action == "ShowMoreApps")
    apps->ShowMoreApps();
  else
    apps->Btn_Close();
}

}  // namespace services
