// The autoplay bot: an input device that plays the game through the real input path. It wraps
// the player's own device (SDL, a script, or none), polls it first, and then adds key presses,
// swipes and menu taps of its own through Engine::deliver, so that a recorder writes them
// like any other input and a recorded autoplay run replays without the bot. Any input of the
// player hands control to him for a few seconds. Used by the headless runner (--autoplay) and
// by the desktop window's demo mode.
#pragma once

#include <cstdint>
#include <optional>

#include "app/TrackPilot.h"
#include "engine/input/InputState.h"
#include "engine/loop/EngineSystem.h"
#include "engine/math/Vec3.h"
#include "game/run/MenuEvents.h"

namespace game {
class InGameScript;
class MenuScript;
}  // namespace game

namespace app {

class AutoplayBot : public engine::InputDevice {
 public:
  enum class Style : uint8_t {
    Keys,    // arrow keys
    Swipes,  // pointer strokes from the middle of the screen
  };
  struct Settings {
    // The bot stays quiet for this long after the player's last key or pointer press, seconds.
    double takeoverSeconds = 4.0;
    // Taps "Tap to play" on the main menu.
    bool startRuns = true;
    // Taps "Play" on the game-over menu, so that a demo goes on run after run.
    bool replayAfterGameOver = false;
    // A menu is on screen this long before the bot taps it, seconds.
    double menuDelaySeconds = 0.25;
    Style style = Style::Keys;
  };

  // `player`: the device whose input takes over; may be null. Not owned.
  explicit AutoplayBot(engine::InputDevice* player = nullptr);
  AutoplayBot(engine::InputDevice* player, Settings settings);

  // Polls the player's device, then plays unless the player has control.
  void poll(engine::Engine& engine) override;

  void setPlayerDevice(engine::InputDevice* player) { player_ = player; }
  Settings& settings() { return settings_; }
  // Off: the bot only passes the player's input on.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  // The player pressed something within the last takeoverSeconds (as of the last poll).
  bool playerInControl() const { return playerInControl_; }

  // Events the bot delivered itself, and the pilot's own counts.
  uint64_t eventsDelivered() const { return delivered_; }
  const TrackPilot::Counters& pilotCounters() const { return pilot_.counters(); }

 private:
  enum class Gesture : uint8_t { None, Swipe };

  bool sawPlayerInput(const engine::InputState& in) const;
  void resolve(engine::Engine& engine);
  void continueGesture(engine::Engine& engine);
  void tapNode(engine::Engine& engine, const char* path);
  void act(engine::Engine& engine, PilotAction action);
  void deliver(engine::Engine& engine, const engine::InputEvent& event);
  // Physics steps the coming frame runs before the game reads its input.
  static int stepsBeforeInput(const engine::Engine& engine);

  engine::InputDevice* player_;
  Settings settings_;
  TrackPilot pilot_;
  bool enabled_ = true;
  bool playerInControl_ = false;
  double lastPlayerInput_ = -1e9;

  uint64_t generation_ = ~0ull;
  const engine::Engine* engine_ = nullptr;
  game::InGameScript* run_ = nullptr;
  game::MenuScript* menus_ = nullptr;
  // The menu seen on screen last poll; empty before the first.
  std::optional<game::MenuIDs> shownMenu_;
  double menuShownAt_ = 0;

  Gesture gesture_ = Gesture::None;
  uint64_t gestureFrame_ = 0;  // frame of the pointer's press
  engine::Vec2 gestureFrom_, gestureTo_;
  uint64_t delivered_ = 0;
  // The second press of a double lane change, due in the next frame.
  PilotAction second_ = PilotAction::None;
};

}  // namespace app
