// A duck's start and the sensors' scales it sets.
#include "game/player/RunnerDuck.h"

namespace game {

void RunnerDuck::keepScales(engine::Vec3 front, engine::Vec3 sides) {
  v3BNCDefaultScale = front;
  v3BFCDefaultScale = sides;
}

void RunnerDuck::begin() {
  bInDuck = true;
  fduck = false;
}

engine::Vec3 RunnerDuck::frontScale(bool halved) const {
  return halved ? v3BNCDefaultScale / 2.0f : v3BNCDefaultScale;
}

engine::Vec3 RunnerDuck::sidesScale(bool halved) const {
  return halved ? v3BFCDefaultScale / 2.0f : v3BFCDefaultScale;
}

}  // namespace game
