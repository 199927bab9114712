// The follow camera on "Main Camera". Declared here with the operations the run controller
// calls; following, pulling back and shaking come with the camera.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class CameraController : public engine::Component {
  ENGINE_COMPONENT(CameraController)

 public:
  virtual void launchGame();
  // Shakes the camera with that strength.
  virtual void setCameraShakeImpulseValue(int iShakeValue);
};

}  // namespace game
