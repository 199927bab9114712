// Timed effects freeze while the run is paused: their start times move forward by every
// paused step, since the game clock keeps running.
#include "game/pickups/PowerupsMainController.h"

#include "engine/loop/Engine.h"
#include "engine/scene/Wiring.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {
constexpr float kMagnetismExtraRadius = 2300.0f;  // gives 2500, a distance of 50
// Seconds, measured as unpaused time because fixedUpdate shifts the start time during a pause.
constexpr float kPowerupDuration = 10.0f;
// The two heights are absolute world y values. The meter is shown or hidden by moving it between
// them, so its node stays active throughout.
constexpr float kMeterShownY = 90.0f;
constexpr float kMeterHiddenY = 5000.0f;
// Added once to the height the scene gives the meter, unlike the two absolute heights above.
constexpr float kMeterRiseAtStart = 100.0f;
}  // namespace

ENGINE_DEFINE_COMPONENT(PowerupsMainController)

void PowerupsMainController::describe(engine::TypeBuilder<PowerupsMainController>& t) {
  t.field<&PowerupsMainController::iCurrencyUnits>("iCurrencyUnits")
      .field<&PowerupsMainController::fMangetismRadius>("fMangetismRadius")
      .field<&PowerupsMainController::fMagnetismDefaultRadius>("fMagnetismDefaultRadius")
      .field<&PowerupsMainController::iPowerupCount>("iPowerupCount")
      .field<&PowerupsMainController::bPowerupStatus>("bPowerupStatus")
      .field<&PowerupsMainController::fPowerupStartTime>("fPowerupStartTime")
      .field<&PowerupsMainController::fPowerupTotalDuration>("fPowerupTotalDuration");
}

void PowerupsMainController::start() {
  // The meter only shows a power-up's time: without it power-ups still work.
  engine::Wiring show(*this, "it is not shown");
  tHUDPUMeter = show.findPath("HUDMainGroup/HUDPUMeter");
  // The bar is looked up only under a meter that was found. PowerupHUDVisual checks the bar and
  // setMeterHeight checks the meter, so either may be null.
  tHUDPUMeterBar = tHUDPUMeter ? show.below(tHUDPUMeter, "HUD_PU_Meter_Bar_Parent") : nullptr;

  // With two kinds this gives 1: Magnetism (0) is the single timed entry, and Currency (1), being
  // last, falls outside. The enum values serve directly as indexes into the three vectors, so a
  // new timed kind has to be placed before Currency.
  iPowerupCount = kPowerUpsValueCount - 1;
  // The vectors get their size before the wiring result is known, so status queries and
  // deactivation stay within range even when a collaborator is missing.
  bPowerupStatus.assign(static_cast<size_t>(iPowerupCount), false);
  fPowerupStartTime.assign(static_cast<size_t>(iPowerupCount), 0.0f);
  fPowerupTotalDuration.assign(static_cast<size_t>(iPowerupCount), 0.0f);

  engine::Wiring need(*this, "power-ups do nothing");
  hInGameScript = need.own<InGameScript>();
  hSoundManager = need.on<SoundManager>("SoundManager");
  wired_ = need.complete();

  if (tHUDPUMeter) {
    engine::Vec3 p = tHUDPUMeter->position();
    tHUDPUMeter->setPosition({p.x, p.y + kMeterRiseAtStart, p.z});
  }

  // The tallies and both thresholds start from these values whatever the fields held before.
  iCurrencyUnits = 0;
  fMangetismRadius = 200.0f;
  fMagnetismDefaultRadius = 200.0f;
  for (int i = 0; i < iPowerupCount; ++i) {
    bPowerupStatus[static_cast<size_t>(i)] = false;
    fPowerupTotalDuration[static_cast<size_t>(i)] = kPowerupDuration;
  }
}

void PowerupsMainController::fixedUpdate() {
  if (!wired_) return;
  if (hInGameScript->isGamePaused()) {
    // For example, a magnet caught at 100 s and paused from 104 s to 107 s ends up with a start
    // time of about 103 s, so at 107 s it has still used only 4 of its 10 seconds.
    for (int i = 0; i < iPowerupCount; ++i)
      if (bPowerupStatus[static_cast<size_t>(i)])
        fPowerupStartTime[static_cast<size_t>(i)] += engine().clock().deltaTime();
    return;
  }
  for (int i = 0; i < iPowerupCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (!bPowerupStatus[k]) continue;
    const float elapsed = engine().clock().time() - fPowerupStartTime[k];
    // The meter is drawn before the expiry test, so on the last step deactivatePowerup has the
    // final word and moves it out of view.
    PowerupHUDVisual(elapsed, fPowerupTotalDuration[k]);
    if (elapsed >= fPowerupTotalDuration[k]) deactivatePowerup(i);
  }
}

// A pickup calls this once, on its change from lying to caught. Currency is handled before the
// isTimed test because its index would fail it.
void PowerupsMainController::collectedPowerup(int index) {
  if (!wired_) return;
  if (index == static_cast<int>(PowerUps::Currency)) {
    ++iCurrencyUnits;
    hSoundManager->playSound(PowerupSounds::CurrencyCollection);
    return;
  }
  if (!isTimed(index)) return;
  // A second catch during a running effect restarts the full duration; the remaining time is not
  // added.
  fPowerupStartTime[static_cast<size_t>(index)] = engine().clock().time();
  activatePowerUp(index);
}

void PowerupsMainController::setMeterHeight(float worldY) {
  if (!tHUDPUMeter) return;
  engine::Vec3 p = tHUDPUMeter->position();
  tHUDPUMeter->setPosition({p.x, worldY, p.z});
}

void PowerupsMainController::deactivatePowerup(int index) {
  // An index outside the timed power-ups has no entry to switch off.
  if (!isTimed(index)) return;
  setMeterHeight(kMeterHiddenY);
  bPowerupStatus[static_cast<size_t>(index)] = false;
  // Waiting currency pickups read this threshold again in every update they run, so the normal
  // catch distance is back at once.
  if (index == static_cast<int>(PowerUps::Magnetism)) fMangetismRadius = fMagnetismDefaultRadius;
}

void PowerupsMainController::deactivateAllPowerups() {
  // Entries that are not running are skipped, so the meter is not moved when no effect is on.
  for (int i = 0; i < iPowerupCount; ++i)
    if (bPowerupStatus[static_cast<size_t>(i)]) deactivatePowerup(i);
}

float PowerupsMainController::getMagnetismRadius() const {
  return fMangetismRadius;
}

int32_t PowerupsMainController::getCurrencyUnits() const {
  return iCurrencyUnits;
}

bool PowerupsMainController::isPowerupActive() const {
  for (int i = 0; i < iPowerupCount; ++i)
    if (bPowerupStatus[static_cast<size_t>(i)]) return true;
  return false;
}

// Asking about Currency gives false, since isTimed rejects its index before the vector is read.
bool PowerupsMainController::isPowerupActive(PowerUps ePUType) const {
  const int index = static_cast<int>(ePUType);
  return isTimed(index) && bPowerupStatus[static_cast<size_t>(index)];
}

// The index must already have passed isTimed, as it has in collectedPowerup; the vector access
// here is unchecked.
void PowerupsMainController::activatePowerUp(int index) {
  setMeterHeight(kMeterShownY);
  bPowerupStatus[static_cast<size_t>(index)] = true;
  // Built from the default, not the current threshold, so repeated catches give 2500 again and do
  // not add up.
  if (index == static_cast<int>(PowerUps::Magnetism))
    fMangetismRadius = fMagnetismDefaultRadius + kMagnetismExtraRadius;
}

// Scales the bar along x to the share of time left: 2.5 s into 10 s gives 0.75. At zero elapsed
// time the bar keeps its previous scale until the next step. The total must not be zero; start
// sets it to 10.
void PowerupsMainController::PowerupHUDVisual(float fCurrentTime, float fTotalTime) {
  if (fCurrentTime <= 0.0f || !tHUDPUMeterBar) return;
  engine::Vec3 s = tHUDPUMeterBar->localScale();
  tHUDPUMeterBar->setLocalScale({(fTotalTime - fCurrentTime) / fTotalTime, s.y, s.z});
}

}  // namespace game
