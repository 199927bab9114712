// What the main menu's leaderboards and achievements buttons call: the GameServiceManager
// singleton's screens, skipped with one log line when Instance gives nothing (a copy of the
// manager has been destroyed, or the application is quitting); and the quit question the main
// menu asks through the Nox_Popup singleton's exit popup.
#pragma once

#include <string>

namespace engine {
class Scene;
}

namespace services {

// ShowLeaderboard on GameServiceManager::Instance(scene); false when it was skipped.
bool showLeaderboardsFromMenu(engine::Scene& scene);
// ShowAchievement on GameServiceManager::Instance(scene); false when it was skipped.
bool showAchievementsFromMenu(engine::Scene& scene);
// The exit popup with that question; its "Rate us" opens the game's store page (the rateUrl of
// the user configuration) through the platform's link opener, and is not shown when none is
// configured. False when Nox_Popup::Instance gives nothing.
bool askToQuitFromMenu(engine::Scene& scene, const std::string& question);

}  // namespace services
