// Connects a screen button to one of the more-apps entry points ("ShowMoreApps" or
// "Btn_Close") of the live MoreApps, the way the screen's content wires its buttons.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace services {

class MoreAppsButton : public engine::Component {
  ENGINE_COMPONENT(MoreAppsButton)

 public:
  // "ShowMoreApps" or "Btn_Close".
  std::string action = "ShowMoreApps";

  static void describe(engine::TypeBuilder<MoreAppsButton>& t);

  void onCreate() override;
  // What a click does: the action on MoreApps::Instance, nothing when there is none.
  virtual void Click();
};

}  // namespace services
