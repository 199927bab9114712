// Scene content for the game-over screen: when the run controller asks the menus for the
// game-over menu (its iDeathStatus leaves GameOverMenuDue), submits the run's level score to the
// board "Leaderboard ID" through the GameServiceManager singleton. Put it on any node; it finds the
// run controller on "Player" at start unless content sets hInGameScript.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace game {
class InGameScript;
enum class DeathStatus : int32_t;
}  // namespace game

namespace services {

class GameOverScoreSubmitter : public engine::Component {
  ENGINE_COMPONENT(GameOverScoreSubmitter)

 public:
  game::InGameScript* hInGameScript = nullptr;
  std::string leaderboardId = "Leaderboard ID";

  static void describe(engine::TypeBuilder<GameOverScoreSubmitter>& t);

  void start() override;
  void update() override;
  // Submits the run controller's level score now; the watch above calls it once per game over.
  virtual void submitRunScore();

 private:
  // iDeathStatus seen in the last frame; zero is NothingPending.
  game::DeathStatus lastDeathStatus_{};
};

}  // namespace services
