// The runner's controller on "Player". Declared here with the operations the run controller
// calls; running, lanes, jumps and hazards come with the player.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class ControllerScript : public engine::Component {
  ENGINE_COMPONENT(ControllerScript)

 public:
  // The runner starts to run and the chaser starts.
  virtual void launchGame();
  // Stops (false) or continues (true) the runner's animation.
  virtual void togglePlayerAnimation(bool bValue);
  // Forward speed in units per physics step.
  virtual float getCurrentForwardSpeed() const;
  // Jumping or diving.
  virtual bool isInAir() const;
  // Distance run so far in this run, in mileage units.
  virtual float getCurrentMileage() const;
};

}  // namespace game
