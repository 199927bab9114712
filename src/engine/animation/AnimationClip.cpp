// Key look-up and interpolation for clip tracks. Runs every frame for every animated node, so
// it only searches and blends; nothing here allocates.
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

const char* animatedPropertyName(AnimatedProperty property) {
  switch (property) {
    case AnimatedProperty::Position:
      return "position";
    case AnimatedProperty::Rotation:
      return "rotation";
    case AnimatedProperty::Scale:
      return "scale";
  }
  return "position";
}

namespace {

// The key at or before `time` (index) and the blend weight toward the one after it.
struct KeySpan {
  size_t index;
  float weight;
};

KeySpan findSpan(const std::vector<Keyframe>& keys, float time) {
  if (keys.size() < 2 || time <= keys.front().time) return {0, 0.0f};
  if (time >= keys.back().time) return {keys.size() - 1, 0.0f};
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const Keyframe& k) { return t < k.time; });
  size_t i = static_cast<size_t>(after - keys.begin()) - 1;
  float span = keys[i + 1].time - keys[i].time;
  return {i, (time - keys[i].time) / span};
}

}  // namespace

Vec3 AnimationTrack::sampleVector(float time) const {
  KeySpan s = findSpan(keys, time);
  if (s.weight <= 0.0f || step) return keys[s.index].value;
  return Vec3::lerp(keys[s.index].value, keys[s.index + 1].value, s.weight);
}

Quat AnimationTrack::sampleRotation(float time) const {
  KeySpan s = findSpan(keys, time);
  if (s.weight <= 0.0f || step) return keys[s.index].rotation;
  return slerp(keys[s.index].rotation, keys[s.index + 1].rotation, s.weight);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same turn; going through the nearer one takes the short way round.
  Quat e = b;
  if (d < 0.0f) {
    d = -d;
    e = {-b.x, -b.y, -b.z, -b.w};
  }
  float wa = 1.0f - t;
  float wb = t;
  // Nearly the same rotation: the sine below would divide by almost nothing.
  if (d < 0.9995f) {
    float theta = std::acos(d);
    float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quat{a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb, a.w * wa + e.w * wb}
      .normalized();
}

}  // namespace engine
