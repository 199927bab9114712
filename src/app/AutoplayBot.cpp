// The bot's hands: the player's device first, then menu taps, keys and strokes for the pilot's
// answers, each a plain input event delivered as a device would.
#include "app/AutoplayBot.h"

#include "engine/loop/Engine.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/SceneNode.h"
#include "game/presentation/MenuScript.h"
#include "game/run/InGameScript.h"

namespace app {

AutoplayBot::AutoplayBot(engine::InputDevice* player) : AutoplayBot(player, Settings{}) {}

AutoplayBot::AutoplayBot(engine::InputDevice* player, Settings settings)
    : player_(player), settings_(settings) {}

// Counts only fresh presses, so a held key or pointer does not renew the takeover by itself. poll
// asks this after the player's device has delivered and before the bot delivers anything in that
// frame, so the bot's own presses of the frame are not taken for the player's.
bool AutoplayBot::sawPlayerInput(const engine::InputState& in) const {
  if (in.pointerPressed()) return true;
  for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k)
    if (in.keyPressed(static_cast<engine::Key>(k))) return true;
  return false;
}

// Counts the bot's own events only; the player's device reaches the engine without passing through
// here.
void AutoplayBot::deliver(engine::Engine& engine, const engine::InputEvent& event) {
  engine.deliver(event);
  ++delivered_;
}

// How many fixed steps fall due by the end of this frame, from 0 up to the clock's limit per
// frame. With a step of 0.02 s, 50 steps done, the time at 1.0167 and a frame of 0.0167, the frame
// ends at 1.0333, which holds 51 whole steps, so 1 is due.
int AutoplayBot::stepsBeforeInput(const engine::Engine& engine) {
  const engine::Clock& c = engine.clock();
  const double step = c.stepDuration();
  const double frameEnd = c.timeExact() + c.frameDuration();
  // The small addition keeps a quotient that rounding left just under a whole number, such as
  // 2.9999999, from losing a step.
  const double due = std::floor(frameEnd / step + 1e-6) - static_cast<double>(c.stepCount());
  return due < 0 ? 0 : (due > c.maxStepsPerFrame() ? c.maxStepsPerFrame() : static_cast<int>(due));
}

void AutoplayBot::resolve(engine::Engine& engine) {
  // The component pointers are not owned and are reused only while the engine and its scene's
  // destroy generation stay the same; a change in either means looking both up again.
  if (engine_ == &engine && generation_ == engine.scene().destroyGeneration()) return;
  engine_ = &engine;
  generation_ = engine.scene().destroyGeneration();
  engine::SceneNode* player = engine.scene().find("Player");
  engine::SceneNode* menus = engine.scene().find("MenuGroup");
  run_ = player ? player->getComponent<game::InGameScript>() : nullptr;
  menus_ = menus ? menus->getComponent<game::MenuScript>() : nullptr;
}

// Spreads a stroke over frames: pressed by act in frame 100, it moves in 101 and lets go in 102,
// or at the first later poll.
void AutoplayBot::continueGesture(engine::Engine& engine) {
  const uint64_t frame = engine.clock().frameCount();
  if (gesture_ == Gesture::Swipe) {
    if (frame == gestureFrame_ + 1) {
      deliver(engine, {engine::InputEvent::Type::PointerMove, gestureTo_.x, gestureTo_.y});
    } else if (frame >= gestureFrame_ + 2) {
      deliver(engine, {engine::InputEvent::Type::PointerUp, gestureTo_.x, gestureTo_.y});
      gesture_ = Gesture::None;
    }
  }
}

// Does nothing if the button or the HUD camera is missing. No tap is remembered, so poll taps
// again in each frame in which its conditions still hold.
void AutoplayBot::tapNode(engine::Engine& engine, const char* path) {
  engine::SceneNode* button = engine.scene().findPath(path);
  engine::SceneNode* camNode = engine.scene().findPath("HUDMainGroup/HUDCamera");
  auto* cam = camNode ? camNode->getComponent<engine::Camera>() : nullptr;
  if (!button || !cam) return;
  const engine::InputState& in = engine.input();
  const engine::Vec3 s =
      cam->worldToScreenPoint(button->position(), in.screenWidth(), in.screenHeight());
  gestureFrom_ = {std::round(s.x), std::round(s.y)};
  // Pressed and let go in one frame, as a quick click is: the menus take it in this frame.
  deliver(engine, {engine::InputEvent::Type::PointerDown, gestureFrom_.x, gestureFrom_.y});
  deliver(engine, {engine::InputEvent::Type::PointerUp, gestureFrom_.x, gestureFrom_.y});
}

void AutoplayBot::act(engine::Engine& engine, PilotAction action) {
  // A double move is split: this call makes the first half, and second_ keeps the other for a
  // later poll.
  if (action == PilotAction::Left2 || action == PilotAction::Right2) {
    action = action == PilotAction::Left2 ? PilotAction::Left : PilotAction::Right;
    second_ = action;
  }
  if (action == PilotAction::None) return;
  // While a stroke is still under way the action goes out as a key instead.
  if (settings_.style == Style::Swipes && gesture_ == Gesture::None) {
    const engine::InputState& in = engine.input();
    const float w = static_cast<float>(in.screenWidth());
    const float h = static_cast<float>(in.screenHeight());
    // The width sets the length of vertical strokes too. At 1280x720 a stroke starts at (640, 360)
    // and is about 213 long, so Left ends at x 427 and Jump at y 573.
    const float len = w / 6.0f;
    gestureFrom_ = {std::round(w * 0.5f), std::round(h * 0.5f)};
    engine::Vec2 d{0, 0};
    switch (action) {
      case PilotAction::Left:
        d = {-len, 0};
        break;
      case PilotAction::Right:
        d = {len, 0};
        break;
      case PilotAction::Jump:
        d = {0, len};
        break;
      case PilotAction::Duck:
        d = {0, -len};
        break;
      default:
        break;
    }
    gestureTo_ = {std::round(gestureFrom_.x + d.x), std::round(gestureFrom_.y + d.y)};
    gesture_ = Gesture::Swipe;
    gestureFrame_ = engine.clock().frameCount();
    deliver(engine, {engine::InputEvent::Type::PointerDown, gestureFrom_.x, gestureFrom_.y});
    return;
  }
  engine::InputEvent e{engine::InputEvent::Type::KeyTap};
  switch (action) {
    case PilotAction::Left:
      e.key = engine::Key::Left;
      break;
    case PilotAction::Right:
      e.key = engine::Key::Right;
      break;
    case PilotAction::Jump:
      e.key = engine::Key::Up;
      break;
    case PilotAction::Duck:
      e.key = engine::Key::Down;
      break;
    default:
      return;
  }
  deliver(engine, e);
}

void AutoplayBot::poll(engine::Engine& engine) {
  if (player_) player_->poll(engine);
  const double now = engine.clock().timeExact();
  if (sawPlayerInput(engine.input())) lastPlayerInput_ = now;
  playerInControl_ = now - lastPlayerInput_ < settings_.takeoverSeconds;
  // Must come before the return below, so that a stroke already begun is let go even when the
  // player takes over or the bot is switched off.
  continueGesture(engine);
  if (!enabled_ || playerInControl_) return;

  resolve(engine);
  if (!run_ || !menus_) return;
  const game::MenuIDs menu = menus_->CurrentMenu;
  // Each change of menu restarts the delay before the bot may tap.
  if (menu != shownMenu_) {
    shownMenu_ = menu;
    menuShownAt_ = now;
  }
  const bool menuReady = now - menuShownAt_ >= settings_.menuDelaySeconds;
  if (gesture_ == Gesture::None && menuReady) {
    if (menus_->isMenuShown(game::MenuIDs::MainMenu) && settings_.startRuns &&
        run_->isGamePaused()) {
      tapNode(engine, "MenuGroup/MainMenu/Buttons/Button_TapToPlay");
      return;
    }
    if (menus_->isMenuShown(game::MenuIDs::GameOverMenu) && settings_.replayAfterGameOver) {
      tapNode(engine, "MenuGroup/GameOver/Buttons/Button_Play");
      return;
    }
  }
  if (run_->isGamePaused()) return;
  if (second_ != PilotAction::None) {
    // A key, not a stroke: the first stroke of the pair is still on the screen.
    const Style style = settings_.style;
    settings_.style = Style::Keys;
    act(engine, second_);
    settings_.style = style;
    second_ = PilotAction::None;
    return;
  }
  // A stroke is read a frame or two after its press; a key in the same frame.
  const int lead = settings_.style == Style::Swipes ? 1 : 0;
  // The pilot is told how many steps will pass before its answer is read: with 1 step due, that is
  // 1 for keys and 2 for swipes.
  act(engine, pilot_.think(engine, stepsBeforeInput(engine) + lead));
}

}  // namespace app
