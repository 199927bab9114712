// What the main menu's leaderboards and achievements buttons call: the GameServiceManager
// singleton's screens, skipped with one log line when Instance gives nothing (a copy of the
// manager has been destroyed, or the application is quitting).
#pragma once

namespace engine {
class Scene;
}

namespace services {

// ShowLeaderboard on GameServiceManager::Instance(scene); false when it was skipped.
bool showLeaderboardsFromMenu(engine::Scene& scene);
// ShowAchievement on GameServiceManager::Instance(scene); false when it was skipped.
bool showAchievementsFromMenu(engine::Scene& scene);

}  // namespace services
