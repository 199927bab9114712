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

// A screen asked for by a press made while signed out, opened once the sign-in that press
// started completes. Only the latest press counts, so a second tap while the sign-in is under
// way neither starts another sign-in nor opens a second screen.
enum class ScreenAfterSignIn { None, Leaderboards, Achievements };
ScreenAfterSignIn screenAfterSignIn = ScreenAfterSignIn::None;
// A sign-in started by a screen press has not completed yet.
bool pressSignInUnderWay = false;

// Signs in, then submits the kept scores and, for a sign-in a screen press started, opens the
// screen the last press asked for.
void signIn(bool forScreen) {
  ServicePlatform::gameServices().signIn->signIn([forScreen](const ServiceResult& result) {
    ScreenAfterSignIn wanted = ScreenAfterSignIn::None;
    if (forScreen) {
      wanted = screenAfterSignIn;
      screenAfterSignIn = ScreenAfterSignIn::None;
      pressSignInUnderWay = false;
    }
    if (!result.success) {
      engine::Log::print("####Failed to sing in: ", result.errorMessage);
      return;
    }
    engine::Log::print("####Singed In");
    submitKeptScores();
    if (wanted == ScreenAfterSignIn::Leaderboards) GameServiceManager::showLeaderboards();
    if (wanted == ScreenAfterSignIn::Achievements)
      ServicePlatform::gameServices().achievements->showScreen();
  });
}

// A press on a screen's button while signed out: one sign-in, then that screen.
void signInForScreen(ScreenAfterSignIn screen) {
  screenAfterSignIn = screen;
  if (pressSignInUnderWay) return;
  pressSignInUnderWay = true;
  signIn(true);
}

}  // namespace

void GameServiceManager::SigninGameService() {
  GameServicesClients clients = ServicePlatform::gameServices();
  if (clients.signIn->playerState() != PlayerState::SignedIn) {
    signIn(false);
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
    signInForScreen(ScreenAfterSignIn::Leaderboards);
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
    // As with the boards: the press that signs in also opens the screen.
    signInForScreen(ScreenAfterSignIn::Achievements);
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
  screenAfterSignIn = ScreenAfterSignIn::None;
  pressSignInUnderWay = false;
}

}  // namespace services
