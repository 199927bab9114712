// The game-services manager against the scripted game service: what it asks for, and every log
// text it writes, for success and failure.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/SettingsStore.h"
#include "services/GameServiceManager.h"
#include "services/LocalGameServices.h"
#include "services/MenuServiceButtons.h"
#include "services/PendingScores.h"
#include "services/ScriptedGameServices.h"

namespace {

using services::GameServiceManager;
using services::LeaderboardCollection;
using services::LeaderboardScore;
using services::LeaderboardTimeSpan;
using services::PlayerState;
using services::ScriptedGameServices;
using Kind = ScriptedGameServices::Kind;
using Lines = std::vector<std::string>;

// The scripted platform records each request and leaves it pending until a test calls succeed or
// fail, so a test can look at the state between a request and its answer. SetUp puts the platform
// in before it asks for the manager and starts the log capture last, so lines() holds only what
// the test itself caused.
struct GameServices : services_test::ServicesFixture {
  ScriptedGameServices platform;
  GameServiceManager* manager = nullptr;
  std::unique_ptr<engine::CaptureLog> log;

  void SetUp() override {
    ServicesFixture::SetUp();
    // Has to come before Instance(), so that the manager finds the scripted clients whenever it
    // looks for them.
    services::ServicePlatform::useGameServices(platform.clients());
    manager = GameServiceManager::Instance(scene());
    log = std::make_unique<engine::CaptureLog>();
  }
  void TearDown() override {
    log.reset();
    ServicesFixture::TearDown();
  }
  const Lines& lines() const { return log->lines(); }
};

TEST_F(GameServices, SigningInWhileSignedOutLogsTheOutcomeAndLoadsNoScore) {
  manager->SigninGameService();
  ASSERT_EQ(platform.pendingCount(), 1u);
  EXPECT_EQ(platform.pendingAt(0).kind, Kind::SignIn);
  EXPECT_TRUE(lines().empty());
  platform.succeed(Kind::SignIn);
  // Whole vectors are compared here and below, so a changed letter fails the test and so does one
  // line too many.
  EXPECT_EQ(lines(), Lines{"####Singed In"});
  EXPECT_EQ(platform.count(Kind::LoadScore), 0u);

  log->clear();
  // The success above left the player signed in, so the state is set back by hand to reach the
  // sign-in branch again.
  platform.state = PlayerState::SignedOut;
  manager->SigninGameService();
  platform.fail(Kind::SignIn, "Network unavailable");
  EXPECT_EQ(lines(), Lines{"####Failed to sing in: Network unavailable"});
}

TEST_F(GameServices, SigningInWhileSignedInLoadsTheAllTimePublicScoreOfTheBoard) {
  platform.state = PlayerState::SignedIn;
  manager->SigninGameService();
  EXPECT_EQ(platform.count(Kind::SignIn), 0u);
  EXPECT_EQ(lines(), Lines{"####Already Signged In"});
  ASSERT_EQ(platform.pendingCount(), 1u);
  const auto& load = platform.pendingAt(0);
  EXPECT_EQ(load.kind, Kind::LoadScore);
  EXPECT_EQ(load.id, "Leaderboard ID");
  EXPECT_EQ(load.span, LeaderboardTimeSpan::AllTime);
  EXPECT_EQ(load.collection, LeaderboardCollection::Public);
}

TEST_F(GameServices, AScoreLoadLogsThreeLinesOnSuccessAndOneOnFailure) {
  platform.state = PlayerState::SignedIn;
  manager->SigninGameService();
  log->clear();
  // 9876543210 does not fit in 32 bits: cut down to them it would print as 1286608618. The context
  // of -3 shows that the sign is printed too.
  platform.succeed(Kind::LoadScore, LeaderboardScore{9876543210LL, 12, -3});
  EXPECT_EQ(lines(), (Lines{"LB connect score.Value: 9876543210", "LB connect score.Rank: 12",
                            "LB connect score.Context: -3"}));

  // The first load has been answered, so another is needed to fail. The log is cleared after this
  // call because it writes a line of its own.
  manager->SigninGameService();
  log->clear();
  platform.fail(Kind::LoadScore, "Leaderboard not found");
  EXPECT_EQ(lines(), Lines{"Failed to load player score Leaderboard not found"});
}

struct SubmitCase {
  int score;
  int64_t sent;
};

class Submitting : public GameServices, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(Submitting, TheScoreGoesOutWithItsSignAsSixtyFourBitsAndContextZero) {
  platform.state = PlayerState::SignedIn;
  manager->SubmitLeaderboardScore("board.main", GetParam().score);
  ASSERT_EQ(platform.pendingCount(), 1u);
  const auto& r = platform.pendingAt(0);
  EXPECT_EQ(r.kind, Kind::SubmitScore);
  EXPECT_EQ(r.id, "board.main");
  EXPECT_EQ(r.score, GetParam().sent);
  EXPECT_EQ(r.context, 0);
  EXPECT_EQ(platform.count(Kind::SignIn), 0u);  // no sign-in request
}

// The limits of int and a negative score show that widening keeps the sign: -5 taken as unsigned
// 32 bits would go out as 4294967291.
INSTANTIATE_TEST_SUITE_P(Scores, Submitting,
                         ::testing::Values(SubmitCase{250, 250}, SubmitCase{-5, -5},
                                           SubmitCase{INT_MIN, -2147483648LL},
                                           SubmitCase{INT_MAX, 2147483647LL}));

TEST_F(GameServices, SubmissionLogsItsOutcome) {
  platform.state = PlayerState::SignedIn;
  manager->SubmitLeaderboardScore("b", 1);
  manager->SubmitLeaderboardScore("b", 2);
  // Completed out of order: each logs its own outcome.
  platform.failAt(1, "Not authenticated");
  platform.succeedAt(0);
  EXPECT_EQ(lines(),
            (Lines{"Failed to submit score: Not authenticated", "Score submitted successfully"}));
}

TEST_F(GameServices, ShowLeaderboardSignedOutSignsInAndThenShowsTheBoards) {
  manager->ShowLeaderboard();
  // The history keeps answered requests too, and count() includes them, so a size of 1 proves that
  // the sign-in was the only thing asked for.
  EXPECT_EQ(platform.history.size(), 1u);
  EXPECT_EQ(platform.history[0].kind, Kind::SignIn);
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 0u) << "not before the sign-in completes";
  platform.succeed(Kind::SignIn);
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 1u);

  manager->ShowLeaderboard();
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 2u);
  EXPECT_EQ(platform.count(Kind::SignIn), 1u);

  // A failed sign-in shows nothing.
  platform.state = PlayerState::SignedOut;
  manager->ShowLeaderboard();
  platform.fail(Kind::SignIn, "Network unavailable");
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 2u);
}

TEST_F(GameServices, ScoresMadeBeforeTheSignInAreKeptAcrossARestartAndSubmittedAtTheSignIn) {
  manager->SubmitLeaderboardScore("Leaderboard ID", 120);
  manager->SubmitLeaderboardScore("Leaderboard ID", -7);
  manager->SubmitLeaderboardScore("board.side", 55);
  EXPECT_EQ(platform.count(Kind::SubmitScore), 0u);
  EXPECT_TRUE(log->contains("the score 120 is kept until the player signs in"));

  // The game quits and starts again: the scores are still there.
  engine->quit();
  // The engine, the services' state and the global settings store are all dropped, so the scores
  // can reach the new start only through what was saved. From here the fixture's manager pointer
  // belongs to the old engine and must not be used; the test goes on with its own pointer.
  engine.reset();
  services_test::resetServices();
  engine::SettingsStore::resetGlobal();
  engine = std::make_unique<engine::Engine>();
  services::ServicePlatform::useGameServices(platform.clients());
  GameServiceManager* again = GameServiceManager::Instance(scene());
  again->ShowLeaderboard();
  platform.succeed(Kind::SignIn);
  std::vector<std::pair<std::string, int64_t>> sent;
  for (const auto& r : platform.history)
    if (r.kind == Kind::SubmitScore) sent.emplace_back(r.id, r.score);
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, int64_t>>{
                      {"Leaderboard ID", 120}, {"Leaderboard ID", -7}, {"board.side", 55}}));
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 1u);

  // A kept score the board refuses waits for the next sign-in; a submitted one is gone.
  platform.succeed(Kind::SubmitScore);
  // The refused score is -7, as sent[3] below shows. It goes back among the kept scores of its
  // board, which makes the count 1.
  platform.fail(Kind::SubmitScore, "Not authenticated");
  EXPECT_EQ(services::PendingScores::count("Leaderboard ID"), 1);
  // Sending a new score while signed in takes the refused one along first: three earlier
  // submissions, then -7, then 900, which makes five.
  again->SubmitLeaderboardScore("Leaderboard ID", 900);
  sent.clear();
  for (const auto& r : platform.history)
    if (r.kind == Kind::SubmitScore) sent.emplace_back(r.id, r.score);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3], (std::pair<std::string, int64_t>{"Leaderboard ID", -7}));
  EXPECT_EQ(sent[4], (std::pair<std::string, int64_t>{"Leaderboard ID", 900}));
  // Zero although neither of the last two has been answered: a score leaves the kept list when it
  // is sent and returns when it is refused.
  EXPECT_EQ(services::PendingScores::count("Leaderboard ID"), 0);
}

// An earlier session left scores on two boards in the settings database (as it writes them);
// this session's sign-in submits every one of them to the local game service's database, once.
struct KeptScores : services_test::ServicesFixture {};

TEST_F(KeptScores, EveryBoardsScoresFromAnEarlierSessionGoOutAtTheSignIn) {
  {
    // The inner block destroys this store before the manager is asked for, so the scores are found
    // as an earlier session would have left them, in the settings file.
    engine::SettingsStore earlier(engine::DataPaths::settingsFile());
    earlier.setInt("PendingScoreCount Leaderboard ID", 1);
    earlier.setInt("PendingScore Leaderboard ID 0", 12);
    // A board's count goes with one entry per score, numbered from 0: a count of 2 means that
    // entries 0 and 1 exist. The keys must match the ones the game reads, or the scores would go
    // unseen.
    earlier.setInt("PendingScoreCount board.side", 2);
    earlier.setInt("PendingScore board.side 0", 55);
    earlier.setInt("PendingScore board.side 1", 70);
  }
  // No scripted platform here: the sign-in goes to the local service, which answers within the
  // call, so the results can be checked straight after it.
  GameServiceManager* manager = GameServiceManager::Instance(scene());
  manager->SigninGameService();
  services::LocalGameServices* games = services::ServicePlatform::localGameServices();
  ASSERT_NE(games, nullptr);
  ASSERT_EQ(games->playerState(), PlayerState::SignedIn);
  EXPECT_EQ(games->store().scoreCount("Leaderboard ID"), 1);
  EXPECT_EQ(games->store().scoreCount("board.side"), 2);
  EXPECT_EQ(services::PendingScores::count("board.side"), 0);

  // The player is signed in by now and the kept list is empty, so this call has nothing to send
  // and the count stays at 2.
  manager->SigninGameService();
  EXPECT_EQ(games->store().scoreCount("board.side"), 2) << "submitted once only";
}

TEST_F(GameServices, TheLeaderboardsScreenLogsItsClosingOrItsFailure) {
  platform.state = PlayerState::SignedIn;
  manager->ShowLeaderboard();
  manager->ShowLeaderboard();
  platform.succeed(Kind::ShowLeaderboards);
  platform.fail(Kind::ShowLeaderboards, "UI unavailable");
  EXPECT_EQ(lines(), (Lines{"User closed Leaderboards native view",
                            "Failed to start Leaderboards native view: UI unavailable"}));
}

TEST_F(GameServices, ShowAchievementSignsInFirstThenOpensTheScreen) {
  manager->ShowAchievement();
  EXPECT_EQ(platform.count(Kind::SignIn), 1u);
  EXPECT_EQ(platform.achievementScreens, 0) << "not before the sign-in completes";
  platform.succeed(Kind::SignIn);
  EXPECT_EQ(platform.achievementScreens, 1) << "the press that signed in is answered";
  manager->ShowAchievement();
  EXPECT_EQ(platform.achievementScreens, 2);
  EXPECT_EQ(platform.count(Kind::SignIn), 1u);
}

// Presses on a screen's button while the sign-in the first one started is still under way.
struct ScreenPress {
  // Also used as the test's name suffix, which GoogleTest wants unique and made of letters and
  // digits.
  const char* label;
  void (GameServiceManager::*press)();
  int (*opened)(const ScriptedGameServices&);
};

// GoogleTest finds this by argument-dependent lookup, which is why it stands in the same namespace
// as ScreenPress. Without it a failing case would be printed as raw bytes.
void PrintTo(const ScreenPress& p, std::ostream* os) {
  *os << p.label;
}

struct PressesWhileSigningIn : GameServices, ::testing::WithParamInterface<ScreenPress> {
  void press() { (manager->*GetParam().press)(); }
  int opened() const { return GetParam().opened(platform); }
};

TEST_P(PressesWhileSigningIn, AskForOneSignInAndOpenTheScreenOnce) {
  press();
  press();
  press();
  EXPECT_EQ(platform.count(Kind::SignIn), 1u);
  EXPECT_EQ(opened(), 0);
  platform.succeed(Kind::SignIn);
  EXPECT_EQ(opened(), 1);
  press();
  EXPECT_EQ(opened(), 2) << "signed in, each press opens the screen at once";
  EXPECT_EQ(platform.count(Kind::SignIn), 1u);
}

TEST_P(PressesWhileSigningIn, AFailedSignInOpensNothingAndTheNextPressTriesAgain) {
  press();
  press();
  platform.fail(Kind::SignIn, "Network unavailable");
  EXPECT_EQ(opened(), 0);
  EXPECT_EQ(lines(), (Lines{"####Failed to sing in: Network unavailable"}));
  // The failure has to end the wait; a manager still believing a sign-in is under way would not
  // ask again.
  press();
  EXPECT_EQ(platform.count(Kind::SignIn), 2u);
  platform.succeed(Kind::SignIn);
  EXPECT_EQ(opened(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PressesWhileSigningIn,
    ::testing::Values(ScreenPress{"Leaderboards", &GameServiceManager::ShowLeaderboard,
                                  [](const ScriptedGameServices& p) {
                                    return static_cast<int>(p.count(Kind::ShowLeaderboards));
                                  }},
                      ScreenPress{
                          "Achievements", &GameServiceManager::ShowAchievement,
                          [](const ScriptedGameServices& p) { return p.achievementScreens; }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameServices, TheLatestPressWhileSigningInChoosesTheScreen) {
  manager->ShowLeaderboard();
  manager->ShowAchievement();
  EXPECT_EQ(platform.count(Kind::SignIn), 1u);
  platform.succeed(Kind::SignIn);
  // The boards were asked for first, but the later press replaced that choice, so only the
  // achievements screen opens.
  EXPECT_EQ(platform.achievementScreens, 1);
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 0u);

  // A sign-in asked for on its own opens nothing, even with a press's sign-in still out.
  platform.state = PlayerState::SignedOut;
  manager->SigninGameService();
  // The press does not share the request made by SigninGameService but sends a second one. Index 0
  // is the plain sign-in and opens nothing; the press's own answer then shows the boards.
  manager->ShowLeaderboard();
  platform.succeedAt(0);
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 0u);
  platform.succeed(Kind::SignIn);
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 1u);
}

TEST_F(GameServices, UnlockingLogsItsOutcomeWithoutASignInCheck) {
  manager->UnlockAchievement("first_run");
  manager->UnlockAchievement("second_run");
  EXPECT_EQ(platform.count(Kind::SignIn), 0u);
  EXPECT_EQ(platform.pendingAt(0).id, "first_run");
  platform.succeedAt(0);
  platform.fail(Kind::Unlock, "Unknown achievement");
  // The failure line leaves out the platform's reason, unlike the other failure lines in these
  // tests.
  EXPECT_EQ(lines(), (Lines{"Achievement Unlocked", "failed to Unlocked"}));
}

TEST_F(GameServices, TheMenuButtonsReachTheScreensUntilTheManagerIsGone) {
  platform.state = PlayerState::SignedIn;
  EXPECT_TRUE(services::showLeaderboardsFromMenu(scene()));
  EXPECT_TRUE(services::showAchievementsFromMenu(scene()));
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 1u);
  EXPECT_EQ(platform.achievementScreens, 1);

  frames(1);
  scene().destroy(manager->node());
  frames(1);
  log->clear();
  // Without the manager a press returns false, sends nothing to the platform (the count stays at
  // 1) and writes one line naming the screen.
  EXPECT_FALSE(services::showLeaderboardsFromMenu(scene()));
  EXPECT_FALSE(services::showAchievementsFromMenu(scene()));
  EXPECT_EQ(platform.count(Kind::ShowLeaderboards), 1u);
  EXPECT_EQ(lines(),
            (Lines{"GameServiceManager unavailable: the leaderboards screen is not shown",
                   "GameServiceManager unavailable: the achievements screen is not shown"}));
}

}  // namespace
