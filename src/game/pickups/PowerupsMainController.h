// The run's pickup tallies and timed effects on "Player": the currency count, the magnet that
// widens the currency catch threshold for 10 seconds of unpaused time, and the HUD meter whose
// bar empties as the effect runs out. Pickups report catches here; the element generator asks
// whether a power-up runs; the HUD reads the count.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "game/pickups/PowerUps.h"

namespace game {

class InGameScript;
class SoundManager;

class PowerupsMainController : public engine::Component {
  ENGINE_COMPONENT(PowerupsMainController)

 public:
  int32_t iCurrencyUnits = 0;
  // Catch threshold of currency pickups, on the squared distance (200 is a distance of 14.14).
  float fMangetismRadius = 200.0f;
  float fMagnetismDefaultRadius = 200.0f;
  int32_t iPowerupCount = 0;  // timed power-ups: every PowerUps value but the last
  std::vector<bool> bPowerupStatus;
  // Game time of the last catch, seconds; moved forward while the run is paused.
  std::vector<float> fPowerupStartTime;
  std::vector<float> fPowerupTotalDuration;  // seconds, 10 each
  InGameScript* hInGameScript = nullptr;
  SoundManager* hSoundManager = nullptr;
  engine::SceneNode* tHUDPUMeter = nullptr;
  engine::SceneNode* tHUDPUMeterBar = nullptr;

  static void describe(engine::TypeBuilder<PowerupsMainController>& t);
  void start() override;
  void fixedUpdate() override;

  virtual void collectedPowerup(int index);
  virtual void deactivatePowerup(int index);
  virtual void deactivateAllPowerups();
  virtual float getMagnetismRadius() const;
  virtual int32_t getCurrencyUnits() const;
  virtual bool isPowerupActive() const;
  virtual bool isPowerupActive(PowerUps ePUType) const;

 private:
  void activatePowerUp(int index);
  void PowerupHUDVisual(float fCurrentTime, float fTotalTime);
  bool isTimed(int index) const { return index >= 0 && index < iPowerupCount; }
  void setMeterHeight(float worldY);

  // The run controller and the sound manager were found in start.
  bool wired_ = false;
};

}  // namespace game
