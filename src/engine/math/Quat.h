// Rotations as unit quaternions, with the engine's Euler convention: degrees, applied z, then
// x, then y; y up, left-handed, a positive yaw turns +z toward +x. Used by scene nodes.
#pragma once

#include "engine/math/Vec3.h"

namespace engine {

struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat identity() { return {}; }
  // Turn of `degrees` about `axis` (any length above zero).
  static Quat angleAxis(float degrees, Vec3 axis);
  // Euler angles in degrees; the vector is turned about z first, then x, then y.
  static Quat euler(Vec3 degrees);
  // The shortest turn that takes direction `from` onto direction `to`.
  static Quat fromToRotation(Vec3 from, Vec3 to);

  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;

  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const;
  constexpr bool operator==(const Quat&) const = default;

  // Angle in degrees between two rotations, 0 for the same turn (q and -q alike).
  static float angle(const Quat& a, const Quat& b);
};

// An angle in degrees brought into [0, 360).
float wrapDegrees(float degrees);

}  // namespace engine
