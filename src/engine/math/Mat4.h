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
  Vec3 transformPoint(Vec3 p) const;
  // The full product with (p, 1), projection row included.
  Vec4 transformHomogeneous(Vec3 p) const;
  Vec3 transformDirection(Vec3 d) const;
  Mat4 inverse() const;
  Vec3 translation() const { return {m[12], m[13], m[14]}; }
};

}  // namespace engine
