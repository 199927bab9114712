// The bake runs at authoring time only; its million-sample resampling is why the run time
// can turn a distance into the spline parameter with one division.
#include "game/track/PathLineDrawer.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace game {

ENGINE_DEFINE_COMPONENT(PathLineDrawer)

void PathLineDrawer::describe(engine::TypeBuilder<PathLineDrawer>& t) {
  t.field<&PathLineDrawer::Parameterized_CPPositions>("Parameterized_CPPositions")
      .field<&PathLineDrawer::fPathLength>("fPathLength");
}

void PathLineDrawer::SetCPValues() {
  SetCurrentPatchCPs();
}

// Finds each point by its built name, so the order of the children doesn't matter here, unlike
// their number, which limits how far the numbering is followed.
std::vector<engine::Vec3> PathLineDrawer::previewPoints() const {
  std::vector<engine::Vec3> points;
  if (!node().child("CP_01")) return points;
  const size_t n = node().childCount();
  points.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string number = std::to_string(i + 1);
    // Pads to two digits: i = 8 gives "CP_09" and i = 9 gives "CP_10".
    const std::string name = (i <= 8 ? "CP_0" : "CP_") + number;
    engine::SceneNode* cp = node().child(name);
    if (!cp) break;
    points.push_back(cp->position());
  }
  return points;
}

// Sorts the children, flattens them, adds guide points, resamples by arc length and then measures.
// Each step needs the one before: the resampling reads the guides as the curve's outer neighbours.
void PathLineDrawer::SetCurrentPatchCPs() {
  const size_t n = node().childCount();
  // Tested before the record is cleared, which is what keeps the old record intact on this path.
  if (n < 2) {
    engine::Log::print("PathLineDrawer on '", node().path(), "': ", n,
                       " control points; the bake needs at least 2, record left as it was");
    return;
  }
  Parameterized_CPPositions.clear();
  std::vector<engine::SceneNode*> cps;
  cps.reserve(n);
  for (size_t i = 0; i < n; ++i) cps.push_back(node().childAt(i));
  // The sort compares names as text, so the zero padding matters: "CP_09" comes before "CP_10",
  // but "CP_9" would come after it. Every child counts as a control point, whatever its name.
  SortCPsbyName(cps, 0, static_cast<int>(n));
  std::vector<engine::Vec3> pts(n);
  for (size_t i = 0; i < n; ++i) {
    pts[i] = cps[i]->position();
    pts[i].y = 0.0f;
  }
  pts = PathControlPointGenerator(pts);
  Parameterized_CPPositions = ParameterizeCPs(pts);
  // Measured on the resampled points, not on the authored ones, so the stored length belongs to
  // the curve that is stored with it.
  fPathLength = PathLength(Parameterized_CPPositions);
}

std::vector<engine::SceneNode*>& PathLineDrawer::SortCPsbyName(std::vector<engine::SceneNode*>& CPs,
                                                               int startIndex, int endIndex) {
  return path::SortCPsbyName(CPs, startIndex, endIndex);
}

std::vector<engine::Vec3> PathLineDrawer::PathControlPointGenerator(
    const std::vector<engine::Vec3>& path) {
  return path::PathControlPointGenerator(path);
}

std::vector<engine::Vec3> PathLineDrawer::ParameterizeCPs(const std::vector<engine::Vec3>& pts) {
  return path::ParameterizeCPs(pts);
}

float PathLineDrawer::PathLength(const std::vector<engine::Vec3>& pathPoints) {
  return path::PathLength(pathPoints);
}

engine::Vec3 PathLineDrawer::Interp(const std::vector<engine::Vec3>& pts, float t) {
  return path::Interp(pts, t);
}

}  // namespace game
