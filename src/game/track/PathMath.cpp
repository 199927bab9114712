// Path maths in single precision throughout, as the stored records were made with it: the
// bake's parameter accumulates its step in a float, so the sample positions depend on that.
#include "game/track/PathMath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/SceneNode.h"

namespace game::path {

using engine::Vec2;
using engine::Vec3;

Vec3 Interp(std::span<const Vec3> pts, float t) {
  if (pts.size() < 4) {
    if (pts.empty()) return Vec3{};
    return pts[std::min<size_t>(1, pts.size() - 1)];
  }
  // Written so that NaN lands on 0 as well.
  if (!(t >= 0.0f)) t = 0.0f;
  // Values between 1 and 2 are let through and extend the last segment's cubic past the end point.
  if (t > 2.0f) t = 2.0f;
  const int n = static_cast<int>(pts.size()) - 3;
  const float scaled = t * static_cast<float>(n);
  // The cap keeps i + 3 inside the table. At t = 1 with 50 segments, i is 49 and u is 1, which
  // gives the end point c.
  const int i = std::min(static_cast<int>(std::floor(scaled)), n - 1);
  const float u = scaled - static_cast<float>(i);
  const Vec3 a = pts[i];
  const Vec3 b = pts[i + 1];
  const Vec3 c = pts[i + 2];
  const Vec3 d = pts[i + 3];
  return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * (u * u * u) +
                 (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) + (-a + c) * u + 2.0f * b);
}

// Heading in the x-z plane, y ignored, in degrees from +x towards +z. For (0, 0, -1) atan2 gives
// -90, returned as 270.
float PosAngleofVector(Vec3 InputVector) {
  float angle = std::atan2(InputVector.z, InputVector.x) * kDegreesPerRadian;
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}

// Folds the heading to between -180 and 180: 270 becomes -90, while exactly 180 stays 180.
float signedHeading(Vec3 InputVector) {
  float angle = PosAngleofVector(InputVector);
  if (angle > 180.0f) angle -= 360.0f;
  return angle;
}

// Turns x towards y for a positive angle in degrees: (1, 0) by 90 gives (0, 1), up to rounding.
Vec2 rotateAlongZAxis(Vec2 inputVector, float angletoRotate) {
  const float r = angletoRotate / kDegreesPerRadian;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {inputVector.x * c - inputVector.y * s, inputVector.x * s + inputVector.y * c};
}

// Reorders only the range from startIndex up to, but not including, endIndex, in place, and
// returns the same vector.
std::vector<engine::SceneNode*>& SortCPsbyName(std::vector<engine::SceneNode*>& CPs, int startIndex,
                                               int endIndex) {
  startIndex = std::max(startIndex, 0);
  endIndex = std::min(endIndex, static_cast<int>(CPs.size()));
  if (endIndex <= startIndex) return CPs;
  // The nodes are looked up in this copy because CPs is overwritten as the loop goes.
  std::vector<engine::SceneNode*> copied(CPs.begin() + startIndex, CPs.begin() + endIndex);
  std::vector<std::string> names;
  names.reserve(copied.size());
  for (engine::SceneNode* n : copied) names.push_back(n->name());
  std::sort(names.begin(), names.end());
  for (size_t k = 0; k < names.size(); ++k) {
    for (engine::SceneNode* n : copied) {
      if (n->name() == names[k]) {
        CPs[startIndex + k] = n;
        break;
      }
    }
  }
  return CPs;
}

std::vector<Vec3> PathControlPointGenerator(std::span<const Vec3> path) {
  const size_t m = path.size();
  if (m == 0) return {};
  std::vector<Vec3> out(m + 2);
  std::copy(path.begin(), path.end(), out.begin() + 1);
  const Vec3 first = path[0];
  const Vec3 last = path[m - 1];
  if (m == 1) {
    out[0] = first;
    out[2] = first;
    return out;
  }
  // Each guide mirrors the neighbour through the end point: x values 0, 10, 30 get guides at -10
  // and 50.
  out[0] = first + (first - path[1]);
  out[m + 1] = last + (last - path[m - 2]);
  // A closed path, its ends within 0.00001 of each other, takes its guides from across the seam
  // instead, so the curve passes through the join in one direction.
  if ((first - last).sqrMagnitude() < 1e-10f) {
    out[0] = path[m - 2];
    out[m + 1] = path[1];
  }
  return out;
}

// Walks the curve in tiny steps and stores a sample each time the distance since the last stored
// one reaches the spacing. Equal steps of t then mean nearly equal distances. A length of 3000
// over 51 slots gives a spacing of 60.
std::vector<Vec3> ParameterizeCPs(std::span<const Vec3> pts) {
  // Not even one control point between the guides: nothing to resample.
  if (pts.size() < 3) return {};
  const float total = PathLength(pts);
  const float spacing = total / static_cast<float>(kResampledSlots - 1);
  std::vector<Vec3> slots(kResampledSlots);
  slots[0] = pts[1];
  int nextSlot = 1;
  float accumulated = 0.0f;
  Vec3 previous = pts[1];
  for (float t = 0.0f; t <= 1.0f; t += 0.000001f) {
    const Vec3 sample = Interp(pts, t);
    accumulated += Vec3::distance(previous, sample);
    if (accumulated >= spacing) {
      // The table has no slot for a further sample; the last slot is overwritten below anyway.
      if (nextSlot < kResampledSlots) slots[nextSlot++] = sample;
      accumulated = 0.0f;
    }
    previous = sample;
  }
  // Sets the exact end point, so rounding in the walk can't move the end of the path.
  slots[kResampledSlots - 1] = pts[pts.size() - 2];
  return PathControlPointGenerator(slots);
}

// Sums straight chords between samples, 20 steps per point: 53 points give 1060 steps. With fewer
// than four points Interp returns one fixed point, so the length is 0.
float PathLength(std::span<const Vec3> pathPoints) {
  const int s = 20 * static_cast<int>(pathPoints.size());
  if (s < 1) return 0.0f;
  float length = 0.0f;
  Vec3 previous = Interp(pathPoints, 0.0f);
  for (int i = 1; i <= s; ++i) {
    const Vec3 sample = Interp(pathPoints, static_cast<float>(i) / static_cast<float>(s));
    length += Vec3::distance(previous, sample);
    previous = sample;
  }
  return length;
}

}  // namespace game::path
