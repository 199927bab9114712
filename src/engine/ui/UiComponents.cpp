// Registration of the screen controls with the global component registry.
#include "engine/ui/UiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenImage.h"
#include "engine/ui/ScreenText.h"
#include "engine/ui/ScrollView.h"

namespace engine {

void registerUiComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<ScreenText>();
  r.add<ScreenImage>();
  r.add<ScreenButton>();
  r.add<ScrollView>();
}

}  // namespace engine
