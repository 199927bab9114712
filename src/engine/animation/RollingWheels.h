// Turns a vehicle's wheels as far as the vehicle has rolled: each frame, the distance its
// node moved along its own +x (forward) becomes a turn of the named wheel nodes about their
// axles (local z), so the wheels turn with the vehicle's speed whatever moves it. While poses
// are not shown (headless) only the angle is kept.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

namespace engine {

class SceneNode;

class RollingWheels : public Component {
  ENGINE_COMPONENT(RollingWheels)

 public:
  // Slash paths of the wheel nodes below this node.
  std::vector<std::string> wheels;
  float radius = 1.0f;  // world units, above 0

  static void describe(TypeBuilder<RollingWheels>& t);
  void start() override;
  void update() override;
  // Degrees the wheels have turned, in [0, 360); forward rolling counts down.
  float angle() const { return angle_; }

 private:
  std::vector<SceneNode*> nodes_;
  Vec3 last_{};
  float angle_ = 0.0f;
};

}  // namespace engine
