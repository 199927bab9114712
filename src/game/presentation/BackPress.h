// Quits the application when Android's back key (mapped to escape) is held; ignored on every
// other platform.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class BackPress : public engine::Component {
  ENGINE_COMPONENT(BackPress)

 public:
  void update() override;
};

}  // namespace game
