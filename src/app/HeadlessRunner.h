// The headless runner: the same game with no window and no sound card, on a virtual clock
// (exact frames), with scripted input, traces and a summary on stdout. Used by `getaway
// --headless`, by tests and by benchmarks.
#pragma once

#include <iosfwd>

#include "app/CommandLine.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/ScreenRenderer.h"

namespace app {

// What a headless engine runs with: the collision world, a sound device that advances with
// game time, and the screen controls' pointer handling (popups and cards take clicks; nothing
// is drawn). Declared before the engine it is attached to, so that it outlives it.
struct HeadlessSystems {
  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  engine::ScreenRenderer screenControls;
  void attachTo(engine::Engine& engine);
};

// Runs the options' scene to its end; returns the process exit code: 0 done, 1 bad content
// or input script, 2 bad options. JSON lines go to `out`, messages to `err`.
int runHeadless(const Options& options, std::ostream& out, std::ostream& err);

// The scene a run loads when none is given.
std::string defaultSceneFile();

}  // namespace app
