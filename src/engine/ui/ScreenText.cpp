// Text control fields and the checks on content values.
#include "engine/ui/ScreenText.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(ScreenText)

void ScreenText::describe(TypeBuilder<ScreenText>& t) {
  describeControl(t);
  t.field<&ScreenText::text_>("text")
      .field<&ScreenText::lineHeight_>("fontSize")
      .field<&ScreenText::color_>("color")
      .field<&ScreenText::alignment_>("alignment");
}

void ScreenText::onCreate() {
  ScreenControl::onCreate();
  checkStyle(*this, "fontSize");
}

}  // namespace engine
