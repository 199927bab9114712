// One update a physics step, run at the end of the frame; each addition drops the fraction of
// the window it covers, so the score is the sum of truncated gains.
#include "game/presentation/HUDController.h"

#include <string>

#include "engine/loop/Engine.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Wiring.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(HUDController)

void HUDController::describe(engine::TypeBuilder<HUDController>& t) {
  t.field<&HUDController::fPreviousDistance>("fPreviousDistance")
      .field<&HUDController::fCurrentDistance>("fCurrentDistance")
      .field<&HUDController::fCurrentTime>("fCurrentTime")
      .field<&HUDController::fPreviousTime>("fPreviousTime")
      .field<&HUDController::iDivisorScore>("iDivisorScore")
      .field<&HUDController::iDivisorCurrency>("iDivisorCurrency");
}

// Counting needs all three controllers on this component's own node, while the texts and
// backgrounds may each be missing without stopping it.
void HUDController::start() {
  engine::Wiring need(*this, "the score is not counted");
  hInGameScript = need.own<InGameScript>();
  hControllerScript = need.own<ControllerScript>();
  hPowerupsMainController = need.own<PowerupsMainController>();
  wired_ = need.complete();
  // The HUD's texts and backgrounds only show what is counted.
  engine::Wiring show(*this, "it is not shown");
  tmHUDCurrencyText = show.on<engine::TextLabel>(
      show.findPath("HUDMainGroup/HUDGroup/HUDCurrencyGroup/HUD_Currency_Text"),
      "HUDMainGroup/HUDGroup/HUDCurrencyGroup/HUD_Currency_Text");
  tmHUDScoreText = show.on<engine::TextLabel>(
      show.findPath("HUDMainGroup/HUDGroup/HUDScoreGroup/HUD_Score_Text"),
      "HUDMainGroup/HUDGroup/HUDScoreGroup/HUD_Score_Text");
  tHUDScoreContainerMid = show.findPath("HUDMainGroup/HUDGroup/HUDScoreGroup/HUD_Score_BG");
  tHUDCurrencyContainerMid =
      show.findPath("HUDMainGroup/HUDGroup/HUDCurrencyGroup/HUD_Currency_BG");
  // Puts the window back to zero, so the first update finds no time elapsed and only takes a
  // sample of mileage and time.
  fPreviousDistance = fCurrentDistance = fCurrentTime = fPreviousTime = 0.0f;
  iDivisorScore = iDivisorCurrency = 10;
  for (engine::SceneNode* bg : {tHUDScoreContainerMid, tHUDCurrencyContainerMid}) {
    if (!bg) continue;
    engine::Vec3 s = bg->localScale();
    // Only the z scale is replaced; x and y keep the values the scene gave them.
    bg->setLocalScale({s.x, s.y, 0.45f});
  }
}

void HUDController::fixedUpdate() {
  // The wired_ test must come first, since hInGameScript may be null when it is false.
  if (!wired_ || hInGameScript->isGamePaused()) return;
  runAtEndOfFrame([this] { UpdateHUDStats(); });
}

void HUDController::UpdateHUDStats() {
  // Both operands were stored by earlier updates, so the window ends at the last sample, not at
  // this moment; distance and time therefore cover the same span.
  if (fCurrentTime - fPreviousTime >= 0.1f) {
    // The cast cuts toward zero: from 12.0 to 15.7 adds 3, and as the next window starts at 15.7,
    // the 0.7 is not carried over.
    hInGameScript->incrementLevelScore(static_cast<int32_t>(fCurrentDistance - fPreviousDistance));
    // Must run before the new sample overwrites fCurrentDistance, or the distance covered since
    // the last sample would never be scored.
    fPreviousDistance = fCurrentDistance;
    fCurrentDistance = hControllerScript->getCurrentMileage();
    fPreviousTime = fCurrentTime;
  } else {
    fCurrentDistance = hControllerScript->getCurrentMileage();
  }
  // Stored after the window test, so the next update compares against this time.
  fCurrentTime = engine().clock().time();
  if (tmHUDCurrencyText)
    tmHUDCurrencyText->setText(std::to_string(hPowerupsMainController->getCurrencyUnits()));
  if (tmHUDScoreText) tmHUDScoreText->setText(std::to_string(hInGameScript->getLevelScore()));
}

}  // namespace game
