// Game services for the screens' buttons: sign-in, the player's all-time score, score
// submission, the leaderboards and achievements screens and achievement unlocking, through
// the platform's game-services clients (ServicePlatform). Every result goes to the debug log
// only. Scores made while signed out are kept (PendingScores) and submitted at the sign-in;
// a press on the leaderboards or the achievements while signed out signs in and then shows
// that screen, once, however often it was pressed meanwhile (the latest press chooses). The
// first manager keeps itself in Ins and survives scene loads; a later copy removes itself.
#pragma once

#include <string>

#include "services/SceneSingleton.h"

namespace services {

class GameServiceManager : public SceneSingleton<GameServiceManager> {
  ENGINE_COMPONENT(GameServiceManager)

 public:
  // The single live manager.
  static inline GameServiceManager* Ins = nullptr;

  void onCreate() override;
  void onDestroy() override;

  virtual void SigninGameService();
  virtual void SubmitLeaderboardScore(const std::string& leaderboardId, int score);
  virtual void ShowLeaderboard();
  virtual void ShowAchievement();
  virtual void UnlockAchievement(const std::string& achievementId);

  // Back to a fresh process: no instance, not quitting, no Ins (tests).
  static void resetForTesting();

  // Opens the leaderboards screen of a signed-in player.
  static void showLeaderboards();

 private:
  void OnPlayerConnected();
};

}  // namespace services
