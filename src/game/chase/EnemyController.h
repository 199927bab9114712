// The chaser on "Enemy". Declared here with the operations the player controller calls;
// closing in, falling back and the catch come with the chaser.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class EnemyController : public engine::Component {
  ENGINE_COMPONENT(EnemyController)

 public:
  // The chaser starts to close in.
  virtual void launchEnemy();
  // True when the chaser is already close behind (the stumble is then a crash); false after
  // it has started closing in.
  virtual bool processStumble();
  // The chaser drives up and catches the runner.
  virtual void playDeathAnimation();
};

}  // namespace game
