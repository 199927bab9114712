// Lane changes within the three lanes, and the way back after a stumble.
#include "game/player/RunnerLanes.h"

namespace game {

bool RunnerLanes::changeLane(int step) {
  if (iLanePosition == step) return false;
  iLastLanePosition = iLanePosition;
  iLanePosition += step;
  return true;
}

void RunnerLanes::stumbleBack() {
  iLanePosition = iLastLanePosition;
}

}  // namespace game
