// How a run went, on the menus of "MenuGroup": at game over the distance score, the coins and
// the best score, with "New best!" when the run beat it, and the best on the main menu. The
// best is kept in the settings store under "BestScore". MenuScript hands it each finished run.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {
class TextLabel;
}

namespace game {

class ScoreBoard : public engine::Component {
  ENGINE_COMPONENT(ScoreBoard)

 public:
  static constexpr const char* kBestScoreKey = "BestScore";

  engine::TextLabel* tmGameOverScoreText = nullptr;  // "GameOver/Score"
  engine::TextLabel* tmGameOverCoinsText = nullptr;  // "GameOver/Coins"
  engine::TextLabel* tmGameOverBestText = nullptr;   // "GameOver/Best"
  engine::TextLabel* tmNewBestText = nullptr;        // "GameOver/NewBest"
  engine::TextLabel* tmMainMenuBestText = nullptr;   // "MainMenu/Best"
  // The best score so far, 0 before the first run that scored; never negative.
  int32_t iBestScore = 0;
  // The last recorded run beat the best score before it.
  bool bNewBest = false;

  static void describe(engine::TypeBuilder<ScoreBoard>& t);
  void start() override;

  // A run has ended with that score (distance units) and coin count: fills the game-over
  // texts and keeps a new best.
  virtual void recordRun(int32_t score, int32_t coins);

 private:
  void showMainMenuBest();
};

}  // namespace game
