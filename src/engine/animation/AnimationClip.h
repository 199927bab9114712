// A key-framed clip: named length and tracks, each moving one property of one node below the
// animator. Built by AnimatorController from content; sampled by Animator every frame.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {

// The local transform part a track drives.
enum class AnimatedProperty { Position, Rotation, Scale };

// "position", "rotation" or "scale", as content spells them.
const char* animatedPropertyName(AnimatedProperty property);

struct Keyframe {
  float time = 0.0f;  // seconds from the clip's start, 0 to the clip's length
  // Position or scale; for rotation the Euler angles in degrees as content gave them.
  Vec3 value{};
  Quat rotation{};  // the rotation key as a quaternion (rotation tracks only)
};

struct AnimationTrack {
  // Slash path of names below the animator's node; "" is the animator's node itself.
  std::string nodePath;
  AnimatedProperty property = AnimatedProperty::Position;
  // At least one key, times strictly increasing.
  std::vector<Keyframe> keys;
  // Each key held until the next one instead of blending toward it (flashing lights).
  bool step = false;

  // Linear between neighbouring keys; the first value before the first key, the last after
  // the last key. For position and scale tracks.
  Vec3 sampleVector(float time) const;
  // Spherical between neighbouring keys, the same holds before and after. For rotation tracks.
  Quat sampleRotation(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds, above 0
  std::vector<AnimationTrack> tracks;
};

// The shorter-arc spherical blend from a (t = 0) to b (t = 1); t is clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);

}  // namespace engine
