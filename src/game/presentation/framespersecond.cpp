// The average is of rates, not frames over time: frames of 1/30 s and 1/90 s show 60.
#include "game/presentation/framespersecond.h"

#include <cctype>
#include <cstdio>

#include "engine/loop/Engine.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/scene/Wiring.h"

namespace game {

// Each frame adds its rate to a running sum; when the countdown runs out, the mean goes to the
// label and a new interval begins.
ENGINE_DEFINE_COMPONENT(framespersecond)

std::string formatGeneral(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  std::string s(buf);
  // Turns the exponent's "e" into "E", as in "1E+07"; the unsigned char cast keeps toupper's
  // argument in its valid range.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void framespersecond::describe(engine::TypeBuilder<framespersecond>& t) {
  t.field<&framespersecond::updateInterval>("updateInterval")
      .field<&framespersecond::accum>("accum")
      .field<&framespersecond::frames>("frames")
      .field<&framespersecond::timeleft>("timeleft")
      .field<&framespersecond::FPS>("FPS");
}

void framespersecond::start() {
  timeleft = updateInterval;
  engine::Wiring need(*this, "no frame rate is shown");
  FPS_Text_Ref = need.own<engine::ScreenTextLabel>();
}

void framespersecond::update() {
  const float dt = engine().clock().frameDuration();
  timeleft -= dt;
  // At time scale 1 a 1/60 s frame adds 60; at scale 0.5 it adds 30.
  accum += engine().clock().timeScale() / dt;
  ++frames;
  if (timeleft <= 0.0f) {
    // frames is at least 1 here, since it was counted just above.
    FPS = accum / static_cast<float>(frames);
    if (FPS_Text_Ref) FPS_Text_Ref->setText(formatGeneral(FPS));
    // Time overshot past zero is dropped, not carried into the next interval.
    timeleft = updateInterval;
    accum = 0.0f;
    frames = 0;
  }
}

}  // namespace game
