// Fixed-step bookkeeping: steps are due while their end lies within the frame's time.
#include "engine/loop/Clock.h"

namespace engine {

namespace {
// Virtual frames of 1/60 s add up to 50 steps of 0.02 s a second only if the comparison
// forgives the rounding of many additions; far below any frame or step length.
constexpr double kStepSlack = 1e-6;
}  // namespace

void Clock::beginFrame(double realSeconds) {
  frameDuration_ = realSeconds * timeScale_;
  frameTime_ += frameDuration_;
  stepsThisFrame_ = 0;
}

bool Clock::beginStep() {
  auto nextEnd = [this] {
    return stepBase_ + static_cast<double>(stepsSinceBase_ + 1) * stepDuration_;
  };
  if (nextEnd() > frameTime_ + kStepSlack) return false;
  if (stepsThisFrame_ >= maxSteps_) {
    // Too far behind: drop the backlog instead of spiralling.
    stepBase_ = frameTime_;
    stepsSinceBase_ = 0;
    stepTime_ = frameTime_;
    return false;
  }
  stepTime_ = nextEnd();
  ++stepsSinceBase_;
  ++stepsThisFrame_;
  ++stepCount_;
  inStep_ = true;
  return true;
}

void Clock::endStep() {
  inStep_ = false;
}

void Clock::setStepDuration(double seconds) {
  // Keep the steps already run; count new ones from here.
  stepBase_ = stepTime_;
  stepsSinceBase_ = 0;
  stepDuration_ = seconds;
}

}  // namespace engine
