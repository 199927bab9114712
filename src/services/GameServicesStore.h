// The local game service's database (SQLite): the player's profile and sign-in state, every
// submitted score, and unlocked achievements. LocalGameServices reads and writes it; its
// screens read it. Every value reaches SQL as a bound parameter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/LockRetry.h"
#include "engine/platform/SqlDatabase.h"
#include "services/LeaderboardsClient.h"

namespace services {

class GameServicesStore {
 public:
  struct Profile {
    std::string playerId;
    std::string displayName;
    bool signedIn = false;
  };
  // One row of a board's table: a player's best score and its rank (1 is first).
  struct BoardEntry {
    std::string playerId;
    std::string displayName;
    int64_t value = 0;
    int64_t rank = 0;
  };
  struct Achievement {
    std::string achievementId;
    int64_t unlockedAt = 0;  // seconds since 1970
  };

  // Creates the folders and the database when needed. Never throws: a store that cannot be
  // opened logs one line, and every operation then fails with that reason. A file another
  // program keeps locked is tried again by later operations.
  explicit GameServicesStore(std::filesystem::path file);
  ~GameServicesStore();
  GameServicesStore(const GameServicesStore&) = delete;
  GameServicesStore& operator=(const GameServicesStore&) = delete;

  bool isOpen() const { return db_.isOpen(); }
  const std::filesystem::path& file() const { return file_; }
  // Why the last operation failed.
  const std::string& lastError() const { return lastError_; }

  // The one local profile; empty until the first sign-in.
  std::optional<Profile> profile();
  // Creates the profile if needed and marks it signed in.
  bool signIn(const std::string& playerId, const std::string& displayName);
  bool signOut();

  // Keeps every submitted score.
  bool addScore(const std::string& leaderboardId, const std::string& playerId, int64_t value,
                int32_t context, int64_t submittedAt);
  // The player's best score on the board among the scores submitted at or after `since`
  // (seconds since 1970), its rank among every player's best, and the context sent with it
  // (the earliest of equal bests). Empty when the player has no such score; lastError() then
  // says so, or why the read failed.
  std::optional<LeaderboardScore> bestScore(const std::string& leaderboardId,
                                            const std::string& playerId, int64_t since);
  // Number of scores kept for the board (every submission counts).
  int64_t scoreCount(const std::string& leaderboardId);
  // Every board that has a score, by name.
  std::vector<std::string> leaderboards();
  // The best score of each player, best first, at most `limit` rows.
  std::vector<BoardEntry> ranking(const std::string& leaderboardId, int limit);

  // Unlocking again keeps the first time.
  bool unlockAchievement(const std::string& achievementId, const std::string& playerId,
                         int64_t unlockedAt);
  std::vector<Achievement> achievements(const std::string& playerId);

 private:
  bool fail(const std::string& what);
  // `busyTimeoutMs`: how long this attempt waits for another program's lock.
  void open(int busyTimeoutMs);
  // Whether the database is open, opening it again first when it was locked and a new
  // attempt is due.
  bool ready();

  std::filesystem::path file_;
  engine::SqlDatabase db_;
  std::string openProblem_;
  std::string lastError_;
  engine::LockRetry retry_;
};

}  // namespace services
