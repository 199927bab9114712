// The service screens and the main menu's service buttons on the real game scene, headless,
// clicked through the screen-control pointer path: the leaderboards view opens from the main
// menu and Close completes the call; the buttons go when a run starts; a game-over score shows
// after a restart; the rewarded overlay's Close skips the video.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

#include "../ServicesFixture.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebLoader.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenRenderer.h"
#include "engine/ui/ScreenText.h"
#include "game/presentation/MenuScript.h"
#include "game/run/InGameScript.h"
#include "services/AchievementsView.h"
#include "services/LeaderboardsView.h"
#include "services/LocalAdvertisingService.h"
#include "services/LocalGameServices.h"
#include "services/MainMenuServiceButtons.h"
#include "services/RewardedAdView.h"
#include "services/ServicePlatform.h"
#include "support/GameHarness.h"

namespace {

using engine::InputEvent;

// Fixture over the game harness. Tests look up nodes by path, queue pointer events for chosen
// frames, run those frames, then read the views, the menu state and the local services.
struct ServiceViews : testing_support::GameHarness {
  // Given to the engine by address in start(), so the same object also serves the engine that
  // follows a restart().
  engine::ScreenRenderer screenControls;

  void SetUp() override {
    GameHarness::SetUp();
    resetProcess();
  }
  void TearDown() override {
    GameHarness::TearDown();
    resetProcess();
  }
  // Services and the web loader live in process-wide state that outlasts an engine, so they are
  // cleared before and after each test and inside restart().
  static void resetProcess() {
    services_test::resetServices();
    engine::WebLoader::resetGlobal();
  }
  // The screen's size in pixels.
  int width = kWidth, height = kHeight;

  // Remembers the size because click() lays out its button for it. The screen renderer must be
  // added before the frames run, so that the scene has settled with it in place when a test
  // begins.
  void start(int w = kWidth, int h = kHeight) {
    width = w;
    height = h;
    startGame(w, h);
    engine->addSystem(&screenControls);
    frames(3);
  }
  // A new process on the same data folder: the old engine and every service go.
  void restart() {
    // The engine goes first, then the services its scene used. The settings store is dropped as
    // well, so that what the next start knows cannot come from the old object in memory. start()
    // runs with its default size here, whatever size the test used before.
    engine.reset();
    resetProcess();
    engine::SettingsStore::resetGlobal();
    start();
  }
  // Looked up afresh on each call, since going back to the main menu reloads the scene and a kept
  // pointer would belong to the old one.
  game::MenuScript* menus() { return scene().find("MenuGroup")->getComponent<game::MenuScript>(); }
  game::InGameScript* run() { return scene().find("Player")->getComponent<game::InGameScript>(); }
  template <class T>
  T* control(const std::string& path) {
    // A missing path fails the test by name but does not end it, so callers must handle the null
    // that comes back.
    engine::SceneNode* n = scene().findPath(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? n->getComponent<T>() : nullptr;
  }
  // Goes through control(), so a path that does not exist is reported as a failure and cannot pass
  // for a hidden control in an EXPECT_FALSE.
  bool shown(const std::string& path) {
    auto* c = control<engine::ScreenControl>(path);
    return c && c->shownInHierarchy();
  }
  // Press and release at the button's centre in two frames, as the drawer counts a click.
  void click(const std::string& path) {
    // The ASSERTs leave only this helper. The calling test runs on after a failed click, so it
    // checks the effect of the click itself.
    auto* b = control<engine::ScreenButton>(path);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->shownInHierarchy()) << path << " is not on screen";
    const engine::ScreenRect r = b->screenRect(width, height);
    // For example, a corner at (100, 40) and a size of (60, 20) give the point (130, 50).
    const engine::Vec2 c = r.min + r.size * 0.5f;
    // Both events are queued by frame number before any frame runs. The three frames below cover
    // the press and the release and leave one for the button's action to take effect.
    input.at(frame(), {InputEvent::Type::PointerDown, c.x, c.y});
    input.at(frame() + 1, {InputEvent::Type::PointerUp, c.x, c.y});
    frames(3);
  }
  services::LeaderboardsView* leaderboards() {
    return scene().find("LeaderboardsView")->getComponent<services::LeaderboardsView>();
  }
  // Takes the view's node name: "LeaderboardsView" reads the node
  // "LeaderboardsView/Panel/Rows/Text".
  const std::string& rows(const char* view) {
    return control<engine::ScreenText>(std::string(view) + "/Panel/Rows/Text")->text();
  }
};

constexpr const char* kLeaderboardButton = "MainMenuServiceButtons/Buttons/Leaderboard";
constexpr const char* kAchievementsButton = "MainMenuServiceButtons/Buttons/Achievements";

TEST_F(ServiceViews, LeaderboardButtonOpensTheViewAndCloseCompletesTheCall) {
  start();
  ASSERT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
  ASSERT_TRUE(shown(kLeaderboardButton));
  EXPECT_FALSE(shown("LeaderboardsView/Panel"));

  // Capturing starts before the clicks, so the line logged on Close is caught.
  engine::CaptureLog log;
  // The first press signs the player in if nobody is yet, and opens the screen.
  click(kLeaderboardButton);
  ASSERT_TRUE(leaderboards()->isShown());
  EXPECT_TRUE(shown("LeaderboardsView/Panel/Close"));
  // The local services hold a screen for as long as the call is open. Not null here and null after
  // Close is how the test sees the call complete.
  ASSERT_NE(services::ServicePlatform::localGameServices()->leaderboardsScreen(), nullptr);
  EXPECT_EQ(rows("LeaderboardsView"), "No scores yet");
  // A screen control must use up the press. If it passed through, a 3D button behind it could
  // change the menu.
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu) << "the click reached a 3D menu button";

  click("LeaderboardsView/Panel/Close");
  EXPECT_EQ(services::ServicePlatform::localGameServices()->leaderboardsScreen(), nullptr);
  EXPECT_FALSE(shown("LeaderboardsView/Panel"));
  EXPECT_TRUE(log.contains("User closed Leaderboards native view"));
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
  // The game stays paused while no run has started, so this shows that neither click started one.
  EXPECT_TRUE(run()->isGamePaused());
}

TEST_F(ServiceViews, APressOnAnOpenPanelNeverReachesThe3DMenuBelow) {
  start();
  click(kLeaderboardButton);
  // Presses again only if the first press did not open the view. A second press on an open view
  // would land on the panel.
  if (!leaderboards()->isShown()) click(kLeaderboardButton);
  ASSERT_TRUE(leaderboards()->isShown());
  // "Tap to play" lies under the panel's list: pressing there must not start a run.
  const engine::Vec2 play = pixelOf("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  auto* list = control<engine::ScreenControl>("LeaderboardsView/Panel/Rows");
  ASSERT_NE(list, nullptr);
  // Guards the test's own premise: if the layout moved the button out from under the list, the
  // checks below would pass without proving anything.
  ASSERT_TRUE(list->screenRect(kWidth, kHeight).contains(play))
      << "the list no longer covers the button";
  tap(play);
  // Something that must not happen cannot be waited for, so a wrongly started run gets eight
  // frames to show itself.
  frames(8);
  EXPECT_TRUE(run()->isGamePaused());
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
}

TEST_F(ServiceViews, AchievementsButtonOpensTheListAndCloseHidesIt) {
  start();
  click(kAchievementsButton);
  auto* view = scene().find("AchievementsView")->getComponent<services::AchievementsView>();
  if (!view->isShown()) click(kAchievementsButton);
  ASSERT_TRUE(view->isShown());
  EXPECT_EQ(rows("AchievementsView"), "No achievements yet");
  click("AchievementsView/Panel/Close");
  EXPECT_FALSE(view->isShown());
  // Checks the service side as well as the view, because the view could hide while its call stayed
  // open.
  EXPECT_EQ(services::ServicePlatform::localGameServices()->achievementsScreen(), nullptr);
}

// On a profile that has never signed in, the first press on a service button signs in and
// opens its screen; a second press in the same place, as an impatient player gives it in the
// landscape window, lands on the open screen and opens nothing more.
struct FirstPress {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* label;
  const char* button;
  // The table is built before any fixture exists, so the check receives the running fixture as its
  // argument.
  std::function<bool(ServiceViews&)> open;  // the screen is on display
};

// GoogleTest finds this by argument type and prints the label in messages. Without it the struct
// would be dumped as raw bytes.
void PrintTo(const FirstPress& p, std::ostream* os) {
  *os << p.label;
}

struct FirstPressTest : ServiceViews, ::testing::WithParamInterface<FirstPress> {};

TEST_P(FirstPressTest, OpensTheScreenOnASignedOutProfileAndOnlyOnce) {
  const FirstPress& p = GetParam();
  start(1280, 720);
  services::SignInClient* local = services::ServicePlatform::gameServices().signIn;
  // The case proves nothing unless it begins signed out, so this is checked before the first
  // press.
  ASSERT_EQ(local->playerState(), services::PlayerState::SignedOut);
  engine::CaptureLog log;
  click(p.button);
  EXPECT_EQ(local->playerState(), services::PlayerState::SignedIn);
  EXPECT_TRUE(p.open(*this)) << "the first press only signed in";
  // click() requires the button to be shown still, so the button stays active beneath the open
  // screen, and it is the screen that must take this press.
  click(p.button);
  EXPECT_TRUE(p.open(*this));
  EXPECT_FALSE(log.contains("The leaderboards screen is already open"));
  // Compares whole lines, so the text has to match the logged line letter for letter, spelling
  // included. Two presses must give exactly one sign-in.
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "####Singed In"), 1);
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstPressTest,
    ::testing::Values(FirstPress{"Leaderboard", kLeaderboardButton,
                                 [](ServiceViews& t) { return t.leaderboards()->isShown(); }},
                      FirstPress{"Achievements", kAchievementsButton,
                                 [](ServiceViews& t) {
                                   return t.scene()
                                       .find("AchievementsView")
                                       ->getComponent<services::AchievementsView>()
                                       ->isShown();
                                 }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServiceViews, ButtonsShowOnlyWithTheMainMenu) {
  start();
  ASSERT_TRUE(shown(kLeaderboardButton));
  ASSERT_TRUE(shown(kAchievementsButton));
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  // One more frame lets the buttons follow the menu change, whichever of the two updates first.
  frames(1);
  EXPECT_NE(menus()->CurrentMenu, game::MenuIDs::MainMenu);
  EXPECT_FALSE(shown(kLeaderboardButton));
  EXPECT_FALSE(shown(kAchievementsButton));
  // Back to the main menu through the pause menu: the buttons return.
  engine->setApplicationPaused(true);
  // Pausing and resuming the application during a run leaves the game on its pause menu, which the
  // next line waits for.
  engine->setApplicationPaused(false);
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
  EXPECT_FALSE(shown(kLeaderboardButton));
  frames(6);
  // The wait below works across the reload because menus() and shown() find their nodes again at
  // each check. shown() is asked only once the main menu is current.
  tap("MenuGroup/PauseMenu/Buttons/Button_Back");
  // The scene reloads into the main menu: the new scene's buttons show.
  ASSERT_TRUE(runUntil(
      [&] { return menus()->CurrentMenu == game::MenuIDs::MainMenu && shown(kLeaderboardButton); },
      2));
}

TEST_F(ServiceViews, NoCatalogueAddressLeavesTheMoreAppsButtonHidden) {
  // Starts before the game does, so that a line logged while the scene starts up is not missed.
  engine::CaptureLog log;
  start();
  // Gives the button thirty frames in which it could wrongly appear before it is checked as
  // hidden.
  frames(30);
  EXPECT_TRUE(log.contains("no catalogue request sent"));
  EXPECT_FALSE(shown("MoreApps/BtnMoreApps"));
}

TEST_F(ServiceViews, GameOverScoreShowsInTheLeaderboardsAfterARestart) {
  start();
  // Scores count for a signed-in player: the first press of the button signs in.
  click(kLeaderboardButton);
  // If the press only signed in, there is no panel to close, and click() would fail on a hidden
  // button.
  if (leaderboards()->isShown()) click("LeaderboardsView/Panel/Close");
  ASSERT_EQ(services::ServicePlatform::localGameServices()->playerState(),
            services::PlayerState::SignedIn);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  // Nobody steers, so the run ends by itself. The limit is far larger than elsewhere because a
  // whole run has to play out.
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 300));
  // Read before restart(), which destroys this run along with its engine.
  const int score = run()->getLevelScore();
  ASSERT_GT(score, 0);
  frames(2);

  restart();
  ASSERT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
  click(kLeaderboardButton);
  if (!leaderboards()->isShown()) click(kLeaderboardButton);
  ASSERT_TRUE(leaderboards()->isShown());
  // Rank, a full stop and a space, the name, two spaces, the score: 1234 would show as "1. ", the
  // display name, then "  1234".
  EXPECT_EQ(rows("LeaderboardsView"), "1. " +
                                          std::string(services::LocalGameServices::kDisplayName) +
                                          "  " + std::to_string(score));
}

TEST_F(ServiceViews, RewardedOverlayCountsDownAndCloseEarlySkips) {
  start();
  services::RewardedAdsUnit& unit = services::ServicePlatform::advertising()
                                        .client(services::AdPlatform::GoogleMobileAds)
                                        .rewardedAds();
  bool loaded = false;
  // The callback writes to a local by reference and may arrive in a later frame, so the wait below
  // has to end before the flag is used.
  unit.load([&](const services::AdResult& r) { loaded = r.success; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 1));
  // Empty means that no answer has come yet, which keeps a running video apart from any of the
  // results it can end with.
  std::optional<services::RewardedShowResult> result;
  unit.show([&](services::RewardedShowResult r) { result = r; });
  auto* view = scene().find("RewardedAdView")->getComponent<services::RewardedAdView>();
  ASSERT_TRUE(runUntil([&] { return view->isShown(); }, 0.5));
  EXPECT_TRUE(shown("RewardedAdView/Cover/Ad"));
  EXPECT_EQ(control<engine::ScreenText>("RewardedAdView/Cover/Countdown")->text(), "5");
  // Eighty frames are enough for the countdown to leave 5 but too few for it to go below 4, so
  // Close is pressed well before the end.
  frames(80);
  EXPECT_EQ(control<engine::ScreenText>("RewardedAdView/Cover/Countdown")->text(), "4");
  EXPECT_FALSE(result.has_value());

  click("RewardedAdView/Cover/Close");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, services::RewardedShowResult::Skipped);
  EXPECT_FALSE(view->isShown());
  EXPECT_FALSE(shown("RewardedAdView/Cover"));
}

// A press held and let go over two frames on a button under the open achievements screen: the
// screen takes it, and nothing of it is left to act once the screen has closed.
TEST_F(ServiceViews, PressesUnderAnOpenScreenAreDroppedNotKept) {
  start();
  auto* view = scene().find("AchievementsView")->getComponent<services::AchievementsView>();
  click(kAchievementsButton);
  if (!view->isShown()) click(kAchievementsButton);
  ASSERT_TRUE(view->isShown());
  // A screen button under the open screen. The tap further down tries a 3D button as well, since
  // both kinds must be kept from acting.
  auto* under = control<engine::ScreenButton>(kLeaderboardButton);
  const engine::ScreenRect r = under->screenRect(kWidth, kHeight);
  const engine::Vec2 c = r.min + r.size * 0.5f;
  input.at(frame(), {InputEvent::Type::PointerDown, c.x, c.y});
  input.at(frame() + 1, {InputEvent::Type::PointerUp, c.x, c.y});
  frames(3);
  tap("MenuGroup/MainMenu/Buttons/Button_Instructions");
  frames(6);
  EXPECT_EQ(services::ServicePlatform::localGameServices()->leaderboardsScreen(), nullptr);
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);

  click("AchievementsView/Panel/Close");
  // A press that had been kept would act once the screen is gone, so ten frames pass before the
  // same checks are made again.
  frames(10);
  EXPECT_FALSE(view->isShown());
  EXPECT_EQ(services::ServicePlatform::localGameServices()->leaderboardsScreen(), nullptr);
  EXPECT_FALSE(leaderboards()->isShown());
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
}

// Every 3D menu button and screen button takes a press and its release in the same frame, as
// a mouse click or a touchpad tap arrives.
struct OneFrameTap {
  const char* label;
  std::function<void(ServiceViews&)> reach;  // brings the button on screen
  const char* button;                        // node path
  // Chooses how the point to tap is found: from the control's laid-out rectangle if true, from the
  // 3D node's place on screen if false.
  bool screenButton;                         // a screen control, not a 3D menu button
  // Polled after the tap until it is true, so it must be false beforehand or the case would pass
  // without any tap.
  std::function<bool(ServiceViews&)> done;   // what the tap did
};

void PrintTo(const OneFrameTap& t, std::ostream* os) {
  *os << t.label;
}

struct OneFrameTapTest : ServiceViews, ::testing::WithParamInterface<OneFrameTap> {
  // Queues the press and then the release for the same frame. It runs no frames itself; the
  // caller's wait does that.
  void quickTap(engine::Vec2 at) {
    input.at(frame(), {InputEvent::Type::PointerDown, at.x, at.y});
    input.at(frame(), {InputEvent::Type::PointerUp, at.x, at.y});
  }
};

// Nothing to do, because start() already ends on the main menu.
void onMainMenu(ServiceViews&) {}
void onInstructions(ServiceViews& t) {
  t.tap("MenuGroup/MainMenu/Buttons/Button_Instructions");
  ASSERT_TRUE(
      t.runUntil([&] { return t.menus()->CurrentMenu == game::MenuIDs::InstructionsMenu; }, 1));
  t.frames(2);
}
void inARun(ServiceViews& t) {
  t.tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(t.runUntil([&] { return !t.run()->isGamePaused(); }, 1));
  t.frames(2);
}
void onPauseMenu(ServiceViews& t) {
  inARun(t);
  t.key(engine::Key::P);
  ASSERT_TRUE(t.runUntil([&] { return t.menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
  t.frames(2);
}
void onGameOver(ServiceViews& t) {
  inARun(t);
  // Calls up the death menu directly, which saves playing a run to its end.
  t.run()->setupDeathMenu();
  ASSERT_TRUE(t.runUntil([&] { return t.menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 2));
  t.frames(2);
}
// A popup node that is absent counts as not up, so the negated form also works as the check for
// Cancel.
bool exitPopupUp(ServiceViews& t) {
  engine::SceneNode* popup = t.scene().find("ExitPopup");
  return popup && popup->activeInHierarchy();
}
void onQuitQuestion(ServiceViews& t) {
  t.tap("MenuGroup/MainMenu/Buttons/Button_Quit");
  t.frames(5);
  ASSERT_TRUE(exitPopupUp(t));
}
// Enough for both service buttons, as a fresh profile is signed out and the press is what signs it
// in. A null service counts as not signed in, so this can be polled at any time.
bool signedIn(ServiceViews&) {
  auto* local = services::ServicePlatform::localGameServices();
  return local && local->playerState() == services::PlayerState::SignedIn;
}

TEST_P(OneFrameTapTest, TakesAPressReleasedInTheSameFrame) {
  const OneFrameTap& c = GetParam();
  start();
  c.reach(*this);
  // An ASSERT that fails inside a reach helper returns only from that helper, so the test has to
  // stop itself here instead of tapping on the wrong menu.
  if (HasFatalFailure()) return;
  engine::Vec2 at;
  if (c.screenButton) {
    auto* b = control<engine::ScreenButton>(c.button);
    ASSERT_TRUE(b && b->shownInHierarchy()) << c.button;
    const engine::ScreenRect r = b->screenRect(kWidth, kHeight);
    at = r.min + r.size * 0.5f;
  } else {
    at = pixelOf(c.button);
  }
  quickTap(at);
  EXPECT_TRUE(runUntil([&] { return c.done(*this); }, 1.5)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneFrameTapTest,
    ::testing::Values(
        OneFrameTap{"TapToPlay", onMainMenu, "MenuGroup/MainMenu/Buttons/Button_TapToPlay", false,
                    [](ServiceViews& t) { return !t.run()->isGamePaused(); }},
        OneFrameTap{"HowToPlay", onMainMenu, "MenuGroup/MainMenu/Buttons/Button_Instructions",
                    false,
                    [](ServiceViews& t) {
                      return t.menus()->CurrentMenu == game::MenuIDs::InstructionsMenu;
                    }},
        OneFrameTap{
            "InstructionsBack", onInstructions, "MenuGroup/Instructions/Buttons/Button_Back", false,
            [](ServiceViews& t) { return t.menus()->CurrentMenu == game::MenuIDs::MainMenu; }},
        OneFrameTap{"PauseResume", onPauseMenu, "MenuGroup/PauseMenu/Buttons/Button_Resume", false,
                    [](ServiceViews& t) { return t.menus()->iResumeGameState != 0; }},
        OneFrameTap{"PauseMainMenu", onPauseMenu, "MenuGroup/PauseMenu/Buttons/Button_Back", false,
                    [](ServiceViews& t) {
                      // The menu alone is not enough: the run that was left must not be going on
                      // behind the main menu.
                      return t.menus()->CurrentMenu == game::MenuIDs::MainMenu &&
                             t.run()->isGamePaused();
                    }},
        OneFrameTap{
            "GameOverMainMenu", onGameOver, "MenuGroup/GameOver/Buttons/Button_Back", false,
            [](ServiceViews& t) { return t.menus()->CurrentMenu == game::MenuIDs::MainMenu; }},
        OneFrameTap{
            "GameOverPlayAgain", onGameOver, "MenuGroup/GameOver/Buttons/Button_Play", false,
            [](ServiceViews& t) {
              // Playing again goes straight into a run, so no menu may be open and the game must
              // not be paused.
              return t.menus()->CurrentMenu == game::MenuIDs::NoMenu && !t.run()->isGamePaused();
            }},
        OneFrameTap{
            "MainMenuSettings", onMainMenu, "MenuGroup/MainMenu/Buttons/Button_Settings", false,
            [](ServiceViews& t) { return t.menus()->CurrentMenu == game::MenuIDs::SettingsMenu; }},
        OneFrameTap{
            "PauseSettings", onPauseMenu, "MenuGroup/PauseMenu/Buttons/Button_Settings", false,
            [](ServiceViews& t) { return t.menus()->CurrentMenu == game::MenuIDs::SettingsMenu; }},
        OneFrameTap{"Quit", onMainMenu, "MenuGroup/MainMenu/Buttons/Button_Quit", false,
                    exitPopupUp},
        OneFrameTap{"QuitQuestionCancel", onQuitQuestion, "ExitPopup/Panel/ButtonCancel", true,
                    [](ServiceViews& t) { return !exitPopupUp(t); }},
        OneFrameTap{
            "HudPause", inARun, "HUDMainGroup/HUDGroup/HUDPause", false,
            [](ServiceViews& t) { return t.menus()->CurrentMenu == game::MenuIDs::PauseMenu; }},
        OneFrameTap{"Leaderboard", onMainMenu, kLeaderboardButton, true, signedIn},
        OneFrameTap{"Achievements", onMainMenu, kAchievementsButton, true, signedIn}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
