// The game clock: frame and fixed-step time, durations and time scale. It keeps running
// while the game is paused. Advanced by the Engine; read by every component.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  // Game time in seconds since the engine started; inside a physics step, the step's time.
  float time() const { return static_cast<float>(inStep_ ? stepTime_ : frameTime_); }
  double timeExact() const { return inStep_ ? stepTime_ : frameTime_; }
  // The current frame's or physics step's duration in seconds.
  float deltaTime() const { return static_cast<float>(inStep_ ? stepDuration_ : frameDuration_); }
  float frameDuration() const { return static_cast<float>(frameDuration_); }
  float stepDuration() const { return static_cast<float>(stepDuration_); }
  void setStepDuration(double seconds);
  // Game seconds per real second, 0 or more.
  float timeScale() const { return static_cast<float>(timeScale_); }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Frames run since the engine started, 0 during the first.
  uint64_t frameCount() const { return frameCount_; }
  uint64_t stepCount() const { return stepCount_; }
  bool inPhysicsStep() const { return inStep_; }
  // Largest number of steps one frame may run; time beyond that is dropped so that a slow
  // frame never makes the next one slower.
  int maxStepsPerFrame() const { return maxSteps_; }
  void setMaxStepsPerFrame(int n) { maxSteps_ = n < 1 ? 1 : n; }

  // Engine side.
  void beginFrame(double realSeconds);
  // True while another step is due in this frame; then the clock is inside that step.
  bool beginStep();
  void endStep();
  void endFrame() { ++frameCount_; }

 private:
  double frameTime_ = 0.0;
  double frameDuration_ = 0.0;
  double stepDuration_ = 0.02;
  double stepTime_ = 0.0;  // time up to which steps have run
  // Step ends are counted from a base so that many steps do not add up rounding.
  double stepBase_ = 0.0;
  uint64_t stepsSinceBase_ = 0;
  double timeScale_ = 1.0;
  uint64_t frameCount_ = 0;
  uint64_t stepCount_ = 0;
  int stepsThisFrame_ = 0;
  int maxSteps_ = 8;
  bool inStep_ = false;
};

}  // namespace engine
