// The one place that tells the engine which component types exist.
#pragma once

namespace app {

// Idempotent: registers the engine's own components and the game's.
void registerGameComponents();

}  // namespace app
