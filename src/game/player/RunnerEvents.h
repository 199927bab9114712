// What the runner's controller tells the presentation (HUD, sound) about the runner, raised
// from its frame and physics steps; MenuScript and SoundManager subscribe at start. Listeners
// are called at once, so what they do lands in the same place of the step that raised it.
#pragma once

#include <cstdint>

#include "engine/scene/Signal.h"

namespace game {

enum class RunnerEvent : int32_t {
  Ducked,      // a duck began: the footsteps stop
  StoodUp,     // a duck ended on the ground: the footsteps resume
  Landed,      // down on the ground after a jump or dive: the landing sound
  DeathBegan,  // the death scene began: the footsteps stop and the HUD leaves
  PitSinking,  // a step of sinking into a pit: the HUD leaves
};

using RunnerEvents = engine::Signal<RunnerEvent>;

}  // namespace game
