// The sound groups on "SoundManager". Declared here with the operation the run controller
// calls; the sounds come with their own work.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class SoundManager : public engine::Component {
  ENGINE_COMPONENT(SoundManager)

 public:
  virtual void stopAllSounds();
};

}  // namespace game
