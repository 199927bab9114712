// The game service's leaderboards client: the signed-in player's score, score submission and
// the screen of all leaderboards. Used by GameServiceManager.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/ServiceResult.h"

namespace services {

enum class LeaderboardTimeSpan { AllTime, Week, Today };
enum class LeaderboardCollection { Public, Friends };

// One player's standing on a board: the best score, its rank (1 is first) and the context
// sent with it.
struct LeaderboardScore {
  int64_t value = 0;
  int64_t rank = 0;
  int32_t context = 0;
};

using ScoreCompletion = std::function<void(const ServiceResult&, const LeaderboardScore&)>;

class LeaderboardsClient {
 public:
  virtual ~LeaderboardsClient() = default;
  // One completion call: success with the score record, or failure with the error.
  virtual void loadCurrentPlayerScore(const std::string& leaderboardId, LeaderboardTimeSpan span,
                                      LeaderboardCollection collection, ScoreCompletion done) = 0;
  // One completion call with success or failure.
  virtual void submitScore(const std::string& leaderboardId, int64_t score, int32_t context,
                           Completion done) = 0;
  // Completes with success when the user closes the screen, with failure when it cannot be
  // shown.
  virtual void showAllLeaderboards(Completion done) = 0;
};

}  // namespace services
