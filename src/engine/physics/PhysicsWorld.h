// The collision world of the scene: colliders, line and ray casts, contact-begin events.
#pragma once

#include "engine/loop/Engine.h"

namespace engine {

class PhysicsWorld : public EngineSystem {
 public:
  ~PhysicsWorld() override = default;
};

}  // namespace engine
