// The desktop input device: pumps SDL's events at the top of every frame and hands them to the
// engine as input events: the left mouse button or the first touch finger as the primary
// pointer (pixels, origin at the lower left), the game's keys, the drawable size as the screen,
// and focus or minimise as application pause. Window close and the mouse wheel are kept for the
// application and the screen-control drawer.
#pragma once

#include <cstdint>

#include "engine/loop/Engine.h"

namespace engine {

class Window;

class SdlInput : public InputDevice {
 public:
  explicit SdlInput(Window& window);

  void poll(Engine& engine) override;

  // The window was closed (or the system asked the program to end).
  bool quitRequested() const { return quitRequested_; }
  // Wheel notches turned during the last poll; positive turns away from the player (up).
  float wheelSteps() const { return wheelSteps_; }
  // Where the mouse is, held or not, in pixels from the lower left (for the wheel).
  Vec2 hoverPosition() const { return hover_; }
  // True once after the window came back from being minimised or hidden, so that the
  // application restarts its frame timing instead of catching up the time away.
  bool takeTimingReset();

 private:
  void deliverPointer(Engine& engine, InputEvent::Type type, float x, float y);
  void flushMove(Engine& engine);
  void updatePause(Engine& engine);

  Window& window_;
  int screenW_ = 0;  // last screen size delivered, pixels
  int screenH_ = 0;
  float wheelSteps_ = 0;
  Vec2 hover_{};
  // Who owns the primary pointer: nobody, the left mouse button, or one finger.
  enum class Owner : uint8_t { None, Mouse, Finger } owner_ = Owner::None;
  int64_t finger_ = 0;
  bool movePending_ = false;
  float moveX_ = 0, moveY_ = 0;
  bool focused_ = true;
  bool minimised_ = false;
  bool pausedByWindow_ = false;
  bool timingReset_ = false;
  bool quitRequested_ = false;
};

}  // namespace engine
