// Quaternion maths for the scene graph; the Euler read-back follows the z-x-y order.
#include "engine/math/Quat.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
}  // namespace

float wrapDegrees(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // -1e-8 + 360 rounds to 360 in float: that is 0.
  if (a >= 360.0f) a = 0.0f;
  return a;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  float h = degrees * kDegToRad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
  // The product about y, then x, then z, multiplied out: nodes are turned this way every step.
  const float hx = d.x * kDegToRad * 0.5f, hy = d.y * kDegToRad * 0.5f, hz = d.z * kDegToRad * 0.5f;
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  return {cz * cy * sx + cx * sy * sz, cz * cx * sy - cy * sx * sz, cx * cy * sz - sx * sy * cz,
          cx * cy * cz + sx * sy * sz};
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized();
  Vec3 b = to.normalized();
  float d = Vec3::dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: any axis across `a` will do; pick a stable one.
    Vec3 axis = Vec3::cross(Vec3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return identity();
  const float inv = 1.0f / m;
  return {x * inv, y * inv, z * inv, w * inv};
}

Vec3 Quat::operator*(Vec3 v) const {
  // v' = v + 2w(q×v) + 2q×(q×v)
  Vec3 q{x, y, z};
  Vec3 t = Vec3::cross(q, v) * 2.0f;
  return v + t * w + Vec3::cross(q, t);
}

Vec3 Quat::eulerAngles() const {
  // Rotation matrix entries of R = Ry·Rx·Rz that the decomposition needs.
  float m02 = 2.0f * (x * z + w * y);
  float m12 = 2.0f * (y * z - w * x);
  float m22 = 1.0f - 2.0f * (x * x + y * y);
  float m10 = 2.0f * (x * y + w * z);
  float m11 = 1.0f - 2.0f * (x * x + z * z);
  float m00 = 1.0f - 2.0f * (y * y + z * z);
  float m20 = 2.0f * (x * z - w * y);
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.9999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: y and z turn about the same axis, so z carries none.
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {wrapDegrees(ex * kRadToDeg), wrapDegrees(ey * kRadToDeg), wrapDegrees(ez * kRadToDeg)};
}

float Quat::angle(const Quat& a, const Quat& b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

}  // namespace engine
