// A stand-in game service for tests: every request waits until the test completes it, with
// any outcome and message, in any order. Put it in place with
// ServicePlatform::useGameServices(scripted.clients()).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/AchievementsClient.h"
#include "services/LeaderboardsClient.h"
#include "services/ServicePlatform.h"
#include "services/SignInClient.h"

namespace services {

class ScriptedGameServices : public SignInClient,
                             public LeaderboardsClient,
                             public AchievementsClient {
 public:
  enum class Kind { SignIn, LoadScore, SubmitScore, ShowLeaderboards, Unlock };
  struct Request {
    Kind kind;
    std::string id;  // leaderboard or achievement
    int64_t score = 0;
    int32_t context = 0;
    LeaderboardTimeSpan span = LeaderboardTimeSpan::AllTime;
    LeaderboardCollection collection = LeaderboardCollection::Public;
  };

  // What playerState() reports; a successful sign-in sets SignedIn.
  PlayerState state = PlayerState::SignedOut;
  // Every request made, completed or not, in order.
  std::vector<Request> history;
  // Calls of the achievements screen, which awaits nothing.
  int achievementScreens = 0;

  GameServicesClients clients() { return GameServicesClients{this, this, this}; }

  PlayerState playerState() const override { return state; }
  void signIn(Completion done) override;
  void loadCurrentPlayerScore(const std::string& leaderboardId, LeaderboardTimeSpan span,
                              LeaderboardCollection collection, ScoreCompletion done) override;
  void submitScore(const std::string& leaderboardId, int64_t score, int32_t context,
                   Completion done) override;
  void showAllLeaderboards(Completion done) override;
  void showScreen() override { ++achievementScreens; }
  void unlock(const std::string& achievementId, Completion done) override;

  // Requests made of that kind so far.
  size_t count(Kind kind) const;
  // Requests still waiting, oldest first.
  size_t pendingCount() const { return pending_.size(); }
  const Request& pendingAt(size_t index) const { return pending_[index].request; }

  // Complete the index-th waiting request (0 is the oldest). False when there is none.
  bool succeedAt(size_t index, LeaderboardScore score = {});
  bool failAt(size_t index, std::string message);
  // The same for the oldest waiting request of a kind.
  bool succeed(Kind kind, LeaderboardScore score = {});
  bool fail(Kind kind, std::string message);

 private:
  struct Pending {
    Request request;
    ScoreCompletion done;
  };
  bool complete(size_t index, const ServiceResult& result, const LeaderboardScore& score);
  size_t oldest(Kind kind) const;
  void add(Request request, ScoreCompletion done);

  std::vector<Pending> pending_;
};

}  // namespace services
