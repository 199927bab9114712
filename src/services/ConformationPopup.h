// The view component on the root of each popup template ("NoxHUD/CustomPopup",
// "NoxHUD/ExitPopup"): the message text, the button nodes and their click sources. Nox_Popup
// fills it; the template content sets the references.
#pragma once

#include "engine/scene/Component.h"

namespace engine {
class ScreenButton;
class ScreenText;
}  // namespace engine

namespace services {

class ConformationPopup : public engine::Component {
  ENGINE_COMPONENT(ConformationPopup)

 public:
  engine::ScreenText* txt_message = nullptr;
  // Button nodes, shown or hidden as a whole.
  engine::SceneNode* ButtonOK = nullptr;
  engine::SceneNode* ButtonCancel = nullptr;
  engine::SceneNode* ButtonRate = nullptr;
  // Click sources.
  engine::ScreenButton* btn_OK = nullptr;
  engine::ScreenButton* Btn_Cancel = nullptr;
  engine::ScreenButton* Btn_Rate = nullptr;

  static void describe(engine::TypeBuilder<ConformationPopup>& t);
};

}  // namespace services
