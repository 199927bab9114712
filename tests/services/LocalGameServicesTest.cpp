// The local game service on a real SQLite file: the profile's sign-in remembered across starts,
// every score kept (also across a restart), the best score with its rank and context, the
// screens' models and their close action, and the configured offline failure.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "engine/platform/LockRetry.h"
#include "engine/platform/Log.h"

#include "services/LocalGameServices.h"
#include "support/EngineFixture.h"

namespace {

using services::LeaderboardCollection;
using services::LeaderboardScore;
using services::LeaderboardTimeSpan;
using services::LocalGameServices;
using services::PlayerState;
using services::ServiceConfig;
using services::ServiceResult;

// Each test works on its own temporary database file, and opening a second service on that file
// after the first is gone stands for a restart. The helpers start from a "no completion" failure,
// so a callback that did not run within the call reads as a failed request.
struct LocalGames : ::testing::Test {
  testing_support::TempDir dir;
  std::filesystem::path file() const { return dir.path() / "game-services.db"; }
  std::unique_ptr<LocalGameServices> open(ServiceConfig config = {}) {
    return std::make_unique<LocalGameServices>(file(), config);
  }
  static ServiceResult signIn(LocalGameServices& g) {
    ServiceResult out = ServiceResult::failure("no completion");
    g.signIn([&](const ServiceResult& r) { out = r; });
    return out;
  }
  static ServiceResult submit(LocalGameServices& g, const std::string& board, int64_t score,
                              int32_t context = 0) {
    ServiceResult out = ServiceResult::failure("no completion");
    g.submitScore(board, score, context, [&](const ServiceResult& r) { out = r; });
    return out;
  }
  static std::pair<ServiceResult, LeaderboardScore> load(LocalGameServices& g,
                                                         const std::string& board) {
    std::pair<ServiceResult, LeaderboardScore> out{ServiceResult::failure("no completion"), {}};
    g.loadCurrentPlayerScore(board, LeaderboardTimeSpan::AllTime, LeaderboardCollection::Public,
                             [&](const ServiceResult& r, const LeaderboardScore& s) {
                               out = {r, s};
                             });
    return out;
  }
};

TEST_F(LocalGames, SignedOutUntilTheFirstSignInWhichIsRemembered) {
  auto games = open();
  EXPECT_EQ(games->playerState(), PlayerState::SignedOut);
  EXPECT_TRUE(signIn(*games).success);
  EXPECT_EQ(games->playerState(), PlayerState::SignedIn);
  games.reset();
  EXPECT_EQ(open()->playerState(), PlayerState::SignedIn);
}

TEST_F(LocalGames, OfflineSignInFailsWithTheConfiguredMessage) {
  ServiceConfig config;
  config.signInOffline = true;
  config.signInOfflineMessage = "Airplane mode";
  auto games = open(config);
  ServiceResult r = signIn(*games);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.errorMessage, "Airplane mode");
  EXPECT_EQ(games->playerState(), PlayerState::SignedOut);
}

TEST_F(LocalGames, EveryScoreIsKeptAcrossARestartAndTheLoadGivesTheBest) {
  auto games = open();
  signIn(*games);
  EXPECT_TRUE(submit(*games, "Leaderboard ID", 120).success);
  EXPECT_TRUE(submit(*games, "Leaderboard ID", 480, 7).success);
  // A tie with the line above: the same score, submitted later with another context, to see which
  // of the two the load picks.
  EXPECT_TRUE(submit(*games, "Leaderboard ID", 480, 9).success);
  EXPECT_TRUE(submit(*games, "Leaderboard ID", -5).success);
  EXPECT_TRUE(submit(*games, "Other board", 9000).success);
  games.reset();

  auto reopened = open();
  // Four of the five submissions; the 9000 belongs to another board and must affect neither the
  // count nor the best.
  EXPECT_EQ(reopened->store().scoreCount("Leaderboard ID"), 4);
  auto [result, score] = load(*reopened, "Leaderboard ID");
  ASSERT_TRUE(result.success) << result.errorMessage;
  EXPECT_EQ(score.value, 480);
  EXPECT_EQ(score.rank, 1);
  EXPECT_EQ(score.context, 7);  // the first of the equal bests
}

TEST_F(LocalGames, TheRankCountsOtherPlayersWithABetterBest) {
  auto games = open();
  signIn(*games);
  submit(*games, "b", 300);
  games->store().addScore("b", "rival-1", 500, 0, 0);
  games->store().addScore("b", "rival-2", 900, 0, 0);
  // rival-2 now has 900 and 100, and only the best counts. Against 300 the rivals' bests are 500,
  // 900 and 200: two are higher, so the rank is 2 + 1 = 3.
  games->store().addScore("b", "rival-2", 100, 0, 0);
  games->store().addScore("b", "rival-3", 200, 0, 0);
  auto [result, score] = load(*games, "b");
  ASSERT_TRUE(result.success);
  EXPECT_EQ(score.value, 300);
  EXPECT_EQ(score.rank, 3);
}

TEST_F(LocalGames, NegativeAndExtremeScoresComeBackUnchanged) {
  auto games = open();
  signIn(*games);
  submit(*games, "low", -2147483648LL);
  EXPECT_EQ(load(*games, "low").second.value, -2147483648LL);
  // INT64_MAX is 2^63 - 1, which a double cannot hold exactly, so a detour through floating point
  // would change it.
  submit(*games, "high", INT64_MAX);
  EXPECT_EQ(load(*games, "high").second.value, INT64_MAX);
}

TEST_F(LocalGames, BoardNamesAreDataNotSql) {
  auto games = open();
  signIn(*games);
  // Pasted into a statement, this name would close the string literal and start a second command.
  // It has to come back as one ordinary board name instead.
  const std::string odd = "x'); DROP TABLE scores; --";
  EXPECT_TRUE(submit(*games, odd, 42).success);
  EXPECT_EQ(load(*games, odd).second.value, 42);
  EXPECT_EQ(games->store().leaderboards(), std::vector<std::string>{odd});
}

TEST_F(LocalGames, SignedOutRequestsFail) {
  auto games = open();
  EXPECT_FALSE(submit(*games, "b", 1).success);
  EXPECT_FALSE(load(*games, "b").first.success);
  bool failed = false;
  games->showAllLeaderboards([&](const ServiceResult& r) { failed = !r.success; });
  EXPECT_TRUE(failed);
  EXPECT_EQ(games->leaderboardsScreen(), nullptr);
  EXPECT_EQ(games->store().scoreCount("b"), 0);
}

TEST_F(LocalGames, ALoadWithNoScoreFails) {
  auto games = open();
  signIn(*games);
  auto [result, score] = load(*games, "empty");
  // A board without a score is a failure with a message, so a caller can tell it from a score of
  // 0.
  EXPECT_FALSE(result.success);
  EXPECT_FALSE(result.errorMessage.empty());
}

TEST_F(LocalGames, TheLeaderboardsScreenCompletesItsShowWhenClosed) {
  auto games = open();
  signIn(*games);
  submit(*games, "b", 10);
  submit(*games, "b", 30);
  int completions = 0;
  games->showAllLeaderboards([&](const ServiceResult& r) {
    EXPECT_TRUE(r.success);
    ++completions;
  });
  auto* screen = games->leaderboardsScreen();
  ASSERT_NE(screen, nullptr);
  // Opening the screen does not complete the show; the callback waits for close.
  EXPECT_EQ(completions, 0);
  ASSERT_EQ(screen->boards().size(), 1u);
  // Two scores but one entry, since the board lists a player once with the best one, 30.
  ASSERT_EQ(screen->boards()[0].entries.size(), 1u);
  EXPECT_EQ(screen->boards()[0].entries[0].value, 30);
  EXPECT_EQ(screen->boards()[0].entries[0].rank, 1);

  bool secondFailed = false;
  // Only one leaderboards screen can be open: a second show fails at once and leaves the first one
  // waiting.
  games->showAllLeaderboards([&](const ServiceResult& r) { secondFailed = !r.success; });
  EXPECT_TRUE(secondFailed);

  screen->close();
  screen->close();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(games->leaderboardsScreen(), nullptr);
}

TEST_F(LocalGames, UnlockedAchievementsAreKeptOnceAndShownOnTheirScreen) {
  auto games = open();
  signIn(*games);
  int ok = 0;
  games->unlock("first_run", [&](const ServiceResult& r) { ok += r.success; });
  games->unlock("first_run", [&](const ServiceResult& r) { ok += r.success; });
  games->unlock("", [&](const ServiceResult& r) { ok += r.success; });
  // The repeat counts as a success without adding a second row, and the empty id is refused: 1 + 1
  // + 0 = 2.
  EXPECT_EQ(ok, 2);
  games.reset();

  auto reopened = open();
  reopened->showScreen();
  auto* screen = reopened->achievementsScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->unlocked().size(), 1u);
  EXPECT_EQ(screen->unlocked()[0].achievementId, "first_run");
  screen->close();
  EXPECT_EQ(reopened->achievementsScreen(), nullptr);
}

TEST_F(LocalGames, AStoreThatCannotBeOpenedFailsEveryRequestWithItsReason) {
  std::filesystem::create_directories(file());  // a folder where the database should be
  auto games = std::make_unique<LocalGameServices>(file(), ServiceConfig{});
  EXPECT_FALSE(games->store().isOpen());
  EXPECT_EQ(games->playerState(), PlayerState::SignedOut);
  ServiceResult r = signIn(*games);
  EXPECT_FALSE(r.success);
  EXPECT_NE(r.errorMessage.find("unavailable"), std::string::npos);
}

TEST_F(LocalGames, AStoreLockedAtStartUpIsUsedOnceTheLockGoesAndKeepsItsScores) {
  // With no wait between attempts, the first request after the lock is released may try to open
  // the store again; at 5000 ms the test would have to wait.
  engine::LockRetry::setInterval(std::chrono::milliseconds(0));
  {
    // The inner block closes this service, so its connection is gone before the lock is taken. The
    // stored sign-in and the 500 are what the later service finds.
    auto games = open();
    ASSERT_TRUE(signIn(*games).success);
    ASSERT_TRUE(submit(*games, "board", 500).success);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock right away, where a plain BEGIN would wait for the first statement
  // that needs one.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  engine::CaptureLog log;
  auto games = open();
  EXPECT_FALSE(games->store().isOpen());
  EXPECT_TRUE(log.contains("is locked by another program"));
  EXPECT_FALSE(submit(*games, "board", 700).success) << "nothing can be stored while locked";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // No new sign-in is made: the one from the first service is remembered in the file and counts
  // once the store opens.
  EXPECT_TRUE(submit(*games, "board", 900).success) << "the lock is gone: the store opens again";
  EXPECT_TRUE(games->store().isOpen());
  // These are 500 and 900; the refused 700 was not held back for later.
  EXPECT_EQ(games->store().scoreCount("board"), 2);
  EXPECT_EQ(load(*games, "board").second.value, 900);
  // The interval is static and would carry over into later tests.
  engine::LockRetry::setInterval(std::chrono::milliseconds(5000));
}

}  // namespace
