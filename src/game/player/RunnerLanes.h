// The runner's place across the track: the lane he heads for, the lane he came from, and how
// far his strafe has got. ControllerScript owns one, changes lanes through it on swipes and
// keys, sends him back on a stumble, and the shared motion step moves the strafe.
#pragma once

#include <cstdint>

namespace game {

class RunnerLanes {
 public:
  // Target lane -1 left, 0 middle, 1 right; and the lane before the last change.
  int32_t iLanePosition = 0;
  int32_t iLastLanePosition = 0;
  // Where the runner is across the track in lane units, -1 to 1.
  float fCurrentStrafePosition = 0.0f;
  // Lateral offset from the path, -20 to 20 world units.
  float fHorizontalDistance = 0.0f;

  // Heads one lane to the right (+1) or left (-1), remembering the lane left; false, with
  // nothing changed, when he already runs in the outer lane on that side.
  bool changeLane(int step);
  // A stumble sends him back to the lane he came from.
  void stumbleBack();
};

}  // namespace game
