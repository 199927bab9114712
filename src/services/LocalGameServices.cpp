// Local game service: the store does the keeping, this class turns its answers into the
// completions the clients promise.
#include "services/LocalGameServices.h"

#include <cstdint>
#include <ctime>

namespace services {

namespace {

// Answers the game-service clients from the local store. Score, unlock and leaderboards requests
// first pass through signedInPlayer(), which gives the player id or an error text. Completions run
// inside the call itself, before it returns, except for a leaderboards screen that was opened: its
// completion is held by the screen until close().
constexpr int64_t kDaySeconds = 86400;

int64_t nowSeconds() {
  return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

LocalGameServices::LocalGameServices(std::filesystem::path databaseFile, ServiceConfig config)
    : store_(std::make_unique<GameServicesStore>(std::move(databaseFile))),
      config_(std::move(config)) {}

// Read from the store on each call; a missing or unreadable profile counts as signed out.
PlayerState LocalGameServices::playerState() const {
  auto profile = store_->profile();
  return profile && profile->signedIn ? PlayerState::SignedIn : PlayerState::SignedOut;
}

void LocalGameServices::signIn(Completion done) {
  // Tested before the store is touched, so an offline failure leaves the saved sign-in state as it
  // was.
  if (config_.signInOffline) {
    done(ServiceResult::failure(config_.signInOfflineMessage));
    return;
  }
  if (!store_->signIn(kPlayerId, kDisplayName)) {
    done(ServiceResult::failure(store_->lastError()));
    return;
  }
  done(ServiceResult::ok());
}

// An empty result means no player may act, and only then is error written. A store that is not
// open gives its own reason; otherwise the text says the player is not signed in.
std::string LocalGameServices::signedInPlayer(std::string& error) const {
  auto profile = store_->profile();
  if (profile && profile->signedIn) return profile->playerId;
  error = profile || store_->isOpen() ? "The player is not signed in" : store_->lastError();
  return {};
}

void LocalGameServices::loadCurrentPlayerScore(const std::string& leaderboardId,
                                               LeaderboardTimeSpan span,
                                               LeaderboardCollection /*collection*/,
                                               ScoreCompletion done) {
  // One local profile: its rank among friends and in public is the same.
  std::string error;
  std::string player = signedInPlayer(error);
  if (player.empty()) {
    done(ServiceResult::failure(error), LeaderboardScore{});
    return;
  }
  // The lowest possible time lets every score count for AllTime. The other spans are rolling
  // windows, not calendar ones: Week reaches back 7 * 86400 = 604800 seconds from now.
  int64_t since = INT64_MIN;
  if (span == LeaderboardTimeSpan::Week) since = nowSeconds() - 7 * kDaySeconds;
  if (span == LeaderboardTimeSpan::Today) since = nowSeconds() - kDaySeconds;
  auto best = store_->bestScore(leaderboardId, player, since);
  if (!best) {
    done(ServiceResult::failure(store_->lastError()), LeaderboardScore{});
    return;
  }
  done(ServiceResult::ok(), *best);
}

void LocalGameServices::submitScore(const std::string& leaderboardId, int64_t score,
                                    int32_t context, Completion done) {
  std::string error;
  std::string player = signedInPlayer(error);
  if (player.empty()) {
    done(ServiceResult::failure(error));
    return;
  }
  if (leaderboardId.empty()) {
    done(ServiceResult::failure("The leaderboard id is empty"));
    return;
  }
  if (!store_->addScore(leaderboardId, player, score, context, nowSeconds())) {
    done(ServiceResult::failure(store_->lastError()));
    return;
  }
  done(ServiceResult::ok());
}

void LocalGameServices::showAllLeaderboards(Completion done) {
  std::string error;
  std::string player = signedInPlayer(error);
  if (player.empty()) {
    done(ServiceResult::failure(error));
    return;
  }
  if (leaderboardsScreen()) {
    done(ServiceResult::failure("The leaderboards screen is already open"));
    return;
  }
  // The rows are copied into the screen here, so scores submitted while it is open show up only at
  // the next request.
  std::vector<LeaderboardsScreen::Board> boards;
  for (const std::string& id : store_->leaderboards())
    boards.push_back(LeaderboardsScreen::Board{id, store_->ranking(id, kScreenRows)});
  // The request completes when the player closes the screen.
  leaderboardsScreen_ = std::make_unique<LeaderboardsScreen>(
      player, std::move(boards), [done = std::move(done)] { done(ServiceResult::ok()); });
}

// There is no completion to report to, so a signed-out player or a screen that is already open
// simply ends the call.
void LocalGameServices::showScreen() {
  std::string error;
  std::string player = signedInPlayer(error);
  if (player.empty() || achievementsScreen()) return;
  achievementsScreen_ =
      std::make_unique<AchievementsScreen>(player, store_->achievements(player), nullptr);
}

void LocalGameServices::unlock(const std::string& achievementId, Completion done) {
  std::string error;
  std::string player = signedInPlayer(error);
  if (player.empty()) {
    done(ServiceResult::failure(error));
    return;
  }
  if (achievementId.empty()) {
    done(ServiceResult::failure("The achievement id is empty"));
    return;
  }
  // Unlocking an achievement again also completes with success, as the store treats the repeat as
  // done.
  if (!store_->unlockAchievement(achievementId, player, nowSeconds())) {
    done(ServiceResult::failure(store_->lastError()));
    return;
  }
  done(ServiceResult::ok());
}

// A closed screen object stays owned until the next show request replaces it, so isOpen() decides
// whether callers get to see it.
LeaderboardsScreen* LocalGameServices::leaderboardsScreen() const {
  return leaderboardsScreen_ && leaderboardsScreen_->isOpen() ? leaderboardsScreen_.get() : nullptr;
}

AchievementsScreen* LocalGameServices::achievementsScreen() const {
  return achievementsScreen_ && achievementsScreen_->isOpen() ? achievementsScreen_.get() : nullptr;
}

}  // namespace services
