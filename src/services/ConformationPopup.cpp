// Reflected fields of the popup view.
#include "services/ConformationPopup.h"

#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenText.h"

namespace services {

// Registers the popup's message text, button nodes and click sources as fields that template
// content can set by name.
ENGINE_DEFINE_COMPONENT(ConformationPopup)

void ConformationPopup::describe(engine::TypeBuilder<ConformationPopup>& t) {
  // Content refers to these strings, so they must keep their exact spelling and case: ButtonOK is
  // the node, btn_OK its click source.
  t.field<&ConformationPopup::txt_message>("txt_message")
      .field<&ConformationPopup::ButtonOK>("ButtonOK")
      .field<&ConformationPopup::ButtonCancel>("ButtonCancel")
      .field<&ConformationPopup::ButtonRate>("ButtonRate")
      .field<&ConformationPopup::btn_OK>("btn_OK")
      .field<&ConformationPopup::Btn_Cancel>("Btn_Cancel")
      .field<&ConformationPopup::Btn_Rate>("Btn_Rate");
}

}  // namespace services
