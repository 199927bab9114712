// The maths of a patch's path, free of any scene: the Catmull-Rom evaluation and headings the
// path geometry uses every physics step, and the guide-point, resampling and length steps of
// the bake. CheckPointsMain, PathLineDrawer, the bake tool and the patch builder call them.
#pragma once

#include <span>
#include <vector>

#include "engine/math/Vec3.h"

namespace engine {
class SceneNode;
}

namespace game::path {

// Degrees per radian as the game counts them (not 180 / pi).
inline constexpr float kDegreesPerRadian = 57.3f;
// Slots of a resampled table before the guide points are added: slot 0 is the first control
// point, slot 50 the last.
inline constexpr int kResampledSlots = 51;
// Points of a baked record: the resampled slots and one guide point at each end.
inline constexpr int kBakedPoints = kResampledSlots + 2;

// Uniform Catmull-Rom spline through `pts`, whose first and last points are guide points the
// curve does not reach. t is clamped to [0, 2]: 0 gives pts[1], 1 the last real point, and
// t above 1 runs on along the last section's cubic. Fewer than 4 points make no spline: the
// answer is then pts[1] (or pts[0], or zero for an empty table), never a read past the table.
engine::Vec3 Interp(std::span<const engine::Vec3> pts, float t);

// Heading of a vector in the ground plane: atan2(z, x) in degrees (57.3 per radian), in
// [0, 360).
float PosAngleofVector(engine::Vec3 InputVector);
// The same heading brought into (-180, 180], as every caller uses it.
float signedHeading(engine::Vec3 InputVector);

// Turns a ground-plane vector counter-clockwise by `angletoRotate` degrees (57.3 per radian).
engine::Vec2 rotateAlongZAxis(engine::Vec2 inputVector, float angletoRotate);

// Reorders CPs[startIndex .. endIndex-1] by name as text, in place, and returns CPs. Each
// sorted slot receives the first node of that name, so of two equal names one node is lost.
std::vector<engine::SceneNode*>& SortCPsbyName(std::vector<engine::SceneNode*>& CPs, int startIndex,
                                               int endIndex);

// Adds a guide point at each end: the second point reflected through the first and the last
// but one through the last; for a closed loop (first and last points within 0.00001) the
// neighbours across the seam. A single point is its own guide; an empty table stays empty.
std::vector<engine::Vec3> PathControlPointGenerator(std::span<const engine::Vec3> path);

// Resamples the spline through `pts` (control points with guides) into 51 points evenly
// spaced by arc length, walking the parameter in steps of 0.000001, and adds new guide
// points: 53 points. Samples beyond the 51st slot are dropped.
std::vector<engine::Vec3> ParameterizeCPs(std::span<const engine::Vec3> pts);

// Length of the spline through `pathPoints`, summed over 20 straight pieces per point.
float PathLength(std::span<const engine::Vec3> pathPoints);

}  // namespace game::path
