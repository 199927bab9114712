// SDL events to engine input events. Mouse coordinates come in window points with y down and
// are turned into drawable pixels with y up; fingers come normalised to the window.
#include "engine/input/SdlInput.h"

#include "engine/loop/Engine.h"

#include <SDL2/SDL.h>

#include <optional>

#include "engine/platform/Log.h"
#include "engine/platform/Window.h"

namespace engine {

namespace {

std::optional<Key> keyFor(SDL_Scancode code) {
  // Scancodes name positions on the keyboard, not letters, so W, A, S and D keep their places on
  // other layouts.
  switch (code) {
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_ESCAPE:
    // The Android back button arrives as this code and acts like Escape.
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;
    case SDL_SCANCODE_P:
      return Key::P;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    default:
      return std::nullopt;
  }
}

// Stick travel (of 32767) that counts as a push, and the smaller one it must fall back under to
// count as let go, so that a stick resting near the edge does not flutter.
constexpr int kStickPush = 16000;
// With these two limits, a stick moved to 17000 counts as pushed, still does at 12000 and is let
// go at 7000.
constexpr int kStickRelease = 8000;

// The d-pad gives the same keys as the keyboard arrows, so the game needs no separate handling for
// it.
std::optional<Key> padKeyFor(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return Key::PadA;
    case SDL_CONTROLLER_BUTTON_B:
      return Key::PadB;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::PadStart;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    default:
      return std::nullopt;
  }
}

}  // namespace

SdlInput::SdlInput(Window& window) : window_(window) {
  // Controllers already plugged in arrive as device-added events at the first poll.
  padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Not fatal: keyboard, mouse and touch work on without controllers, and the destructor then
  // leaves the subsystem alone.
  if (!padsReady_) Log::print("Game controllers unavailable: ", SDL_GetError());
}

SdlInput::~SdlInput() {
  // The handles must be closed while the controller subsystem is still up, so this comes before it
  // is shut down.
  for (Pad& p : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.handle));
  pads_.clear();
  if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

size_t SdlInput::findPad(int32_t instance) const {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].instance == instance) return i;
  // The size of the list means "not found"; callers must compare with it before using the result
  // as an index.
  return pads_.size();
}

void SdlInput::openPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // A device index can change as controllers come and go, while the instance id stays the same for
  // as long as one is connected. Later button, axis and removal events carry the instance id, so
  // pads are kept under that.
  const int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A controller that is already open is not opened again if it is announced twice.
  if (findPad(instance) < pads_.size()) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::print("Game controller ", deviceIndex, " cannot be opened: ", SDL_GetError());
    return;
  }
  Pad p;
  p.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  p.handle = c;
  pads_.push_back(p);
  const char* name = SDL_GameControllerName(c);
  Log::print("Game controller connected: ", name ? name : "unnamed");
}

void SdlInput::closePad(Engine& engine, int32_t instance) {
  const size_t i = findPad(instance);
  if (i == pads_.size()) return;
  // Keys still down on the vanishing pad are released first, since no button-up will come for them
  // and the game would see them held on. This has to happen before the erase, because padKey()
  // reads and writes the pad's entry.
  for (size_t k = 0; k < pads_[i].held.size(); ++k)
    if (pads_[i].held[k]) padKey(engine, i, static_cast<Key>(k), false);
  SDL_GameControllerClose(static_cast<SDL_GameController*>(pads_[i].handle));
  // Later pads move down one place, so an index from findPad() must not be kept across this.
  pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(i));
  Log::print("Game controller disconnected");
}

void SdlInput::padKey(Engine& engine, size_t pad, Key key, bool down) {
  bool& held = pads_[pad].held[static_cast<size_t>(key)];
  // The d-pad and the stick of one pad share this flag for each arrow key, so pushing both to the
  // right sends a single KeyDown.
  if (held == down) return;
  held = down;
  // A waiting pointer move happened before this key change, so it is delivered first to keep the
  // order of events.
  flushMove(engine);
  InputEvent e{down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp};
  e.key = key;
  engine.deliver(e);
}

void SdlInput::padStick(Engine& engine, size_t pad, int axis, int value) {
  const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
  // The last direction sent for this axis: -1 for left or up, 0 for centred, 1 for right or down.
  int8_t& dir = horizontal ? pads_[pad].stickX : pads_[pad].stickY;
  int8_t next = dir;
  if (value >= kStickPush)
    next = 1;
  else if (value <= -kStickPush)
    next = -1;
  else if (value > -kStickRelease && value < kStickRelease)
    next = 0;
  // Between the release and push limits none of the branches above applies, so the direction stays
  // as it was and nothing is sent.
  if (next == dir) return;
  // SDL's stick y grows downward.
  const Key negative = horizontal ? Key::Left : Key::Up;
  const Key positive = horizontal ? Key::Right : Key::Down;
  // The old direction is let go before the new one is pressed: a stick thrown from left to right
  // in one event sends KeyUp for Left, then KeyDown for Right.
  if (dir != 0) padKey(engine, pad, dir < 0 ? negative : positive, false);
  dir = next;
  if (dir != 0) padKey(engine, pad, dir < 0 ? negative : positive, true);
}

// Reading the flag clears it, so each return from a minimised or hidden window is reported once.
bool SdlInput::takeTimingReset() {
  bool r = timingReset_;
  timingReset_ = false;
  return r;
}

void SdlInput::deliverPointer(Engine& engine, InputEvent::Type type, float x, float y) {
  InputEvent e{type};
  e.x = x;
  e.y = y;
  engine.deliver(e);
}

// Motion events only store their latest position, so a burst of them becomes one PointerMove. It
// is sent before presses and key changes, to keep their order, and at the end of poll().
void SdlInput::flushMove(Engine& engine) {
  if (!movePending_) return;
  movePending_ = false;
  deliverPointer(engine, InputEvent::Type::PointerMove, moveX_, moveY_);
}

void SdlInput::updatePause(Engine& engine) {
  // Losing focus and being minimised often come together. Joining them into one state sends a
  // single Pause, and Resume follows only when the window is both focused and visible again.
  const bool away = !focused_ || minimised_;
  if (away == pausedByWindow_) return;
  pausedByWindow_ = away;
  InputEvent e{away ? InputEvent::Type::Pause : InputEvent::Type::Resume};
  engine.deliver(e);
}

void SdlInput::poll(Engine& engine) {
  // The count covers one poll only, so a reader sees the wheel steps that arrived in the latest
  // one.
  wheelSteps_ = 0;
  const int dw = window_.drawableWidth(), dh = window_.drawableHeight();
  const int pw = window_.pointWidth(), ph = window_.pointHeight();
  // Drawable pixels for each window point, 2 on a typical high-density display. A window of no
  // size falls back to 1 instead of dividing by zero.
  const float sx = pw > 0 ? static_cast<float>(dw) / static_cast<float>(pw) : 1.0f;
  const float sy = ph > 0 ? static_cast<float>(dh) / static_cast<float>(ph) : 1.0f;
  // Pixel centres, so the top row of points lands inside the screen.
  auto mouseX = [&](int x) { return (static_cast<float>(x) + 0.5f) * sx; };
  // With 100 points over 200 pixels, the top row y = 0 gives 199 and the bottom row y = 99 gives
  // 1, both inside the screen.
  auto mouseY = [&](int y) { return static_cast<float>(dh) - (static_cast<float>(y) + 0.5f) * sy; };

  // Sent ahead of the waiting SDL events, so that pointer positions in this poll meet a known
  // screen size. A size of zero is ignored and the last real one kept.
  if (dw > 0 && dh > 0 && (dw != screenW_ || dh != screenH_)) {
    screenW_ = dw;
    screenH_ = dh;
    InputEvent e{InputEvent::Type::Screen};
    e.x = static_cast<float>(dw);
    e.y = static_cast<float>(dh);
    engine.deliver(e);
  }

  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        quitRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            quitRequested_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            // The release would go to another window: let go here so nothing stays held.
            if (owner_ != Owner::None) {
              owner_ = Owner::None;
              // The waiting move is dropped, and the release is placed where the input state last
              // saw the pointer, because a focus event has no position of its own.
              movePending_ = false;
              InputEvent up{InputEvent::Type::PointerUp};
              up.x = engine.input().pointerPosition().x;
              up.y = engine.input().pointerPosition().y;
              engine.deliver(up);
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Must be tested before the flag is cleared below. A window shown without having been
            // minimised or hidden asks for no reset.
            if (minimised_) timingReset_ = true;
            minimised_ = false;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: {
            const int w = window_.drawableWidth(), h = window_.drawableHeight();
            // SDL can send both of these events for one resize; comparing with the stored size
            // delivers a single Screen event.
            if (w > 0 && h > 0 && (w != screenW_ || h != screenH_)) {
              screenW_ = w;
              screenH_ = h;
              InputEvent e{InputEvent::Type::Screen};
              e.x = static_cast<float>(w);
              e.y = static_cast<float>(h);
              engine.deliver(e);
            }
            break;
          }
          default:
            break;
        }
        // Runs after each window event, whichever flag it changed; updatePause() sends something
        // only when the combined state differs.
        updatePause(engine);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of touches, marked with this id. They are skipped
        // because the finger events below already handle the touch.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        // Whoever presses first owns the pointer until it is released, so a mouse click during a
        // touch, or a second finger, is ignored.
        if (owner_ != Owner::None) break;
        owner_ = Owner::Mouse;
        flushMove(engine);
        deliverPointer(engine, InputEvent::Type::PointerDown, mouseX(ev.button.x),
                       mouseY(ev.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        if (owner_ != Owner::Mouse) break;
        owner_ = Owner::None;
        // The release carries its own final position, so the move still waiting is not needed.
        movePending_ = false;
        deliverPointer(engine, InputEvent::Type::PointerUp, mouseX(ev.button.x),
                       mouseY(ev.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID)
          hover_ = {mouseX(ev.motion.x), mouseY(ev.motion.y)};
        // Only a held pointer moves, as a finger does; hover is not part of the game's input.
        if (ev.motion.which == SDL_TOUCH_MOUSEID || owner_ != Owner::Mouse) break;
        movePending_ = true;
        moveX_ = mouseX(ev.motion.x);
        moveY_ = mouseY(ev.motion.y);
        break;
      case SDL_MOUSEWHEEL:
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With a flipped wheel SDL reports the opposite sign, so it is turned back and a step
        // means the same under either setting.
        wheelSteps_ += static_cast<float>(
            ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
        break;
      case SDL_FINGERDOWN:
        if (owner_ != Owner::None) break;
        owner_ = Owner::Finger;
        finger_ = ev.tfinger.fingerId;
        flushMove(engine);
        // Finger positions run from 0 to 1 with y down: y = 0.25 on a screen 1920 pixels high
        // becomes 1440 from the bottom.
        deliverPointer(engine, InputEvent::Type::PointerDown, ev.tfinger.x * dw,
                       (1.0f - ev.tfinger.y) * dh);
        break;
      case SDL_FINGERMOTION:
        // Other fingers may be on the screen at the same time; only the one that took the pointer
        // moves it.
        if (owner_ != Owner::Finger || ev.tfinger.fingerId != finger_) break;
        movePending_ = true;
        moveX_ = ev.tfinger.x * dw;
        moveY_ = (1.0f - ev.tfinger.y) * dh;
        break;
      case SDL_FINGERUP:
        if (owner_ != Owner::Finger || ev.tfinger.fingerId != finger_) break;
        owner_ = Owner::None;
        movePending_ = false;
        deliverPointer(engine, InputEvent::Type::PointerUp, ev.tfinger.x * dw,
                       (1.0f - ev.tfinger.y) * dh);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // For this event the number is a device index, while the removal, button and axis events
        // carry an instance id.
        openPad(ev.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        closePad(engine, ev.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const size_t pad = findPad(ev.cbutton.which);
        std::optional<Key> key = padKeyFor(ev.cbutton.button);
        // Buttons without a key and controllers that were not opened are ignored here.
        if (pad < pads_.size() && key)
          padKey(engine, pad, *key, ev.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        const size_t pad = findPad(ev.caxis.which);
        if (pad < pads_.size() && (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                                   ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY))
          padStick(engine, pad, ev.caxis.axis, ev.caxis.value);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The system repeats a key that is held down; only the first press and the release go on
        // to the game.
        if (ev.key.repeat) break;
        // Handled here and not delivered, so neither the press nor the release reaches the game or
        // a recording.
        if (ev.key.keysym.scancode == SDL_SCANCODE_F11) {
          if (ev.type == SDL_KEYDOWN) window_.toggleFullscreen();
          break;
        }
        std::optional<Key> key = keyFor(ev.key.keysym.scancode);
        if (!key) break;
        flushMove(engine);
        InputEvent e{ev.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp};
        e.key = *key;
        engine.deliver(e);
        break;
      }
      default:
        break;
    }
  }
  // Sends the last motion of this poll now, so that it counts for the current frame and not the
  // next.
  flushMove(engine);
}

}  // namespace engine
