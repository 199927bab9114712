// The path geometry on "Player": turns the stored path records of the current and the next
// patch into world points (patch k shifted by 3000·k along x), advances the runner along the
// current path every physics step for ControllerScript, hands the patch change to
// PatchesRandomizer, and answers path points and headings for the element generator.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "game/track/ClassWideFloat.h"

namespace game {

class ControllerScript;
class PatchesRandomizer;

class CheckPointsMain : public engine::Component {
  ENGINE_COMPONENT(CheckPointsMain)

 public:
  // X distance between consecutive patches, world units; also the length before any patch.
  float defaultPathLength = 3000.0f;
  // Length of the current patch's path, world units. One value for the whole program; the
  // patch sequencer reads it while the chain advances.
  static float fPathLength;
  // Current patches loaded so far: k of the current patch while it loads, k of the next after.
  int32_t PatchNumber = 0;
  // The current and the next patch's stored points, shifted to world x.
  std::vector<engine::Vec3> CPPositions;
  std::vector<engine::Vec3> NextCPPositions;
  engine::SceneNode* goCPsGroup = nullptr;
  engine::SceneNode* goNextCPsGroup = nullptr;
  // The runner's spline parameter on the current path: distance / length, 0 and up.
  float CurrentPercent = 0.0f;
  // World x and z (in y) of the path point at CurrentPercent.
  engine::Vec2 Current_MidPoint;
  // Path direction at the runner, not normalised (two evaluations 0.002 apart).
  engine::Vec3 CurrentDir;
  // Heading at the runner, degrees in (-180, 180]; 90 from a patch load to the next advance.
  float CurrentAngle = 0.0f;
  // Heading at the point of the last point query, degrees in (-180, 180].
  float WaypointAngle = 0.0f;
  ControllerScript* hControllerScript = nullptr;
  PatchesRandomizer* hPatchesRandomizer = nullptr;

  static void describe(engine::TypeBuilder<CheckPointsMain>& t);

  void start() override;
  virtual void setChildGroups();
  virtual void SetCurrentPatchCPs();
  virtual void SetNextPatchCPs();
  // Advances the runner by CurrentForwardSpeed (a distance this step) from
  // CurrentDistanceOnPath on the current path; returns the new distance on the current path,
  // on the new patch after a patch change.
  virtual float SetNextMidPointandRotation(float CurrentDistanceOnPath, float CurrentForwardSpeed);
  virtual float getCurrentAngle();
  virtual engine::Vec3 getCurrentWSPointBasedOnPercent(float Percent_Val);
  virtual engine::Vec3 getNextWSPointBasedOnPercent(float Percent_Val);
  virtual float getWaypointAngle();
  virtual engine::Vec3 getCurrentDirection();
  virtual engine::Vec2 getCurrentMidPoint();

 protected:
  engine::Vec3 Interp(const std::vector<engine::Vec3>& pts, float t) const;
  float PosAngleofVector(engine::Vec3 InputVector) const;
  // Stores the runner's distance on the new patch in the player controller.
  virtual void handDistanceToController(float distance);

 private:
  // Copies the record on `group` into `points`, shifted by `shiftX`; false when there is none.
  bool loadRecord(engine::SceneNode* group, std::vector<engine::Vec3>& points, float shiftX,
                  float* length);
  engine::Vec3 pointAndHeading(const std::vector<engine::Vec3>& points, float percent);

  ClassWideFloat fPathLengthShared{&fPathLength};
};

}  // namespace game
