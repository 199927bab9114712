// Affine 4×4 transforms (column-major) for node hierarchies, physics and drawing.
#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {

// A point in clip space: what a vertex shader hands on before the divide by w.
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
  // Column-major: m[column * 4 + row], as GL expects.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  static Mat4 trs(Vec3 position, const Quat& rotation, Vec3 scale);

  Mat4 operator*(const Mat4& o) const;
  // Inline: nodes place points through these many times a frame.
  Vec3 transformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // The full product with (p, 1), projection row included.
  Vec4 transformHomogeneous(Vec3 p) const;
  Vec3 transformDirection(Vec3 d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
  }
  Mat4 inverse() const;
  Vec3 translation() const { return {m[12], m[13], m[14]}; }
};

}  // namespace engine
