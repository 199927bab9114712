// The menus as a player meets them on the real game scene, headless: the arrow keys, Enter and
// Escape (and a controller's A and B) over the menus, the score, coins and best at game over,
// and the settings with what each one changes at once and across a restart.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../services/ServicesFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenRenderer.h"
#include "game/chase/CameraController.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/ScoreBoard.h"
#include "game/presentation/SettingsMenu.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "services/ConformationPopup.h"
#include "support/GameHarness.h"

namespace {

using engine::InputEvent;
using engine::Key;

// Adds to the harness what menu tests need: a renderer for the popups' on-screen buttons, a reset
// of the services around each test, and shorthands for pressing, clicking and finding components.
// Call start() before using any finder, because they look in the running scene. They look again on
// every call, so they still work after restart() has replaced the engine; a pointer kept from
// before it does not.
struct PlayerMenus : testing_support::GameHarness {
  engine::ScreenRenderer screenControls;  // the popups' buttons and keys

  void SetUp() override {
    GameHarness::SetUp();
    services_test::resetServices();
  }
  // The harness goes first and the services are reset after it, the same order restart() uses with
  // the engine and the services.
  void TearDown() override {
    GameHarness::TearDown();
    services_test::resetServices();
  }
  // The renderer can only be added once startGame() has made the engine, and each new engine needs
  // it added again. The frames afterwards let the scene start before a test looks at it.
  void start() {
    startGame();
    engine->addSystem(&screenControls);
    frames(3);
  }
  // A new scene on the same settings, as the next start of the game is.
  void restart() {
    // The engine goes before the services and the settings store are reset, then start() builds
    // everything anew. Resetting the global store drops the object the old scene wrote to, so a
    // value found after this has outlived that object.
    engine.reset();
    services_test::resetServices();
    engine::SettingsStore::resetGlobal();
    start();
  }
  game::MenuScript* menus() { return scene().find("MenuGroup")->getComponent<game::MenuScript>(); }
  game::InGameScript* run() { return scene().find("Player")->getComponent<game::InGameScript>(); }
  game::SettingsMenu* settings() {
    return scene().find("MenuGroup")->getComponent<game::SettingsMenu>();
  }
  // The path must name a node that exists, since the result is used without a check.
  engine::TextLabel* label(const std::string& path) {
    return scene().findPath(path)->getComponent<engine::TextLabel>();
  }
  // The two frames let one key take effect before the next is sent, so in a sequence each key acts
  // on the menu and focus left by the one before.
  void press(Key k) {
    key(k);
    frames(2);
  }
  // A quick click on a 3D button: pressed and let go in one frame.
  void click(const std::string& path) {
    // The pixel is worked out first, and both events then take the same frame number because no
    // frame runs between the two calls. The button's menu should already be showing.
    const engine::Vec2 at = pixelOf(path);
    input.at(frame(), {InputEvent::Type::PointerDown, at.x, at.y});
    input.at(frame(), {InputEvent::Type::PointerUp, at.x, at.y});
    frames(3);
  }
  // The popup node may not exist yet, which counts as not up. Checking the whole hierarchy also
  // gives false when only a parent is switched off.
  bool exitPopupUp() {
    engine::SceneNode* popup = scene().find("ExitPopup");
    return popup && popup->activeInHierarchy();
  }
};

// One row of the key table: the keys are pressed in order from a fresh main menu, and the
// remaining fields are what must hold afterwards. The label becomes part of the test's name.
struct KeyWalk {
  const char* label;
  std::vector<Key> keys;
  game::MenuIDs menuAfter;   // CurrentMenu once the keys are in
  std::optional<bool> runs;  // whether a run is going, when that is the point
  bool exitPopup;
};

// GoogleTest finds this overload through the type's namespace and prints the label in its messages
// instead of the struct's raw bytes.
void PrintTo(const KeyWalk& w, std::ostream* os) {
  *os << w.label;
}

class MenuKeys : public PlayerMenus, public ::testing::WithParamInterface<KeyWalk> {};

TEST_P(MenuKeys, MoveTheFocusPressAndGoBack) {
  const KeyWalk& w = GetParam();
  start();
  for (Key k : w.keys) press(k);
  frames(3);
  EXPECT_EQ(menus()->CurrentMenu, w.menuAfter);
  // An empty optional skips this check. A run counts as going when the game is not paused.
  if (w.runs) {
    EXPECT_EQ(!run()->isGamePaused(), *w.runs);
  }
  // Checked for every row, so the rows that expect no question also prove that their keys did not
  // raise it.
  EXPECT_EQ(exitPopupUp(), w.exitPopup);
}

// In "ControllerAAndB", Down shows the focus on the first button, S moves it down one to "How to
// play", PadA opens that menu and PadB returns to the main one. In the rows that raise the quit
// question CurrentMenu stays MainMenu, because the popup lies over the menu without replacing it.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuKeys,
    ::testing::Values(
        // The first arrow only shows the focus, on the first button.
        KeyWalk{
            "FirstArrowFocusesPlay", {Key::Down, Key::Enter}, game::MenuIDs::NoMenu, true, false},
        KeyWalk{"EnterAloneOnlyFocuses", {Key::Enter}, game::MenuIDs::MainMenu, false, false},
        KeyWalk{"DownToHowToPlay",
                {Key::Down, Key::Down, Key::Enter},
                game::MenuIDs::InstructionsMenu,
                false,
                false},
        KeyWalk{"EscapeLeavesHowToPlay",
                {Key::Down, Key::Down, Key::Space, Key::Escape},
                game::MenuIDs::MainMenu,
                false,
                false},
        KeyWalk{"ControllerAAndB",
                {Key::Down, Key::S, Key::PadA, Key::PadB},
                game::MenuIDs::MainMenu,
                false,
                false},
        KeyWalk{"DownToSettings",
                {Key::Down, Key::Down, Key::Down, Key::Enter},
                game::MenuIDs::SettingsMenu,
                false,
                false},
        KeyWalk{"EscapeLeavesSettings",
                {Key::Down, Key::Down, Key::Down, Key::Enter, Key::Escape},
                game::MenuIDs::MainMenu,
                false,
                false},
        // Up from the first button wraps round to Quit, which asks first.
        KeyWalk{"UpWrapsToQuit",
                {Key::Down, Key::Up, Key::Enter},
                game::MenuIDs::MainMenu,
                false,
                true},
        KeyWalk{"EscapeOnTheMainMenuAsks", {Key::Escape}, game::MenuIDs::MainMenu, false, true},
        // Escape then closes the question, and the game goes on.
        KeyWalk{"EscapeClosesTheQuestion",
                {Key::Escape, Key::Escape},
                game::MenuIDs::MainMenu,
                false,
                false}),
    [](const auto& info) { return std::string(info.param.label); });

struct QuitOn {
  const char* label;
  engine::RuntimePlatform platform;
  bool shown;
};

class QuitButton : public PlayerMenus, public ::testing::WithParamInterface<QuitOn> {};

// A phone app or a browser tab is left, never quit: only a desktop main menu offers Quit, and
// the keys never reach a hidden one.
TEST_P(QuitButton, IsOfferedOnTheDesktopOnly) {
  // Set before start(), so the menus already find this platform when they set up their buttons.
  engine::Application::setPlatformForTesting(GetParam().platform);
  start();
  engine::SceneNode* quit = scene().findPath("MenuGroup/MainMenu/Buttons/Button_Quit");
  // The node is expected on every platform; where Quit is not offered it is inactive, not absent.
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->activeInHierarchy(), GetParam().shown);
  press(Key::Down);
  press(Key::Up);  // wraps round to the last button
  press(Key::Enter);
  // Up from the first button lands on the last one the keys can reach. On the desktop that is
  // Quit, so Enter raises the question; elsewhere Enter falls on some other button and no question
  // may appear.
  EXPECT_EQ(exitPopupUp(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuitButton,
    ::testing::Values(QuitOn{"Linux", engine::RuntimePlatform::LinuxPlayer, true},
                      QuitOn{"Windows", engine::RuntimePlatform::WindowsPlayer, true},
                      QuitOn{"Mac", engine::RuntimePlatform::OSXPlayer, true},
                      QuitOn{"Android", engine::RuntimePlatform::Android, false},
                      QuitOn{"IPhone", engine::RuntimePlatform::IPhonePlayer, false},
                      QuitOn{"Browser", engine::RuntimePlatform::WebGLPlayer, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The nulls tell the cases apart: no opened address means the button must be hidden, and no logged
// text means the log is not checked. A refused address has a null opened and a logged text.
struct RateCase {
  const char* label;
  const char* config;  // config.json's text; null for no file
  const char* opened;  // what "Rate us" hands the link opener; null: the button is not shown
  const char* logged;  // part of a log line, when the configuration is refused
};

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.label;
}

// Swaps the platform's link opener for one that only records, so the test sees which address would
// be opened without starting a browser.
class RateUs : public PlayerMenus, public ::testing::WithParamInterface<RateCase> {
 protected:
  std::vector<std::string> opened;
  void SetUp() override {
    PlayerMenus::SetUp();
    // The launcher captures this fixture, so it must be taken out again before the fixture is
    // destroyed; TearDown does that first.
    engine::Application::setLinkLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    engine::Application::resetLinkLauncher();
    // The quit request is global to the application, so it is cleared here and cannot reach the
    // next test.
    engine::Application::resetQuit();
    PlayerMenus::TearDown();
  }
};

// "Rate us" on the quit question opens the game's store page through the platform's link
// opener, and stays off the popup when no usable address is configured.
TEST_P(RateUs, OpensTheConfiguredStorePageOrIsNotShown) {
  const RateCase& c = GetParam();
  // The configuration has to be on disk before start(), and the log capture has to be in place by
  // then too, since a refused address may be reported during start-up.
  if (c.config) dir.write("config.json", c.config);
  engine::CaptureLog log;
  start();
  press(Key::Escape);
  ASSERT_TRUE(exitPopupUp());
  auto* view = scene().find("ExitPopup")->getComponent<services::ConformationPopup>();
  EXPECT_EQ(view->ButtonRate->activeInHierarchy(), c.opened != nullptr);
  if (c.logged) {
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
  }
  // The buttons shown share the row about its middle.
  const float ok = view->btn_OK->position().x, cancel = view->Btn_Cancel->position().x;
  // The row is centred on x = 0, so its two outer buttons have opposite positions and add up to
  // zero, as -20 and 20 would. With "Rate us" shown the outer pair is OK and Rate; without it, OK
  // and Cancel.
  EXPECT_NEAR(c.opened ? ok + view->Btn_Rate->position().x : ok + cancel, 0.0f, 1e-3);
  EXPECT_LT(ok, cancel);
  // Without an address there is no button to press, so the layout is the last thing to check for
  // those rows.
  if (!c.opened) return;
  view->Btn_Rate->click();
  frames(2);
  // Comparing the whole list proves that the link was opened exactly once. The configured address
  // has a space at each end and the expected one has none, so this also covers the trimming.
  EXPECT_EQ(opened, (std::vector<std::string>{c.opened}));
  EXPECT_FALSE(exitPopupUp());
  EXPECT_FALSE(engine::Application::quitRequested()) << "rating is not quitting";
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
}

// The row with the javascript address uses the raw string delimiter j because its text contains a
// closing bracket followed by a quote, which would end a plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Table, RateUs,
    ::testing::Values(
        RateCase{"NoConfiguration", nullptr, nullptr, nullptr},
        RateCase{"NoStoreAddress", R"({"services": {"gameServices": {"offline": false}}})", nullptr,
                 nullptr},
        RateCase{
            "Configured",
            R"({"services": {"store": {"rateUrl": " https://store.example/app?id=getaway "}}})",
            "https://store.example/app?id=getaway", nullptr},
        RateCase{"NotAWebAddress",
                 R"j({"services": {"store": {"rateUrl": "javascript:alert(1)"}}})j", nullptr,
                 "services/store/rateUrl \"javascript:alert(1)\": only http"},
        RateCase{"NotAString", R"({"services": {"store": {"rateUrl": 5}}})", nullptr,
                 "services/store/rateUrl: expected a string"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayerMenus, TheFocusFrameSitsUnderTheFocusedButtonAndGoesWithThePointer) {
  start();
  engine::SceneNode* frameNode = scene().findPath("MenuGroup/Focus");
  // The frame is hidden by height: y above 500 means it is parked away from the menus, and the
  // same test is used at the end.
  EXPECT_GT(frameNode->position().y, 500) << "no frame before a key";
  press(Key::Down);
  press(Key::Down);
  const engine::Vec3 button =
      scene().findPath("MenuGroup/MainMenu/Buttons/Button_Instructions")->position();
  EXPECT_NEAR(frameNode->position().x, button.x, 1e-3);
  EXPECT_NEAR(frameNode->position().z, button.z, 1e-3);
  // The frame must lie below the button but by less than 2 units: for a button at y = 20, strictly
  // between 18 and 20.
  EXPECT_LT(frameNode->position().y, button.y);
  EXPECT_GT(frameNode->position().y, button.y - 2);
  // A press anywhere hands the menus back to the pointer.
  input.at(frame(), {InputEvent::Type::PointerDown, 5, 5});
  // Released one frame after the press. Both frame numbers are taken before frames(3) runs, so the
  // three frames cover both events.
  input.at(frame() + 1, {InputEvent::Type::PointerUp, 5, 5});
  frames(3);
  // -1 means that no button has the focus.
  EXPECT_EQ(menus()->iFocusedButton, -1);
  EXPECT_GT(frameNode->position().y, 500);
}

TEST_F(PlayerMenus, EscapePausesARunAndResumesItFromThePauseMenu) {
  start();
  press(Key::Down);
  press(Key::Enter);
  // The run must really be going before Escape is pressed, because on the main menu the same key
  // raises the quit question.
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  press(Key::Escape);
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
  frames(2);
  // No arrow is pressed in the pause menu: having used the keys before is enough to get its first
  // button, index 0, focused at once.
  EXPECT_EQ(menus()->iFocusedButton, 0) << "a keyboard player finds Resume framed";
  press(Key::PadB);
  // Going back from the pause menu means resuming. The menu closes right away while the run stays
  // paused for the countdown, so the countdown state is checked before waiting for the run to go
  // on.
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::NoMenu);
  EXPECT_NE(menus()->iResumeGameState, 0) << "the resume countdown runs";
  EXPECT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 4));
}

// A swipe begun in the run and let go over "Play again" once the game-over menu is up starts
// nothing: the press did not begin on the button.
TEST_F(PlayerMenus, ASwipeFromTheRunEndingOnPlayAgainDoesNotRestart) {
  start();
  press(Key::Down);
  press(Key::Enter);
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  frames(30);
  // Ends the run. The finger goes down ten frames later, which must still be before the game-over
  // menu appears.
  run()->collidedWithObstacle();
  frames(10);
  input.at(frame(), {InputEvent::Type::PointerDown, kWidth / 2.0f, 300});
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 8));
  // Worked out only now that the menu is up, so that it is the place where the button really
  // stands.
  const engine::Vec2 play = pixelOf("MenuGroup/GameOver/Buttons/Button_Play");
  input.at(frame(), {InputEvent::Type::PointerMove, play.x, play.y});
  // The release comes two frames after the move, so the finger has rested on the button before it
  // is let go.
  input.at(frame() + 2, {InputEvent::Type::PointerUp, play.x, play.y});
  frames(10);
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::GameOverMenu);
  // The menu check above is needed as well: a restart would use up the flag and set it back to 0,
  // so this value alone would not show one.
  EXPECT_EQ(engine::SettingsStore::global().getInt("Replay"), 0);
}

// A run's score against the stored best. An empty storedBest leaves the setting unwritten, as on a
// first start, and bestAfter is what must be shown now and after a restart.
struct RunEnd {
  const char* label;
  std::optional<int> storedBest;
  int score;
  bool newBest;
  int bestAfter;
};

void PrintTo(const RunEnd& r, std::ostream* os) {
  *os << r.label;
}

class GameOverScores : public PlayerMenus, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(GameOverScores, ShowTheRunAndKeepTheBest) {
  const RunEnd& r = GetParam();
  // Stored before start(), so the scene finds it as a best left by an earlier session.
  if (r.storedBest) engine::SettingsStore::global().setInt("BestScore", *r.storedBest);
  start();
  // Hands the score and 7 coins straight to the score board, so no run has to be played to reach
  // an exact score.
  scene().find("MenuGroup")->getComponent<game::ScoreBoard>()->recordRun(r.score, 7);
  EXPECT_EQ(label("MenuGroup/GameOver/Score")->text(), "Score " + std::to_string(r.score));
  EXPECT_EQ(label("MenuGroup/GameOver/Coins")->text(), "Coins 7");
  EXPECT_EQ(label("MenuGroup/GameOver/Best")->text(), "Best " + std::to_string(r.bestAfter));
  EXPECT_EQ(label("MenuGroup/GameOver/NewBest")->visible(), r.newBest);

  restart();
  // After the restart the best can only come from the saved settings. A best of 0 shows as empty
  // text, not as "Best 0".
  EXPECT_EQ(label("MenuGroup/MainMenu/Best")->text(),
            r.bestAfter > 0 ? "Best " + std::to_string(r.bestAfter) : "");
  EXPECT_FALSE(label("MenuGroup/GameOver/NewBest")->visible());
}

// A whole run through the menus: the game-over screen shows what the run scored.
TEST_F(PlayerMenus, TheGameOverScreenShowsTheRunsScoreAndCoins) {
  start();
  press(Key::Down);
  press(Key::Enter);
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  // Two seconds' worth of frames at 60 a second, enough for the run to have scored something
  // before it is ended.
  frames(120);
  run()->collidedWithObstacle();
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 8));
  const int score = run()->getLevelScore();
  EXPECT_GT(score, 0);
  EXPECT_EQ(label("MenuGroup/GameOver/Score")->text(), "Score " + std::to_string(score));
  EXPECT_TRUE(label("MenuGroup/GameOver/NewBest")->visible()) << "the first run is a best";
  EXPECT_EQ(engine::SettingsStore::global().getInt("BestScore"), score);
  // The main menu's label is refreshed as well, although that menu is not on screen and nothing
  // was restarted.
  EXPECT_EQ(label("MenuGroup/MainMenu/Best")->text(), "Best " + std::to_string(score));
}

// A new best must beat the old one outright: 150 against 150 is not one, and neither is 0 when
// nothing is stored.
INSTANTIATE_TEST_SUITE_P(Table, GameOverScores,
                         ::testing::Values(RunEnd{"FirstRun", std::nullopt, 120, true, 120},
                                           RunEnd{"Beaten", 100, 150, true, 150},
                                           RunEnd{"Tied", 150, 150, false, 150},
                                           RunEnd{"Below", 200, 50, false, 200},
                                           RunEnd{"NothingScored", std::nullopt, 0, false, 0},
                                           // A damaged store's negative best counts as none.
                                           RunEnd{"NegativeStored", -40, 10, true, 10}),
                         [](const auto& info) { return std::string(info.param.label); });

// What each settings button changes at once, and that the next start finds it so.
struct Setting {
  const char* label;
  const char* button;
  const char* text;  // the button's text after one click
  // Takes the fixture instead of a component, so that it searches the current scene each time. The
  // same check can then run before the click, after it, and after the restart that destroys the
  // first scene.
  std::function<bool(PlayerMenus&)> applied;
};

void PrintTo(const Setting& s, std::ostream* os) {
  *os << s.label;
}

class SettingsButtons : public PlayerMenus, public ::testing::WithParamInterface<Setting> {};

engine::AudioSource* source(PlayerMenus& t, const char* name) {
  return t.scene()
      .findPath(std::string("SoundManager/") + name)
      ->getComponent<engine::AudioSource>();
}

TEST_P(SettingsButtons, ApplyAtOnceAndStayForTheNextStart) {
  const Setting& c = GetParam();
  // This default belongs to the class, not to the scene, and must be off before start(). Otherwise
  // the frame rate could already be showing and the FrameRate row would fail its first check.
  game::SettingsMenu::setFrameRateShownByDefault(false);
  start();
  // Each setting must start out unapplied; if not, the later checks would pass even for a button
  // that does nothing.
  ASSERT_FALSE(c.applied(*this)) << "already so before the click";
  click("MenuGroup/MainMenu/Buttons/Button_Settings");
  // Stops here if the menu did not open, since the clicks below aim at buttons that only stand in
  // place while it is shown.
  ASSERT_EQ(menus()->CurrentMenu, game::MenuIDs::SettingsMenu);
  const std::string path = std::string("MenuGroup/Settings/Buttons/") + c.button;
  click(path);
  EXPECT_EQ(label(path + "/Label")->text(), c.text);
  EXPECT_TRUE(c.applied(*this));
  click("MenuGroup/Settings/Buttons/Button_Back");
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);

  restart();
  frames(2);
  // Nothing is clicked after the restart, so the effect can only come from the saved setting. The
  // label is checked too, because the button must agree with what is applied.
  EXPECT_TRUE(c.applied(*this)) << "not kept";
  EXPECT_EQ(label(path + "/Label")->text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsButtons,
    ::testing::Values(Setting{"SoundEffects", "Button_Effects", "Sound effects: Off",
                              [](PlayerMenus& t) {
                                return !t.scene()
                                            .find("SoundManager")
                                            ->getComponent<game::SoundManager>()
                                            ->isSoundEnabled();
                              }},
                      Setting{"Music", "Button_Music", "Music: Off",
                              [](PlayerMenus& t) { return !source(t, "Music")->isPlaying(); }},
                      // The scene gives the footsteps 0.8 and the music 0.3 of full volume.
                      Setting{"Volume", "Button_Volume", "Volume: 80%",
                              [](PlayerMenus& t) {
                                // One click takes the volume from 100% to 80%, which scales each
                                // source's own level: 0.8 x 0.8 = 0.64 for the footsteps and 0.3 x
                                // 0.8 = 0.24 for the music. The small tolerance allows for float
                                // rounding.
                                return std::abs(source(t, "Footsteps")->volume() - 0.64f) < 1e-4f &&
                                       std::abs(source(t, "Music")->volume() - 0.24f) < 1e-4f;
                              }},
                      Setting{"FrameRate", "Button_FrameRate", "Frame rate: On",
                              [](PlayerMenus& t) {
                                return t.scene()
                                    .find("FrameRate")
                                    ->getComponent<engine::ScreenTextLabel>()
                                    ->visible();
                              }},
                      Setting{"CameraShake", "Button_Shake", "Camera shake: Reduced",
                              [](PlayerMenus& t) {
                                // Any scale below full counts as reduced, so the exact amount can
                                // be tuned without changing this test.
                                return t.scene()
                                           .find("Main Camera")
                                           ->getComponent<game::CameraController>()
                                           ->fShakeScale < 1.0f;
                              }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayerMenus, SettingsOpenFromThePauseMenuAndGoBackThere) {
  start();
  click("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  // P is only meant to pause a run that is going, so the test waits for the run first.
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  press(Key::P);
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
  frames(2);
  click("MenuGroup/PauseMenu/Buttons/Button_Settings");
  ASSERT_EQ(menus()->CurrentMenu, game::MenuIDs::SettingsMenu);
  // Opening the settings replaces the pause menu but must not let the run go on behind it.
  EXPECT_TRUE(run()->isGamePaused());
  click("MenuGroup/Settings/Buttons/Button_Back");
  // Back leads to the menu the settings were opened from: the pause menu here, the main menu in
  // the test of the settings buttons.
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::PauseMenu);
  EXPECT_TRUE(run()->isGamePaused());
}

TEST_F(PlayerMenus, TheVolumeKeysStopAtTheEnds) {
  start();
  game::SettingsMenu* s = settings();
  // Each step is worth 10 points and the result is held between 0 and 100. From 100, a step of 1
  // stays at 100, -3 gives 70, -20 stops at 0, 4 gives 40 and 30 stops at 100. The steps build on
  // each other, so their order matters.
  const int steps[] = {1, -3, -20, 4, 30};
  const int expected[] = {100, 70, 0, 40, 100};
  for (size_t i = 0; i < std::size(steps); ++i) {
    s->changeVolume(steps[i]);
    EXPECT_EQ(s->iVolume, expected[i]) << "after " << steps[i];
  }
  // The volume button steps down by 20 and comes round from silence to full.
  s->changeVolume(-10);
  // The ten steps down have just taken the volume from 100 to 0, so this first press is the one
  // that wraps to 100 and the second gives 80.
  s->cycleVolume();
  EXPECT_EQ(s->iVolume, 100);
  s->cycleVolume();
  EXPECT_EQ(s->iVolume, 80);
}

}  // namespace
