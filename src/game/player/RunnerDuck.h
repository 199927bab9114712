// The runner's duck: whether he is ducking, whether its shortest time has run out, and the
// two sensors' full-size scales it halves. ControllerScript owns one and plays the slide; the
// frame routine stands him up once the slide is over and the shortest time has passed.
#pragma once

#include "engine/math/Vec3.h"

namespace game {

class RunnerDuck {
 public:
  // The front and the side sensor's local scales at start, restored when a duck ends.
  engine::Vec3 v3BNCDefaultScale;
  engine::Vec3 v3BFCDefaultScale;
  bool bInDuck = false;
  // The minimum duck time has run out.
  bool fduck = true;

  // Keeps the sensors' scales at start as their full size.
  void keepScales(engine::Vec3 front, engine::Vec3 sides);
  // A duck begins: the shortest duck time starts over.
  void begin();
  // The shortest duck time has run out.
  void finishduck() { fduck = true; }
  // Whether the duck ends now: ducking, the slide no longer playing, the shortest time over.
  bool readyToStand(bool slidePlaying) const { return bInDuck && fduck && !slidePlaying; }
  // The sensors' scales while ducking (halved) or not.
  engine::Vec3 frontScale(bool halved) const;
  engine::Vec3 sidesScale(bool halved) const;
};

}  // namespace game
