// The in-run HUD's score and currency texts on "Player", and the routine that turns distance
// run into score: at windows of a tenth of a second or more it adds the whole mileage units
// covered to the run controller's level score.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {
class TextLabel;
}

namespace game {

class ControllerScript;
class InGameScript;
class PowerupsMainController;

class HUDController : public engine::Component {
  ENGINE_COMPONENT(HUDController)

 public:
  InGameScript* hInGameScript = nullptr;
  PowerupsMainController* hPowerupsMainController = nullptr;
  ControllerScript* hControllerScript = nullptr;
  engine::TextLabel* tmHUDCurrencyText = nullptr;
  engine::TextLabel* tmHUDScoreText = nullptr;
  engine::SceneNode* tHUDScoreContainerMid = nullptr;
  engine::SceneNode* tHUDCurrencyContainerMid = nullptr;
  float fPreviousDistance = 0.0f;  // mileage at the last score addition
  float fCurrentDistance = 0.0f;   // latest mileage sample
  float fCurrentTime = 0.0f;       // game time of the latest update, seconds
  float fPreviousTime = 0.0f;      // game time of the last score addition, seconds
  int32_t iDivisorScore = 10;
  int32_t iDivisorCurrency = 10;

  static void describe(engine::TypeBuilder<HUDController>& t);
  void start() override;
  void fixedUpdate() override;

 private:
  void UpdateHUDStats();

  // Everything the score counting needs was found in start.
  bool wired_ = false;
};

}  // namespace game
