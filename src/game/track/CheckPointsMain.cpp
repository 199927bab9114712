// Three spline evaluations and no allocation per step: the point tables are reserved at start
// and refilled in place at a patch change.
#include "game/track/CheckPointsMain.h"

#include <cmath>
#include <string>

#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"
#include "game/player/ControllerScript.h"
#include "game/track/PatchesRandomizer.h"
#include "game/track/PathLineDrawer.h"
#include "game/track/PathMath.h"

namespace game {

namespace {

// Room for a baked record and more, so that a patch change refills without allocating.
constexpr size_t kReservedPoints = 64;

// Calls the player controller's setCurrentDistanceOnPath once the controller declares it.
template <class Controller>
void storeDistanceOnPath(Controller* controller, float distance) {
  // The requires test needs a template around it: there the untaken branch is discarded, while in
  // a plain function a controller type without this method would not compile.
  if constexpr (requires { controller->setCurrentDistanceOnPath(distance); }) {
    if (controller) controller->setCurrentDistanceOnPath(distance);
  }
}

}  // namespace

ENGINE_DEFINE_COMPONENT(CheckPointsMain)

float CheckPointsMain::fPathLength = 3000.0f;

// The content name "fPathLength" is bound to the wrapper fPathLengthShared, so reading or writing
// that field on one instance reaches the static length.
void CheckPointsMain::describe(engine::TypeBuilder<CheckPointsMain>& t) {
  t.field<&CheckPointsMain::defaultPathLength>("defaultPathLength")
      .field<&CheckPointsMain::fPathLengthShared>("fPathLength")
      .field<&CheckPointsMain::PatchNumber>("PatchNumber")
      .field<&CheckPointsMain::CPPositions>("CPPositions")
      .field<&CheckPointsMain::NextCPPositions>("NextCPPositions")
      .field<&CheckPointsMain::goCPsGroup>("goCPsGroup")
      .field<&CheckPointsMain::goNextCPsGroup>("goNextCPsGroup")
      .field<&CheckPointsMain::CurrentPercent>("CurrentPercent")
      .field<&CheckPointsMain::Current_MidPoint>("Current_MidPoint")
      .field<&CheckPointsMain::CurrentDir>("CurrentDir")
      .field<&CheckPointsMain::CurrentAngle>("CurrentAngle")
      .field<&CheckPointsMain::WaypointAngle>("WaypointAngle")
      .field<&CheckPointsMain::hControllerScript>("hControllerScript")
      .field<&CheckPointsMain::hPatchesRandomizer>("hPatchesRandomizer");
}

void CheckPointsMain::start() {
  WaypointAngle = 0.0f;
  // The length is static and outlives the component, so it is set back here; otherwise the length
  // of a path from an earlier run would still be in force.
  fPathLength = defaultPathLength;
  CurrentPercent = 0.0f;
  hControllerScript = getComponent<ControllerScript>();
  hPatchesRandomizer = getComponent<PatchesRandomizer>();
  CPPositions.reserve(kReservedPoints);
  NextCPPositions.reserve(kReservedPoints);
}

// Finds the groups that SetCurrentPatchCPs and SetNextPatchCPs load from, so it has to run after
// the patches have changed and before those two.
void CheckPointsMain::setChildGroups() {
  if (!hPatchesRandomizer) return;
  // A patch without a matching child leaves the handle as it was.
  if (engine::SceneNode* patch = hPatchesRandomizer->getCurrentPatch())
    if (engine::SceneNode* group = findCheckPointsGroup(*patch)) goCPsGroup = group;
  if (engine::SceneNode* patch = hPatchesRandomizer->getNextPatch())
    if (engine::SceneNode* group = findCheckPointsGroup(*patch)) goNextCPsGroup = group;
}

// Loads with the shift for k = PatchNumber and only then counts the patch, so it must run before
// SetNextPatchCPs. From PatchNumber 0 the current path is shifted by 0, the count becomes 1 and
// the next path is shifted by 3000. Without a record the previous path length stays.
void CheckPointsMain::SetCurrentPatchCPs() {
  CurrentAngle = 90.0f;
  float length = fPathLength;
  if (loadRecord(goCPsGroup, CPPositions, defaultPathLength * static_cast<float>(PatchNumber),
                 &length))
    fPathLength = length;
  ++PatchNumber;
}

// Passes no length pointer, because fPathLength belongs to the path being run and must not change
// until this patch becomes the current one.
void CheckPointsMain::SetNextPatchCPs() {
  loadRecord(goNextCPsGroup, NextCPPositions, defaultPathLength * static_cast<float>(PatchNumber),
             nullptr);
}

bool CheckPointsMain::loadRecord(engine::SceneNode* group, std::vector<engine::Vec3>& points,
                                 float shiftX, float* length) {
  PathLineDrawer* record = group ? group->getComponent<PathLineDrawer>() : nullptr;
  if (!record) {
    // Emptied, so that the points of the patch loaded before are not taken for this one's.
    points.clear();
    engine::Log::print("CheckPointsMain: ", group ? group->path() : std::string("a patch"),
                       " has no PathLineDrawer path record; no path loaded");
    return false;
  }
  // The shift is applied to the copy, never to the record, so the same record can be loaded again
  // for a later patch without adding up shifts.
  points.assign(record->Parameterized_CPPositions.begin(), record->Parameterized_CPPositions.end());
  for (engine::Vec3& p : points) p.x += shiftX;
  // The test below is written as "not greater than 0" so that it catches NaN as well as 0 and
  // negative lengths.
  if (length) {
    *length = record->fPathLength;
    // Content with such a record is refused at load; one built in code must not divide by 0.
    if (!(*length > 0.0f)) {
      engine::Log::print("CheckPointsMain: ", group->path(), " PathLineDrawer.fPathLength is ",
                         *length, "; ", defaultPathLength, " used instead");
      *length = defaultPathLength;
    }
  }
  return true;
}

// Works in path distance and turns it into the spline parameter by dividing by the length: 1500 of
// 3000 gives 0.5. At most one patch change is made per call.
float CheckPointsMain::SetNextMidPointandRotation(float CurrentDistanceOnPath,
                                                  float CurrentForwardSpeed) {
  const float s = CurrentForwardSpeed;
  CurrentPercent = (CurrentDistanceOnPath + s) / fPathLength;
  float d = CurrentDistanceOnPath;
  if (CurrentPercent >= 1.0f) {
    // Kept before the change, because SetCurrentPatchCPs overwrites fPathLength and the overshoot
    // is measured on the finished path.
    const float finishedLength = fPathLength;
    if (hPatchesRandomizer) hPatchesRandomizer->createNewPatch();
    // The part of the step that reaches past the finished path: 2990 + 20 - 3000 leaves 10 on the
    // new one.
    d = std::abs(CurrentDistanceOnPath + s - finishedLength);
    handDistanceToController(d);
    SetCurrentPatchCPs();
    SetNextPatchCPs();
    CurrentPercent = (d + s) / fPathLength;
  }
  // Read after the patch change, so the points and the parameter belong to the same path.
  const engine::Vec3 p = Interp(CPPositions, CurrentPercent);
  Current_MidPoint = engine::Vec2(p.x, p.z);
  const engine::Vec3 ahead = Interp(CPPositions, CurrentPercent + 0.001f);
  const engine::Vec3 behind = Interp(CPPositions, CurrentPercent - 0.001f);
  CurrentDir = ahead - behind;
  CurrentAngle = PosAngleofVector(CurrentDir);
  // Folds the upper half turn to negative angles: 270 becomes -90, while 180 stays 180.
  if (CurrentAngle > 180.0f) CurrentAngle -= 360.0f;
  return d + s;
}

float CheckPointsMain::getCurrentAngle() {
  return CurrentAngle;
}

engine::Vec3 CheckPointsMain::getCurrentWSPointBasedOnPercent(float Percent_Val) {
  return pointAndHeading(CPPositions, Percent_Val);
}

engine::Vec3 CheckPointsMain::getNextWSPointBasedOnPercent(float Percent_Val) {
  return pointAndHeading(NextCPPositions, Percent_Val);
}

// Leaves the heading in WaypointAngle as a side effect, for the current and the next path alike. A
// caller must read getWaypointAngle before the next point query, which overwrites it.
engine::Vec3 CheckPointsMain::pointAndHeading(const std::vector<engine::Vec3>& points,
                                              float percent) {
  // The heading comes from the chord between two points 0.001 either side of the query, so it
  // follows the curve at the point itself.
  const engine::Vec3 ahead = Interp(points, percent + 0.001f);
  const engine::Vec3 behind = Interp(points, percent - 0.001f);
  WaypointAngle = PosAngleofVector(ahead - behind);
  if (WaypointAngle > 180.0f) WaypointAngle -= 360.0f;
  return Interp(points, percent);
}

float CheckPointsMain::getWaypointAngle() {
  return WaypointAngle;
}

engine::Vec3 CheckPointsMain::getCurrentDirection() {
  return CurrentDir;
}

engine::Vec2 CheckPointsMain::getCurrentMidPoint() {
  return Current_MidPoint;
}

engine::Vec3 CheckPointsMain::Interp(const std::vector<engine::Vec3>& pts, float t) const {
  return path::Interp(pts, t);
}

float CheckPointsMain::PosAngleofVector(engine::Vec3 InputVector) const {
  return path::PosAngleofVector(InputVector);
}

void CheckPointsMain::handDistanceToController(float distance) {
  storeDistanceOnPath(hControllerScript, distance);
}

}  // namespace game
