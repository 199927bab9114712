// Patch copies are made at start and taken from the pool at a patch change, put back only by
// the per-frame clean-up; nothing happens while the run is paused, since the runner does not
// move then.
#include "game/track/PatchesRandomizer.h"

#include "engine/math/Quat.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/ElementsGenerator.h"

namespace game {

ENGINE_DEFINE_COMPONENT(PatchesRandomizer)

void PatchesRandomizer::describe(engine::TypeBuilder<PatchesRandomizer>& t) {
  t.field<&PatchesRandomizer::patchesPrefabs>("patchesPrefabs")
      .field<&PatchesRandomizer::goPreviousPatch>("goPreviousPatch")
      .field<&PatchesRandomizer::goCurrentPatch>("goCurrentPatch")
      .field<&PatchesRandomizer::goNextPatch>("goNextPatch")
      .field<&PatchesRandomizer::fPatchDistance>("fPatchDistance")
      .field<&PatchesRandomizer::tPlayer>("tPlayer")
      .field<&PatchesRandomizer::fPreviousTotalDistance>("fPreviousTotalDistance")
      .field<&PatchesRandomizer::iCurrentPNum>("iCurrentPNum")
      .field<&PatchesRandomizer::hInGameScript>("hInGameScript")
      .field<&PatchesRandomizer::hElementsGenerator>("hElementsGenerator")
      .field<&PatchesRandomizer::hCheckPointsMain>("hCheckPointsMain");
}

void PatchesRandomizer::start() {
  fPreviousTotalDistance = 0.0f;
  iCurrentPNum = 1;
  hInGameScript = getComponent<InGameScript>();
  hElementsGenerator = getComponent<ElementsGenerator>();
  hCheckPointsMain = getComponent<CheckPointsMain>();
  if (patchesPrefabs.empty())
    engine::Log::print("PatchesRandomizer on '", node().path(),
                       "': patchesPrefabs is empty; no track is made");

  patchPool_.fill(scene(), patchesPrefabs, kCopiesPerTemplate);
  startStreets_.clear();
  startStreets_.reserve(patchPool_.size());
  for (size_t i = 0; i < patchPool_.size(); ++i) startStreetOf(*patchPool_.copyAt(i));
  instantiateStartPatch();
  goPreviousPatch = goCurrentPatch;
  tPlayer = scene().find("Player");

  if (hCheckPointsMain) {
    hCheckPointsMain->setChildGroups();
    hCheckPointsMain->SetCurrentPatchCPs();
    hCheckPointsMain->SetNextPatchCPs();
  }
}

void PatchesRandomizer::update() {
  if (hInGameScript && hInGameScript->isGamePaused()) return;
  if (!tPlayer) return;
  if (tPlayer->position().x > fPatchDistance * static_cast<float>(iCurrentPNum) + 100.0f) {
    // The start patch is previous and current at once; a path that broke the template rules
    // must not take the patch the runner stands on with it.
    if (goPreviousPatch && goPreviousPatch != goCurrentPatch && goPreviousPatch != goNextPatch)
      patchPool_.giveBack(*goPreviousPatch);
    // A patch put away reads as none, so nothing can reach it afterwards.
    goPreviousPatch = nullptr;
    ++iCurrentPNum;
  }
}

float PatchesRandomizer::getCoveredDistance() {
  return fPreviousTotalDistance;
}

void PatchesRandomizer::createNewPatch() {
  // A patch still behind the runner when the next change comes (he never got past the clean-up
  // threshold in between) leaves the chain now; kept out, it would be lost to the pool, which
  // would then copy in a new patch at every change.
  if (goPreviousPatch && goPreviousPatch != goCurrentPatch && goPreviousPatch != goNextPatch)
    patchPool_.giveBack(*goPreviousPatch);
  goPreviousPatch = goCurrentPatch;
  goCurrentPatch = goNextPatch;
  instantiateNextPatch();
  if (hCheckPointsMain) hCheckPointsMain->setChildGroups();
  fPreviousTotalDistance += CheckPointsMain::fPathLength;
  if (hElementsGenerator) hElementsGenerator->generateElements();
}

engine::SceneNode* PatchesRandomizer::getCurrentPatch() {
  return goCurrentPatch;
}

engine::SceneNode* PatchesRandomizer::getNextPatch() {
  return goNextPatch;
}

void PatchesRandomizer::instantiateStartPatch() {
  // The prison stands beside the start of the first patch, in place of its start street.
  goCurrentPatch = instantiateRandomPatch(0.0f, false);
  goNextPatch = instantiateRandomPatch(fPatchDistance, true);
}

void PatchesRandomizer::instantiateNextPatch() {
  goNextPatch = instantiateRandomPatch(fPatchDistance * static_cast<float>(iCurrentPNum + 1), true);
}

engine::SceneNode* PatchesRandomizer::instantiateRandomPatch(float x, bool startStreetShown) {
  if (patchesPrefabs.empty()) return nullptr;
  const int r = engine::Random::range(0, static_cast<int>(patchesPrefabs.size()));
  engine::SceneNode* copy = patchPool_.take(patchesPrefabs[static_cast<size_t>(r)],
                                            engine::Vec3(x, 0.0f, 0.0f), engine::Quat{});
  if (copy)
    if (engine::SceneNode* street = startStreetOf(*copy)) street->setActive(startStreetShown);
  return copy;
}

engine::SceneNode* PatchesRandomizer::startStreetOf(engine::SceneNode& copy) {
  for (const StartStreet& s : startStreets_)
    if (s.copy == &copy) return s.street;
  // A copy the pool grew by after start: looked up once, like the copy itself made once.
  startStreets_.push_back({&copy, copy.find("Scenery/StartStreet")});
  return startStreets_.back().street;
}

}  // namespace game
