// Matrix products and inverses through glm, which stays inside the engine.
#include "engine/math/Mat4.h"

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

namespace {
// Builds, multiplies and inverts matrices stored column by column, with the translation in
// elements 12 to 14. glm uses the same layout, so values are copied across without transposing.
glm::mat4 toGlm(const Mat4& a) {
  return glm::make_mat4(a.m);
}
Mat4 fromGlm(const glm::mat4& g) {
  Mat4 r;
  std::memcpy(r.m, glm::value_ptr(g), sizeof r.m);
  return r;
}
}  // namespace

// Scales, then rotates, then moves. The quaternion must have unit length, or the axes are
// distorted. A half turn about z (z = 1, the rest 0) with scale 2 gives m[0] = (1 - 2) * 2 = -2.
Mat4 Mat4::trs(Vec3 p, const Quat& q, Vec3 s) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Mat4 r;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = 2 * (xy + wz) * s.x;
  r.m[2] = 2 * (xz - wy) * s.x;
  r.m[3] = 0;
  r.m[4] = 2 * (xy - wz) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = 2 * (yz + wx) * s.y;
  r.m[7] = 0;
  r.m[8] = 2 * (xz + wy) * s.z;
  r.m[9] = 2 * (yz - wx) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = p.x;
  r.m[13] = p.y;
  r.m[14] = p.z;
  r.m[15] = 1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  return fromGlm(toGlm(*this) * toGlm(o));
}

// The fourth component is left undivided; it is 1 for a matrix from trs.
Vec4 Mat4::transformHomogeneous(Vec3 p) const {
  return {
      m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
      m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
}

// A zero scale makes the determinant zero, and the result is then not finite.
Mat4 Mat4::inverse() const {
  return fromGlm(glm::inverse(toGlm(*this)));
}

}  // namespace engine
