// The control-point group of a patch template ("CheckPoints"): holds the stored path record
// that CheckPointsMain reads at run time, bakes it from the control-point children CP_01,
// CP_02, ... (the getaway-bake authoring command calls SetCPValues), and gives the authoring
// preview the raw control points.
#pragma once

#include <vector>

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "game/track/PathMath.h"
#include "game/track/PathRecordFields.h"

namespace game {

class PathLineDrawer : public engine::Component {
  ENGINE_COMPONENT(PathLineDrawer)

 public:
  // The baked spline points in the patch's own frame, all with y = 0: 53 after a bake (51
  // evenly spaced by arc length plus a guide point at each end); 53 zero points before.
  PathPointTable Parameterized_CPPositions = PathPointTable(path::kBakedPoints);
  // Arc length of the baked path, world units; 3000 before the first bake.
  PathLengthValue fPathLength = 3000.0f;

  static void describe(engine::TypeBuilder<PathLineDrawer>& t);

  // The bake: recomputes the record from the control-point children as they stand now (their
  // world positions, y dropped). Needs at least 2 children; with fewer the record stays as it
  // was and one log line says why.
  virtual void SetCPValues();

  // The preview step: the world positions of the children "CP_01" up to the child count,
  // heights kept, for a smooth line drawn through them. Empty when there is no "CP_01"; a gap
  // in the numbering ends the list there.
  virtual std::vector<engine::Vec3> previewPoints() const;

 protected:
  void SetCurrentPatchCPs();
  std::vector<engine::SceneNode*>& SortCPsbyName(std::vector<engine::SceneNode*>& CPs,
                                                 int startIndex, int endIndex);
  std::vector<engine::Vec3> PathControlPointGenerator(const std::vector<engine::Vec3>& path);
  std::vector<engine::Vec3> ParameterizeCPs(const std::vector<engine::Vec3>& pts);
  float PathLength(const std::vector<engine::Vec3>& pathPoints);
  engine::Vec3 Interp(const std::vector<engine::Vec3>& pts, float t);
};

}  // namespace game
