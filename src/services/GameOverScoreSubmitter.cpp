// Hears the run controller's game-over signal, so neither the run nor the menus know of the
// game services.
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
  // Switched off (or on an inactive node), the submitter hears nothing, as a watcher in the
  // frame hook would not.
  if (hInGameScript)
    gameOver_ = hInGameScript->onGameOver.subscribe([this] {
      if (isActiveAndEnabled()) submitRunScore();
    });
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
