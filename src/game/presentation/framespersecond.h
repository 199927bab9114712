// Shows the frame rate, the mean of the per-frame rates over half-second intervals, in the
// screen-space text label on its own node.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class ScreenTextLabel;
}

namespace game {

// A float in the general number form of the game's texts: up to seven significant digits, no
// trailing zeros ("60", "59.99999", "1E+07").
std::string formatGeneral(float value);

class framespersecond : public engine::Component {
  ENGINE_COMPONENT(framespersecond)

 public:
  float updateInterval = 0.5f;  // seconds of one averaging interval
  float accum = 0.0f;           // sum of the per-frame rates of the current interval
  int32_t frames = 0;           // frames in the current interval
  float timeleft = 0.0f;        // seconds left in the current interval
  float FPS = 0.0f;             // the last average shown
  engine::ScreenTextLabel* FPS_Text_Ref = nullptr;

  static void describe(engine::TypeBuilder<framespersecond>& t);
  void start() override;
  void update() override;
};

}  // namespace game
