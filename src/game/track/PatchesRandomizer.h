// The patch sequencer on "Player": keeps the chain of patch copies (behind, current, ahead),
// places a random new patch 3000 further along x whenever CheckPointsMain reports the end of
// the current path, puts the patch behind away once the runner is 100 past the next origin,
// and adds up the finished paths' lengths for ControllerScript's mileage. The copies are made
// at start, three of each template (previous, current and next may all be one template), and
// reused, so a patch change costs no heap. Each copy's start street (its buildings along the
// first stretch) is switched off on the patch a run starts on, where the prison stands, and on
// on every other, a reused copy included.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/TemplatePool.h"
#include "game/track/PatchTemplateList.h"

namespace game {

class CheckPointsMain;
class ElementsGenerator;
class InGameScript;

class PatchesRandomizer : public engine::Component {
  ENGINE_COMPONENT(PatchesRandomizer)

 public:
  // The templates each new patch is drawn from, uniformly; at least one.
  PatchTemplateList patchesPrefabs;
  // The patch behind the runner: the current one until the first change, null once put away.
  engine::SceneNode* goPreviousPatch = nullptr;
  engine::SceneNode* goCurrentPatch = nullptr;
  engine::SceneNode* goNextPatch = nullptr;
  // World x between the origins of consecutive patches.
  float fPatchDistance = 3000.0f;
  engine::SceneNode* tPlayer = nullptr;
  // Sum of the path lengths of every finished patch, world units.
  float fPreviousTotalDistance = 0.0f;
  // N of the clean-up threshold 3000·N + 100 and of the next patch's x 3000·(N + 1); from 1.
  int32_t iCurrentPNum = 1;
  InGameScript* hInGameScript = nullptr;
  ElementsGenerator* hElementsGenerator = nullptr;
  CheckPointsMain* hCheckPointsMain = nullptr;

  static void describe(engine::TypeBuilder<PatchesRandomizer>& t);

  void start() override;
  void update() override;
  virtual float getCoveredDistance();
  // Advances the chain: the next patch becomes current and a new one is made ahead.
  virtual void createNewPatch();
  virtual engine::SceneNode* getCurrentPatch();
  virtual engine::SceneNode* getNextPatch();

 protected:
  void instantiateStartPatch();
  void instantiateNextPatch();

 private:
  // A copy of a random template at world (x, 0, 0), unrotated, its start street shown or not;
  // null with no templates.
  engine::SceneNode* instantiateRandomPatch(float x, bool startStreetShown);
  // The copy's start street group, or null if its template has none; found once per copy.
  engine::SceneNode* startStreetOf(engine::SceneNode& copy);

  static constexpr int kCopiesPerTemplate = 3;
  engine::TemplatePool patchPool_;
  struct StartStreet {
    engine::SceneNode* copy;
    engine::SceneNode* street;  // null: the copy has none
  };
  // Every copy of the pool, filled at start (and once more for each copy the pool grows by).
  std::vector<StartStreet> startStreets_;
};

}  // namespace game
