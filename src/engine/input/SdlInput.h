// The desktop input device: pumps SDL's events at the top of every frame and hands them to the
// engine as input events: the left mouse button or the first touch finger as the primary
// pointer (pixels, origin at the lower left), the game's keys, the drawable size as the screen,
// and focus or minimise as application pause. Window close and the mouse wheel are kept for the
// application and the screen-control drawer. F11 switches the window between windowed and full
// screen. Game controllers, through SDL's game-controller API and plugged in or out at any
// time: the d-pad and the left stick are the arrow keys, A, B and Start the Pad keys.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/loop/EngineSystem.h"

namespace engine {

class Window;

class SdlInput : public InputDevice {
 public:
  explicit SdlInput(Window& window);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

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
  // Game controllers open now.
  size_t controllerCount() const { return pads_.size(); }

 private:
  void deliverPointer(Engine& engine, InputEvent::Type type, float x, float y);
  void flushMove(Engine& engine);
  void updatePause(Engine& engine);
  // A controller's key went down or up; each controller keeps its own held keys, so that one
  // unplugged lets go of what it held.
  void padKey(Engine& engine, size_t pad, Key key, bool down);
  void padStick(Engine& engine, size_t pad, int axis, int value);
  void openPad(int deviceIndex);
  void closePad(Engine& engine, int32_t instance);
  size_t findPad(int32_t instance) const;

  struct Pad {
    int32_t instance = -1;   // SDL's joystick instance id
    void* handle = nullptr;  // the SDL game controller
    std::array<bool, static_cast<size_t>(Key::Count)> held{};
    int8_t stickX = 0, stickY = 0;  // the left stick's lane direction: -1, 0 or 1
  };
  std::vector<Pad> pads_;
  bool padsReady_ = false;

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
