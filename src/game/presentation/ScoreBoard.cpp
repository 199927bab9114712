// A best score that cannot be written stays for this session and is logged; a negative stored
// value (a damaged or hand-edited database) counts as no best.
#include "game/presentation/ScoreBoard.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {
// A missing node is logged and gives null, while a node without a TextLabel gives null with no log
// line. Either way the caller keeps a null label, which setText and the visibility checks skip.
engine::TextLabel* labelAt(engine::Component& c, const char* path) {
  engine::SceneNode* n = c.node().find(path);
  if (!n) {
    engine::Log::print("ScoreBoard on '", c.node().path(), "': no node \"", path, "\"");
    return nullptr;
  }
  return n->getComponent<engine::TextLabel>();
}
void setText(engine::TextLabel* label, const std::string& text) {
  if (label) label->setText(text);
}
}  // namespace

ENGINE_DEFINE_COMPONENT(ScoreBoard)

void ScoreBoard::describe(engine::TypeBuilder<ScoreBoard>& t) {
  t.field<&ScoreBoard::iBestScore>("iBestScore").field<&ScoreBoard::bNewBest>("bNewBest");
}

void ScoreBoard::start() {
  tmGameOverScoreText = labelAt(*this, "GameOver/Score");
  tmGameOverCoinsText = labelAt(*this, "GameOver/Coins");
  tmGameOverBestText = labelAt(*this, "GameOver/Best");
  tmNewBestText = labelAt(*this, "GameOver/NewBest");
  tmMainMenuBestText = labelAt(*this, "MainMenu/Best");
  const int stored = engine::SettingsStore::global().getInt(kBestScoreKey, 0);
  // Anything at or below zero becomes 0, so a stored -40 reads as no best and recordRun can
  // compare without a special case.
  iBestScore = stored > 0 ? stored : 0;
  bNewBest = false;
  if (tmNewBestText) tmNewBestText->setVisible(false);
  showMainMenuBest();
}

void ScoreBoard::recordRun(int32_t score, int32_t coins) {
  // Only a strictly higher score counts: with a best of 120, a run of 120 leaves the flag false
  // and 121 sets it. A first run of 0 is no new best either.
  bNewBest = score > iBestScore;
  if (bNewBest) {
    // Memory is updated before the write, so a SettingsError leaves the new best in place for the
    // texts below.
    iBestScore = score;
    try {
      engine::SettingsStore::global().setInt(kBestScoreKey, score);
    } catch (const engine::SettingsError&) {
      engine::Log::print("The best score ", score, " is kept only until the game ends");
    }
  }
  setText(tmGameOverScoreText, "Score " + std::to_string(score));
  setText(tmGameOverCoinsText, "Coins " + std::to_string(coins));
  setText(tmGameOverBestText, "Best " + std::to_string(iBestScore));
  if (tmNewBestText) tmNewBestText->setVisible(bNewBest);
  showMainMenuBest();
}

void ScoreBoard::showMainMenuBest() {
  // With no best yet the label is emptied, not shown as "Best 0".
  setText(tmMainMenuBestText, iBestScore > 0 ? "Best " + std::to_string(iBestScore) : "");
}

}  // namespace game
