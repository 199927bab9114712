// Scene content for the game-over screen: when the run controller asks the menus for the
// game-over menu (its iDeathStatus leaves 2), submits the run's level score to the board
// "Leaderboard ID" through the GameServiceManager singleton. Put it on any node; it finds the
// run controller on "Player" at start unless content sets hInGameScript.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace game {
class InGameScript;
}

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
  // iDeathStatus seen in the last frame: 2 means the game-over menu is due next.
  int32_t lastDeathStatus_ = 0;
};

}  // namespace services
