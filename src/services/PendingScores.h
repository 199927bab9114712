// Game-over scores made while the player was not signed in, kept in the settings database
// until a sign-in lets GameServiceManager submit them. Kept per board, in the order played;
// they survive quitting the game. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace services {

class PendingScores {
 public:
  // The board the game-over screen submits to by default; always among boards().
  static constexpr const char* kDefaultBoard = "Leaderboard ID";

  // Keeps one score; false (with a log line) when the settings database refused it.
  static bool keep(const std::string& leaderboardId, int score);
  // Every score kept for the board, oldest first, and forgets them.
  static std::vector<int> take(const std::string& leaderboardId);
  static int count(const std::string& leaderboardId);
  // The boards that may hold kept scores: the default one first, then every board the settings
  // database holds a count for, whichever session kept it.
  static std::vector<std::string> boards();
};

}  // namespace services
