// Scene content for the game-over screen: when the run controller raises its game-over signal,
// submits the run's level score to the board "Leaderboard ID" through the GameServiceManager
// singleton. Put it on any node; it finds the run controller on "Player" at start unless content
// sets hInGameScript.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"

namespace game {
class InGameScript;
}  // namespace game

namespace services {

class GameOverScoreSubmitter : public engine::Component {
  ENGINE_COMPONENT(GameOverScoreSubmitter)

 public:
  game::InGameScript* hInGameScript = nullptr;
  std::string leaderboardId = "Leaderboard ID";

  static void describe(engine::TypeBuilder<GameOverScoreSubmitter>& t);

  void start() override;
  // Submits the run controller's level score now; the game-over signal calls it once per run.
  virtual void submitRunScore();

 private:
  // Held from start; ends with this component.
  engine::Signal<>::Subscription gameOver_;
};

}  // namespace services
