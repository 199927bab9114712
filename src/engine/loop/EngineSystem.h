// The two interfaces through which facilities take part in the frame loop: an EngineSystem
// (collision detection, drawing, audio, tracing) and an InputDevice (the frame's input). Kept
// apart from Engine.h so that their implementations need not see the engine and its scene.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Engine;

// A facility that takes part in the frame: collision detection after each physics step,
// drawing, audio. Each hook is optional.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Right after the frame's input arrived, before any hook sees it.
  virtual void afterInput(Engine&) {}
  // After every physics step's hooks: collision detection and contact-begin hooks.
  virtual void afterPhysicsStep(Engine&) {}
  // Once per frame, after the frame hooks and the due delayed calls.
  virtual void render(Engine&) {}
  // Once per frame, after every system has drawn and before the end-of-frame routines: work
  // that draws nothing, such as handing finished transfers to the game.
  virtual void afterFrame(Engine&) {}
  // After each scene load, with the scene file's "settings" object (may be null).
  virtual void onSceneLoaded(Engine&, const nlohmann::json& /*settings*/) {}
};

// Feeds the input state at the top of every frame.
class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual void poll(Engine& engine) = 0;
};

}  // namespace engine
