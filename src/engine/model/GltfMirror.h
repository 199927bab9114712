// glTF is right-handed and the engine left-handed, both y up: a file's z runs the other way.
// The reader and the writer pass every position, rotation and matrix through these, so a
// model made in any glTF editor shows as it did there, unmirrored.
#pragma once

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine::gltf {

inline Vec3 mirror(Vec3 v) {
  return {v.x, v.y, -v.z};
}
inline Quat mirror(const Quat& q) {
  return {-q.x, -q.y, q.z, q.w};
}
// S·M·S with S = diag(1, 1, -1, 1).
inline Mat4 mirror(const Mat4& m) {
  Mat4 out = m;
  for (int i : {2, 6, 14, 8, 9, 11}) out.m[i] = -out.m[i];
  return out;
}

}  // namespace engine::gltf
