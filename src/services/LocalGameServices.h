// The game service of the desktop game: sign-in to the one local profile (signed out until the
// first sign-in, remembered across starts), leaderboards and achievements kept in SQLite, and
// the models of their screens. Completions are called before the request returns. The failure
// mode comes from the service configuration.
#pragma once

#include <filesystem>
#include <memory>

#include "services/AchievementsClient.h"
#include "services/AchievementsScreen.h"
#include "services/GameServicesStore.h"
#include "services/LeaderboardsClient.h"
#include "services/LeaderboardsScreen.h"
#include "services/ServiceConfig.h"
#include "services/SignInClient.h"

namespace services {

class LocalGameServices : public SignInClient,
                          public LeaderboardsClient,
                          public AchievementsClient {
 public:
  static constexpr const char* kPlayerId = "local-player";
  static constexpr const char* kDisplayName = "Player";
  // Rows per board on the leaderboards screen.
  static constexpr int kScreenRows = 100;

  LocalGameServices(std::filesystem::path databaseFile, ServiceConfig config);

  PlayerState playerState() const override;
  void signIn(Completion done) override;

  void loadCurrentPlayerScore(const std::string& leaderboardId, LeaderboardTimeSpan span,
                              LeaderboardCollection collection, ScoreCompletion done) override;
  void submitScore(const std::string& leaderboardId, int64_t score, int32_t context,
                   Completion done) override;
  void showAllLeaderboards(Completion done) override;

  void showScreen() override;
  void unlock(const std::string& achievementId, Completion done) override;

  // The screens on display, or null.
  LeaderboardsScreen* leaderboardsScreen() const;
  AchievementsScreen* achievementsScreen() const;

  GameServicesStore& store() const { return *store_; }
  const ServiceConfig& config() const { return config_; }

 private:
  // The signed-in player's id; empty (with `error` set) when nobody is signed in.
  std::string signedInPlayer(std::string& error) const;

  std::unique_ptr<GameServicesStore> store_;
  ServiceConfig config_;
  std::unique_ptr<LeaderboardsScreen> leaderboardsScreen_;
  std::unique_ptr<AchievementsScreen> achievementsScreen_;
};

}  // namespace services
