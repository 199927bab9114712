// The log texts below are the game's own, spelling included.
#include "services/GameServiceManager.h"

#include <cstdint>

#include "engine/platform/Log.h"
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

void GameServiceManager::SigninGameService() {
  GameServicesClients clients = ServicePlatform::gameServices();
  if (clients.signIn->playerState() != PlayerState::SignedIn) {
    clients.signIn->signIn([](const ServiceResult& result) {
      if (result.success)
        engine::Log::print("####Singed In");
      else
        engine::Log::print("####Failed to sing in: ", result.errorMessage);
    });
    return;
  }
  engine::Log::print("####Already Signged In");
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
  ServicePlatform::gameServices().leaderboards->submitScore(
      leaderboardId, static_cast<int64_t>(score), 0, [](const ServiceResult& result) {
        if (result.success)
          engine::Log::print("Score submitted successfully");
        else
          engine::Log::print("Failed to submit score: ", result.errorMessage);
      });
}

void GameServiceManager::ShowLeaderboard() {
  GameServicesClients clients = ServicePlatform::gameServices();
  if (clients.signIn->playerState() != PlayerState::SignedIn) {
    SigninGameService();
    return;
  }
  clients.leaderboards->showAllLeaderboards([](const ServiceResult& result) {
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
