// The element generator on "Player": fills each patch with obstacles, currency and power-ups
// in one go, walking the patch's path from location to location (the spline parameter of
// CheckPointsMain), choosing a weighted random element and placing it from pools of copies
// made at start. The patch sequencer asks for every fill; the power-up controller says
// whether a power-up runs.
#pragma once

#include <cstdint>

#include "engine/math/Vec3.h"
#include "engine/physics/RayHit.h"
#include "engine/scene/Component.h"
#include "game/track/Element.h"

namespace game {

class CheckPointsMain;
class PowerupsMainController;

class ElementsGenerator : public engine::Component {
  ENGINE_COMPONENT(ElementsGenerator)

 public:
  ObstacleTemplateList obstaclePrefabs;
  PickupTemplateList powerupPrefabs;
  PickupTemplate currencyPrefab;
  // Obstacles in their order, then power-ups, then the currency: iTotalCount entries.
  ElementTable elements;
  // "PFHandlesGroup", parent of every pool copy.
  engine::SceneNode* tPrefabHandlesParent = nullptr;
  int32_t iObstacleCount = 0;
  int32_t iPowerupCount = 0;
  int32_t iTotalCount = 0;  // iObstacleCount + iPowerupCount + 1
  PowerupsMainController* hPowerupsMainController = nullptr;
  CheckPointsMain* hCheckPointsMain = nullptr;
  // One step of location along a path (a fraction of its length).
  float fDefaultIncrement = 0.05f;
  // Patch fills since the last forced power-up choice.
  int32_t iLastPowerupGenerated = 0;
  // The forced choice is considered once iLastPowerupGenerated is greater than this.
  int32_t iForcePowerupGeneration = 2;
  // A power-up has been chosen during the current fill (true through the start patch's fill).
  bool bPowerupPlaced = true;
  // A fill of the next patch is due in this component's next frame.
  bool bGenerateElements = true;

  static void describe(engine::TypeBuilder<ElementsGenerator>& t);

  void start() override;
  void update() override;
  // Asks for the new next patch to be filled; the work happens in the generator's next frame.
  virtual void generateElements();

 protected:
  // Places element `elementNumber` at `fLocation` of the current patch (bStartPatch) or the
  // next one, and returns how far the fill moves on.
  float generateElements(int elementNumber, float fLocation, bool bStartPatch);
  // Index of the chosen entry: the highest of a random [0, 1] times each frequency.
  int getRandomElement();
  // The path point at `fLocation` (y 0); sets the path geometry's waypoint angle.
  engine::Vec3 getPosition(float fLocation, bool bStartPatch);
  // Ground on layer 9 within 100 above or below the point; all zero when there is none.
  engine::RayHit getHitInfo(engine::Vec3 v3Position);
  // Takes the entry's next pool copy, switches it on and puts it at `v3Position`, turned
  // about its own up axis by `CurrentAngle` degrees.
  void instantiateElement(int elementNumber, engine::Vec3 v3Position, float CurrentAngle);
  // Builds the element table and fills every pool with copies waiting at (-100, 0, 0).
  void setPrefabHandlers();

  // The random draws, in [min, max) and in [0, 1]; from the shared generator.
  virtual int drawRange(int min, int max);
  virtual float drawUnit();

 private:
  // Places elements from `fLocation` until the location reaches 0.99.
  void fillPatch(float fLocation, bool bStartPatch);
  bool powerupActive() const;
  ElementType kindOf(int elementNumber) const;
  // Copies of `source` waiting at (-100, 0, 0) under the handles parent.
  void makePool(Element& element, const engine::Template* source, int32_t copies);

  // Set-up found everything a fill needs; otherwise the generator places nothing.
  bool ready_ = false;
};

}  // namespace game
