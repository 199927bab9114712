// The menu buttons' way to the game-services manager, which may no longer be had.
#include "services/MenuServiceButtons.h"

#include "engine/platform/Log.h"
#include "services/GameServiceManager.h"

namespace services {

namespace {

GameServiceManager* manager(engine::Scene& scene, const char* what) {
  GameServiceManager* m = GameServiceManager::Instance(scene);
  if (!m) engine::Log::print("GameServiceManager unavailable: the ", what, " screen is not shown");
  return m;
}

}  // namespace

bool showLeaderboardsFromMenu(engine::Scene& scene) {
  GameServiceManager* m = manager(scene, "leaderboards");
  if (m) m->ShowLeaderboard();
  return m != nullptr;
}

bool showAchievementsFromMenu(engine::Scene& scene) {
  GameServiceManager* m = manager(scene, "achievements");
  if (m) m->ShowAchievement();
  return m != nullptr;
}

}  // namespace services
