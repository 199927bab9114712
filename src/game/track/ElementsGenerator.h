// The element generator on "Player": fills each new patch with obstacles, currency and
// power-ups. Declared here with the operation the patch sequencer calls; the filling comes
// with the pickups and elements.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class ElementsGenerator : public engine::Component {
  ENGINE_COMPONENT(ElementsGenerator)

 public:
  // Asks for the new next patch to be filled; the work happens in the generator's next frame.
  virtual void generateElements();
};

}  // namespace game
