// The autoplay bot's eyes and judgement: it probes the track ahead of the runner with the
// collision queries the game has (obstacles by lane and height, the ground the runner stands
// on), predicts the runner's steps with the game's own motion step, and picks the lane change,
// jump or duck that gets him through, and when to make it. AutoplayBot turns its answer into input.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {
class Engine;
}
namespace game {
struct RunnerState;
}

namespace app {

// Left2 and Right2: two lane changes, the second a frame after the first.
enum class PilotAction : uint8_t { None, Left, Right, Jump, Duck, Left2, Right2 };

const char* pilotActionName(PilotAction action);

class TrackPilot {
 public:
  // What the pilot did so far, for statistics and benchmarks.
  struct Counters {
    uint64_t casts = 0;       // line casts made
    uint64_t searches = 0;    // plan searches (a hazard ahead with no committed answer)
    uint64_t rollouts = 0;    // predicted runs through the steps ahead
    uint64_t modelSteps = 0;  // physics steps of the runner's motion the predictions ran
    uint64_t actions = 0;     // actions handed out
    // Baselines (the run with no action) moved up from the one before instead of run again.
    uint64_t baselinesCarried = 0;
    // Shortcut answers checked against the full run, and those that differed from it.
    uint64_t shortcutsChecked = 0;
    uint64_t shortcutMisses = 0;
  };

  TrackPilot();
  ~TrackPilot();
  TrackPilot(const TrackPilot&) = delete;
  TrackPilot& operator=(const TrackPilot&) = delete;

  // Looks at the run and answers the action to give in this frame, or None. `stepsBefore` is
  // the number of physics steps the coming frame runs before the game reads its input. Does
  // nothing (None) while no run is on. Never allocates once the scene is running.
  PilotAction think(engine::Engine& engine, int stepsBefore);

  // The runner's state after the coming physics step as the pilot foresees it, given no new
  // input; false when it cannot tell (no run, or the step leaves the track it has seen, or
  // the runner would crash there). Learns the track as think() does.
  bool predictStep(engine::Engine& engine, game::RunnerState& next);

  // Forgets the track (a new scene).
  void reset();
  // Off: every predicted run is stepped in full and every candidate answer tried, none read
  // off the runs already made. The answers are the same either way, only slower; for checking
  // that they are.
  void setShortcuts(bool on);
  // On: each predicted run a shortcut answers is also stepped in full, and any difference
  // counted (Counters::shortcutMisses). Slower; for tests.
  void checkShortcuts(bool on);
  // The lane the pilot would like to be in for coins, -1..1, or 2 when it has no wish.
  int coinLane() const;
  // Steps from its last look until the runner, given nothing more, would crash, as the pilot
  // then foresaw it; -1 when he would get through all it looked at.
  int foreseenCrash() const;
  const Counters& counters() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app
