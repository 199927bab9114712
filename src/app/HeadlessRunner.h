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

// What follows the last run.
enum class AfterRuns {
  TearDown,  // the engine and its scene are destroyed as at any scene's end (tests, benchmarks)
  // The process ends: once everything written is flushed it exits without taking the scene
  // apart node by node, which the operating system does at once. Sanitizer builds tear down
  // all the same, so that their leak check still sees the whole run.
  ExitProcess,
};

// Runs the options' scene to its end; returns the process exit code: 0 done, 1 bad content
// or input script, 2 bad options. JSON lines go to `out`, messages to `err`.
int runHeadless(const Options& options, std::ostream& out, std::ostream& err,
                AfterRuns after = AfterRuns::TearDown);

// The scene a run loads when none is given.
std::string defaultSceneFile();

}  // namespace app
