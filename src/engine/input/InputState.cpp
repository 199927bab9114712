// Edge bookkeeping for pointer and keys, and the names keys have in input scripts.
#include "engine/input/InputState.h"

#include <cctype>

namespace engine {

namespace {
// The order must follow the Key enum: keyFromName() turns a position in this table into a Key, and
// keyName() uses the Key as the position. A new key needs its name at the matching place.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kKeyNames = {
    "W",      "A", "S",     "D",     "Up",   "Down", "Left",    "Right",
    "Escape", "P", "Enter", "Space", "PadA", "PadB", "PadStart"};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i)
    if (equalsIgnoreCase(name, kKeyNames[i])) return static_cast<Key>(i);
  return std::nullopt;
}

const char* keyName(Key key) {
  return kKeyNames[static_cast<size_t>(key)];
}

InputState::InputState() = default;

void InputState::beginFrame(uint64_t frame) {
  frame_ = frame;
  pointerPressed_ = false;
  pointerReleased_ = false;
  for (KeyState& k : keys_) {
    k.pressed = false;
    k.released = false;
    // A tap applied in frame 10 reads as pressed and held in frame 10, as released in frame 11 and
    // as nothing in frame 12.
    if (k.tapPending) {
      k.tapPending = false;
      k.held = false;
      k.released = true;
    }
  }
}

void InputState::apply(const InputEvent& e) {
  // The listener hears the event before the state changes, under the frame number given to the
  // last beginFrame().
  if (listener_) listener_->onInputEvent(frame_, e);
  // Events without a key carry the default Key::W, so the lookup stays in range; just the key
  // cases below use it.
  KeyState& key = keys_[index(e.key)];
  switch (e.type) {
    case InputEvent::Type::Screen:
      screenWidth_ = static_cast<int>(e.x);
      screenHeight_ = static_cast<int>(e.y);
      break;
    case InputEvent::Type::PointerDown:
      pointerPosition_ = {e.x, e.y};
      // A second down while the pointer is held moves it but starts no new press.
      if (!pointerHeld_) {
        pointerPressed_ = true;
        pointerPressPosition_ = pointerPosition_;
      }
      pointerHeld_ = true;
      break;
    case InputEvent::Type::PointerMove:
      pointerPosition_ = {e.x, e.y};
      break;
    case InputEvent::Type::PointerUp:
      pointerPosition_ = {e.x, e.y};
      if (pointerHeld_) pointerReleased_ = true;
      pointerHeld_ = false;
      break;
    case InputEvent::Type::KeyTap:
      if (!key.held) key.pressed = true;
      key.held = true;
      key.tapPending = true;
      break;
    case InputEvent::Type::KeyDown:
      if (!key.held) key.pressed = true;
      key.held = true;
      // A KeyDown after a tap in the same frame cancels the tap's automatic release, so the key
      // stays held until its KeyUp.
      key.tapPending = false;
      break;
    case InputEvent::Type::KeyUp:
      // Down and up within one frame leave pressed and released both set, with held false.
      if (key.held) key.released = true;
      key.held = false;
      key.tapPending = false;
      break;
    case InputEvent::Type::Accel:
      acceleration_ = {e.x, e.y, e.z};
      break;
    case InputEvent::Type::Pause:
    case InputEvent::Type::Resume:
      break;
  }
}

}  // namespace engine
