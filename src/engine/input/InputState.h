// What the player's hands did this frame: the primary pointer (first touch or left mouse
// button), the keys the game reads, the device's acceleration and the screen. Fed by an input
// device (scripted, recorded or SDL) at the top of every frame; read by components.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math/Vec3.h"

namespace engine {

// The Pad keys are a game controller's south (A) and east (B) face buttons and its Start
// button; its d-pad and left stick arrive as the arrow keys.
enum class Key : uint8_t {
  W,
  A,
  S,
  D,
  Up,
  Down,
  Left,
  Right,
  Escape,
  P,
  Enter,
  Space,
  PadA,
  PadB,
  PadStart,
  Count
};
enum class ScreenOrientation : uint8_t { Portrait, Landscape };

// "W", "Up", "Escape", ... (case does not matter); nullopt for anything else.
std::optional<Key> keyFromName(std::string_view name);
const char* keyName(Key key);

// Everything a device can tell the input state; the recorder writes these as script lines.
struct InputEvent {
  enum class Type : uint8_t {
    Screen,
    PointerDown,
    PointerMove,
    PointerUp,
    KeyTap,
    KeyDown,
    KeyUp,
    Pause,
    Resume,
    Accel
  };
  Type type;
  float x = 0, y = 0, z = 0;  // pixels (origin lower-left), screen size, or acceleration in g
  Key key = Key::W;
};

class InputEventListener {
 public:
  virtual ~InputEventListener() = default;
  virtual void onInputEvent(uint64_t frame, const InputEvent& event) = 0;
};

class InputState {
 public:
  InputState();

  // The primary pointer: pressed or released in this frame, held now.
  bool pointerPressed() const { return pointerPressed_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerReleased() const { return pointerReleased_; }
  // Pixels, origin at the lower left of the screen.
  Vec2 pointerPosition() const { return pointerPosition_; }
  // Where the latest press began, pixels from the lower left; with a press and its release in
  // one frame, pointerPosition() is where it was let go.
  Vec2 pointerPressPosition() const { return pointerPressPosition_; }
  // The pointer lies on a screen control (a button, a scroll list) that takes it, so the 3D
  // scene under it should not react. Set by the screen-control layer after input arrives.
  bool pointerOverScreenControl() const { return pointerOverScreenControl_; }
  void setPointerOverScreenControl(bool over) { pointerOverScreenControl_ = over; }
  // A modal screen control (a popup, a service screen) is up: it takes the pointer and the
  // keys, and the menus below wait. Set by the screen-control layer after input arrives.
  bool modalScreenShown() const { return modalScreenShown_; }
  void setModalScreenShown(bool shown) { modalScreenShown_ = shown; }

  bool keyPressed(Key k) const { return keys_[index(k)].pressed; }
  bool keyHeld(Key k) const { return keys_[index(k)].held; }
  bool keyReleased(Key k) const { return keys_[index(k)].released; }

  // Acceleration of the device in g, as a phone reports it (x to the right of the screen).
  Vec3 acceleration() const { return acceleration_; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  ScreenOrientation orientation() const {
    return screenWidth_ > screenHeight_ ? ScreenOrientation::Landscape
                                        : ScreenOrientation::Portrait;
  }

  // Device side. Clears the edges of the previous frame; key taps of the previous frame are
  // released now, so that a tap is held for exactly one frame.
  void beginFrame(uint64_t frame);
  // Applies one event; application pause and resume are handed back to the caller.
  void apply(const InputEvent& event);
  void setListener(InputEventListener* listener) { listener_ = listener; }

 private:
  struct KeyState {
    bool pressed = false;
    bool held = false;
    bool released = false;
    bool tapPending = false;  // a tap: release at the next frame
  };
  static size_t index(Key k) { return static_cast<size_t>(k); }

  std::array<KeyState, static_cast<size_t>(Key::Count)> keys_{};
  Vec2 pointerPosition_{};
  Vec2 pointerPressPosition_{};
  Vec3 acceleration_{0, 0, -1};
  InputEventListener* listener_ = nullptr;
  uint64_t frame_ = 0;
  int screenWidth_ = 1080;
  int screenHeight_ = 1920;
  bool pointerPressed_ = false;
  bool pointerHeld_ = false;
  bool pointerReleased_ = false;
  bool pointerOverScreenControl_ = false;
  bool modalScreenShown_ = false;
};

}  // namespace engine
