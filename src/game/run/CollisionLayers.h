// The game's collision and render layers by name, and the layer masks its casts use. Content
// sets the same numbers on nodes ("layer" in scene and template files) and in the scene's
// layerCollisionMatrix (sensors touch obstacles), so the numbers never change.
#pragma once

#include <cstdint>

namespace game::layers {

constexpr int kDefault = 0;
// The runner's front and side sensors and the pickups; taps on the menus pass through them.
constexpr int kSensors = 2;
// The HUD and menu nodes that the HUD camera draws.
constexpr int kHud = 5;
// Track ground, the only ground elements are placed on and pits are confirmed against.
constexpr int kGround = 9;
// Obstacles the sensors run into.
constexpr int kObstacles = 10;
// Raised ground the runner can stand on as well, such as a bridge deck.
constexpr int kRaisedGround = 12;

constexpr uint32_t maskOf(int layer) {
  return 1u << layer;
}

// What the runner stands on.
constexpr uint32_t kStandableMask = maskOf(kGround) | maskOf(kRaisedGround);
// What a tap on the HUD camera's view may hit.
constexpr uint32_t kTapMask = ~maskOf(kSensors);

}  // namespace game::layers
