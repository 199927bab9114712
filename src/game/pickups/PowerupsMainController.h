// Currency count and timed power-ups on "Player". Declared here with the operation the run
// controller calls; counting and the magnet come with the pickups.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class PowerupsMainController : public engine::Component {
  ENGINE_COMPONENT(PowerupsMainController)

 public:
  // Ends every running power-up effect.
  virtual void deactivateAllPowerups();
};

}  // namespace game
