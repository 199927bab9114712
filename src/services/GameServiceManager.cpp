// The log texts below are the game's own, spelling included.
#include "services/GameServiceManager.h"

#include <cstdint>

#include "engine/platform/Log.h"
#include "services/PendingScores.h"
#include "services/ServiceFrames.h"
#include "services/ServicePlatform.h"

namespace services {

ENGINE_DEFINE_COMPONENT(GameServiceManager)

void GameServiceManager::onCreate() {
  if (!keepFirstCopy(Ins)) return;
  ServiceFrames::global().attach(engine());
}

void GameServiceManager::onDestroy() {
  if (Ins == this) Ins = nullptr;
  SceneSingleton<GameServiceManager>::onDestroy();
}

namespace {

void submitScore(const std::string& leaderboardId, int score, bool wasKept) {
  ServicePlatform::gameServices().leaderboards->submitScore(
      leaderboardId, static_cast<int64_t>(score), 0,
      [leaderboardId, score, wasKept](const ServiceResult& result) {
        if (result.success) {
          engine::Log::print("Score submitted successfully");
          return;
        }
        engine::Log::print("Failed to submit score: ", result.errorMessage);
        // A kept score that still does not go through waits for the next sign-in again.
        if (wasKept) PendingScores::keep(leaderboardId, score);
      });
}

// Scores of runs played before the sign-in, oldest first.
void submitKeptScores() {
  for (const std::string& board : PendingScores::boards())
    for (int score : PendingScores::take(board)) submitScore(board, score, true);
}

// Signs in, then submits the kept scores and, when asked, opens the leaderboards.
void signInThen(bool showLeaderboards) {
  ServicePlatform::gameServices().signIn->signIn([showLeaderboards](const ServiceResult& result) {
    if (!result.success) {
      engine::Log::print("####Failed to sing in: ", result.errorMessage);
      return;
    }
    engine::Log::print("####Singed In");
    submitKeptScores();
    if (showLeaderboards) GameServiceManager::showLeaderboards();
  });
}

}  // namespace

void GameServiceManager::SigninGameService() {
  GameServicesClients clients = ServicePlatform::gameServices();
  if (clients.signIn->playerState() != PlayerState::SignedIn) {
    signInThen(false);
    return;
  }
  engine::Log::print("####Already Signged In");
  submitKeptScores();
  OnPlayerConnected();
}

void GameServiceManager::OnPlayerConnected() {
  ServicePlatform::gameServices().leaderboards->loadCurrentPlayerScore(
      "Leaderboard ID", LeaderboardTimeSpan::AllTime, LeaderboardCollection::Public,
      [](const ServiceResult& result, const LeaderboardScore& score) {
        if (!result.success) {
          engine::Log::print("Failed to load player score ", result.errorMessage);
          return;
        }
        engine::Log::print("LB connect score.Value: ", score.value);
        engine::Log::print("LB connect score.Rank: ", score.rank);
        engine::Log::print("LB connect score.Context: ", score.context);
      });
}

void GameServiceManager::SubmitLeaderboardScore(const std::string& leaderboardId, int score) {
  if (ServicePlatform::gameServices().signIn->playerState() != PlayerState::SignedIn) {
    // The board would refuse it; it goes out with the first sign-in instead.
    if (PendingScores::keep(leaderboardId, score))
      engine::Log::print("Not signed in: the score ", score, " is kept until the player signs in");
    return;
  }
  submitKeptScores();
  submitScore(leaderboardId, score, false);
}

void GameServiceManager::ShowLeaderboard() {
  GameServicesClients clients = ServicePlatform::gameServices();
  if (clients.signIn->playerState() != PlayerState::SignedIn) {
    // One press signs in and, once signed in, shows the boards.
    signInThen(true);
    return;
  }
  showLeaderboards();
}

void GameServiceManager::showLeaderboards() {
  ServicePlatform::gameServices().leaderboards->showAllLeaderboards(
      [](const ServiceResult& result) {
        if (result.success)
          engine::Log::print("User closed Leaderboards native view");
        else
          engine::Log::print("Failed to start Leaderboards native view: ", result.errorMessage);
      });
}

void GameServiceManager::ShowAchievement() {
  GameServicesClients clients = ServicePlatform::gameServices();
  if (clients.signIn->playerState() != PlayerState::SignedIn) {
    SigninGameService();
    return;
  }
  clients.achievements->showScreen();
}

void GameServiceManager::UnlockAchievement(const std::string& achievementId) {
  ServicePlatform::gameServices().achievements->unlock(
      achievementId, [](const ServiceResult& result) {
        engine::Log::print(result.success ? "Achievement Unlocked" : "failed to Unlocked");
      });
}

void GameServiceManager::resetForTesting() {
  resetSingletonForTesting();
  Ins = nullptr;
}

}  // namespace services
