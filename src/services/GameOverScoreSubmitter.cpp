// Watches the run controller's death request from outside, so the menus need no change: the
// value GameOverMenuDue ("power-ups off, game-over menu due") turns to 0 exactly when it calls
// displayGameOverMenu, whichever of the two components runs first in the frame.
#include "services/GameOverScoreSubmitter.h"

#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "game/run/InGameScript.h"
#include "services/GameServiceManager.h"

namespace services {

ENGINE_DEFINE_COMPONENT(GameOverScoreSubmitter)

void GameOverScoreSubmitter::describe(engine::TypeBuilder<GameOverScoreSubmitter>& t) {
  t.field<&GameOverScoreSubmitter::hInGameScript>("hInGameScript")
      .field<&GameOverScoreSubmitter::leaderboardId>("leaderboardId");
}

void GameOverScoreSubmitter::start() {
  if (!hInGameScript)
    if (engine::SceneNode* player = scene().find("Player"))
      hInGameScript = player->getComponent<game::InGameScript>();
  if (!hInGameScript)
    engine::Log::print("GameOverScoreSubmitter on '", node().path(),
                       "': no InGameScript on \"Player\"; scores are not submitted");
  lastDeathStatus_ =
      hInGameScript ? hInGameScript->iDeathStatus : game::DeathStatus::NothingPending;
}

void GameOverScoreSubmitter::update() {
  if (!hInGameScript) return;
  const game::DeathStatus status = hInGameScript->iDeathStatus;
  if (lastDeathStatus_ == game::DeathStatus::GameOverMenuDue &&
      status != game::DeathStatus::GameOverMenuDue)
    submitRunScore();
  lastDeathStatus_ = status;
}

void GameOverScoreSubmitter::submitRunScore() {
  GameServiceManager* services = GameServiceManager::Instance(scene());
  if (!services) {
    engine::Log::print("GameServiceManager unavailable: the score ", hInGameScript->getLevelScore(),
                       " was not submitted");
    return;
  }
  services->SubmitLeaderboardScore(leaderboardId, hInGameScript->getLevelScore());
}

}  // namespace services
