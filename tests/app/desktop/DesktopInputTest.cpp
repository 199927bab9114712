// The window-mode input path end to end: SDL events pushed into the queue of a real (hidden)
// window go through the desktop application's frame into the input state, the pause hooks,
// the recorder and the quit path.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/DesktopApp.h"
#include "engine/input/InputState.h"
#include "engine/input/SdlInput.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Window.h"
#include "support/EngineFixture.h"

// Mesa's GL driver keeps a few blocks from its start-up and first draw until the process ends;
// a process that drew with it cannot be leak-checked, so sanitizer builds skip the check here.
extern "C" int __lsan_is_turned_off() {
  // LeakSanitizer looks this function up by its exact C name, hence the extern "C"; a non-zero
  // return turns the leak check off for the whole process.
  return 1;
}

namespace {

using testing_support::journal;

// The event helpers below only queue an SDL event; nothing shows in input() or the journal until
// frame() has run. They read app_, so open() must have succeeded before a test calls them.
class DesktopInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The probe type has to be registered before open() loads a scene that names it. The journal
    // is emptied because it is not a member of the fixture and may hold lines of an earlier test.
    // The probe's tag "p" is what prefixes its lines, as in "p:pause".
    testing_support::registerProbes();
    journal().clear();
    scene_ =
        dir_.write("scene.json",
                   R"({"nodes": [{"name": "P", "components": [{"type": "Probe", "tag": "p"}]}]})");
  }
  // Opens the application on the probe scene; skips the test when no GL context can be had.
  bool open(app::Options o = {}) {
    // These five fields are overwritten whatever the caller passed; others, such as recordFile or
    // sizeGiven, go through as given. The data folder stays the same for a whole test, so a second
    // open() finds what the first one left there.
    o.sceneFile = scene_.string();
    o.dataDir = dir_.path().string();
    o.width = 400;
    o.height = 300;
    o.vsync = false;
    std::string error;
    bool noDisplay = false;
    // The new application is built before the assignment destroys an old one, which is why tests
    // that open twice call app_.reset() first.
    app_ = app::DesktopApp::open(o, error, noDisplay, /*hiddenWindow=*/true);
    if (!app_) {
      // Kept for the skip message, and also the text that the tests expecting a failed start
      // compare.
      skipReason_ = error;
      return false;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
    // This uses up frame 0, so events a test pushes next belong to frame 1; the recording test
    // relies on those numbers.
    frame();
    return true;
  }
  // A fixed step of a sixtieth of a second, so results do not hang on how fast the machine runs.
  void frame() { app_->runFrame(1.0 / 60.0); }
  engine::InputState& input() { return app_->engine().input(); }

  // SDL copies the event into its queue, so a local is enough. SDL_PushEvent returns 1 when
  // queued, 0 when a filter dropped it and a negative number on error. A failed ASSERT leaves only
  // this helper; the calling test goes on.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = app_->window().id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  void mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = app_->window().id();
    e.motion.x = x;
    e.motion.y = y;
    push(e);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // One touch device for all fingers; the finger id alone tells them apart. SDL gives finger
    // positions as fractions of the window from 0 to 1, with y running down.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
  void key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = app_->window().id();
    // Only the scancode is filled in and the keycode stays 0, so these tests cover keys read by
    // their physical position.
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    push(e);
  }
  void windowEvent(Uint8 what) {
    // A pushed window event is only a message: the hidden window itself is not minimised, closed
    // or given focus by it.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = app_->window().id();
    e.window.event = what;
    push(e);
  }
  // SDL's mouse coordinates (window points, y down) as pixels from the lower left.
  engine::Vec2 pixel(int x, int y) {
    // Drawable pixels per window point: 1 on an ordinary display, more on a high-density one.
    const float sx = static_cast<float>(app_->window().drawableWidth()) /
                     static_cast<float>(app_->window().pointWidth());
    const float sy = static_cast<float>(app_->window().drawableHeight()) /
                     static_cast<float>(app_->window().pointHeight());
    // The half aims at the middle of the point, and y is flipped. With 400x300 points on an
    // 800x600 drawable both scales are 2, so (100, 50) becomes (201, 499): 100.5 * 2, and 600 -
    // 50.5 * 2.
    return {
        (static_cast<float>(x) + 0.5f) * sx,
        static_cast<float>(app_->window().drawableHeight()) - (static_cast<float>(y) + 0.5f) * sy};
  }

  testing_support::TempDir dir_;
  std::filesystem::path scene_;
  // Declared after dir_, so it is destroyed first and the application closes while its folder is
  // still held.
  std::unique_ptr<app::DesktopApp> app_;
  std::string skipReason_;
};

// A macro and not a method, because GTEST_SKIP returns from the function it stands in and has to
// leave the test itself.
#define OPEN_OR_SKIP(...) \
  if (!open(__VA_ARGS__)) GTEST_SKIP() << "no GL window here: " << skipReason_

TEST_F(DesktopInputTest, ScreenSizeIsTheDrawableSize) {
  OPEN_OR_SKIP();
  EXPECT_EQ(input().screenWidth(), app_->window().drawableWidth());
  EXPECT_EQ(input().screenHeight(), app_->window().drawableHeight());
  // The two comparisons above would also hold if every size were 0.
  EXPECT_GT(input().screenWidth(), 0);
}

TEST_F(DesktopInputTest, MouseDragIsThePrimaryPointerWithTheOriginLowerLeft) {
  OPEN_OR_SKIP();
  mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50);
  frame();
  EXPECT_TRUE(input().pointerPressed());
  EXPECT_TRUE(input().pointerHeld());
  EXPECT_EQ(input().pointerPosition(), pixel(100, 50));

  mouseMove(150, 60);
  mouseMove(300, 80);  // moves of one frame arrive as the last one
  frame();
  // Pressed lasts for the one frame the button went down in, while held stays true until the
  // release.
  EXPECT_FALSE(input().pointerPressed());
  EXPECT_TRUE(input().pointerHeld());
  EXPECT_EQ(input().pointerPosition(), pixel(300, 80));

  // The release comes at x 310, ten points past the last move, so the check below shows that the
  // up event's own position counts.
  mouseButton(SDL_MOUSEBUTTONUP, 310, 80);
  frame();
  EXPECT_TRUE(input().pointerReleased());
  EXPECT_FALSE(input().pointerHeld());
  EXPECT_EQ(input().pointerPosition(), pixel(310, 80));
}

TEST_F(DesktopInputTest, FirstFingerOwnsThePointerAndOthersAreIgnored) {
  OPEN_OR_SKIP();
  const float w = static_cast<float>(input().screenWidth());
  const float h = static_cast<float>(input().screenHeight());
  // Both fingers land in the same frame, so their order in the queue decides: 7 comes first and
  // owns the pointer. Its y of 0.75 from the top is 0.25 of the height from the bottom.
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.75f);
  finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f);
  frame();
  EXPECT_TRUE(input().pointerPressed());
  EXPECT_FLOAT_EQ(input().pointerPosition().x, 0.5f * w);
  EXPECT_FLOAT_EQ(input().pointerPosition().y, 0.25f * h);

  finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
  finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);  // swipe up
  frame();
  EXPECT_FLOAT_EQ(input().pointerPosition().y, 0.75f * h);

  finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
  frame();
  EXPECT_TRUE(input().pointerHeld()) << "another finger's release let go of the pointer";
  finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
  frame();
  EXPECT_TRUE(input().pointerReleased());
  // A mouse press while no finger is down takes the pointer again.
  mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  frame();
  EXPECT_TRUE(input().pointerPressed());
}

TEST_F(DesktopInputTest, GameKeysPressHoldAndRelease) {
  OPEN_OR_SKIP();
  struct Case {
    SDL_Scancode code;
    engine::Key key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_W, engine::Key::W},           {SDL_SCANCODE_A, engine::Key::A},
      {SDL_SCANCODE_S, engine::Key::S},           {SDL_SCANCODE_D, engine::Key::D},
      {SDL_SCANCODE_UP, engine::Key::Up},         {SDL_SCANCODE_DOWN, engine::Key::Down},
      {SDL_SCANCODE_LEFT, engine::Key::Left},     {SDL_SCANCODE_RIGHT, engine::Key::Right},
      {SDL_SCANCODE_ESCAPE, engine::Key::Escape}, {SDL_SCANCODE_P, engine::Key::P},
      {SDL_SCANCODE_RETURN, engine::Key::Enter},  {SDL_SCANCODE_SPACE, engine::Key::Space}};
  // Each key takes three frames (press, repeat, release) and is up again before the next one
  // starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::keyName(c.key));
    key(SDL_KEYDOWN, c.code);
    frame();
    EXPECT_TRUE(input().keyPressed(c.key));
    key(SDL_KEYDOWN, c.code, /*repeat=*/true);
    frame();
    EXPECT_FALSE(input().keyPressed(c.key)) << "a key repeat is a new press";
    EXPECT_TRUE(input().keyHeld(c.key));
    key(SDL_KEYUP, c.code);
    frame();
    EXPECT_TRUE(input().keyReleased(c.key));
    EXPECT_FALSE(input().keyHeld(c.key));
  }
}

TEST_F(DesktopInputTest, FocusAndMinimiseDrivePauseHooks) {
  OPEN_OR_SKIP();
  // Drops anything the start wrote, so the final comparison covers only the events below.
  journal().clear();
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  EXPECT_TRUE(app_->engine().applicationPaused());
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // still away: no second pause
  frame();
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  frame();
  EXPECT_TRUE(app_->engine().applicationPaused()) << "restored but not focused yet";
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  frame();
  EXPECT_FALSE(app_->engine().applicationPaused());
  // Four events give one pause and one resume. Focus lost pauses; minimised changes nothing;
  // restored leaves the focus still missing; focus gained resumes.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:pause", "p:resume"}));
}

TEST_F(DesktopInputTest, FocusLostWhileHeldReleasesThePointer) {
  OPEN_OR_SKIP();
  mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20);
  frame();
  // No button-up event is pushed in this test: the release has to come from the loss of focus.
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  EXPECT_TRUE(input().pointerReleased());
  EXPECT_FALSE(input().pointerHeld());
}

TEST_F(DesktopInputTest, RecordingWritesTheWindowsEventsAsScriptLines) {
  const std::filesystem::path record = dir_.path() / "run.txt";
  app::Options o;
  o.recordFile = record.string();
  OPEN_OR_SKIP(o);
  key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0);
  frame();
  // The application is closed before the file is read, so that the recording is finished.
  app_.reset();
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  // The numbers opening the lines are frames: 0 is the frame run inside open(), 1 the frame above
  // that took the key and the click.
  EXPECT_NE(text.str().find("0 screen"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("1 keydown Space"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("1 down "), std::string::npos) << text.str();
}

TEST_F(DesktopInputTest, ClosingTheWindowEndsTheLoopWithTheQuitHooks) {
  OPEN_OR_SKIP();
  journal().clear();
  // Queued before run() is called, since the loop needs this event to come to its end.
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(app_->run(), 0);
  EXPECT_TRUE(app_->quitRequested());
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:quit"}));
}

// A controller plugged in while the game runs (SDL's virtual joystick, which SDL offers as a game
// controller) drives the game's keys, and unplugging it lets go of what it held.
TEST_F(DesktopInputTest, AGameControllerPluggedInDrivesTheKeysAndUnpluggedLetsGo) {
  // The hidden window never has the focus that SDL otherwise asks of controller events.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  OPEN_OR_SKIP();
  // With as many axes and buttons as SDL's controller enums have, the enum constants serve
  // directly as axis and button indexes below. The last argument asks for no hats.
  const int device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  if (device < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  // The new device is announced through SDL's event queue, so frames have to run before the count
  // is read.
  frame();
  frame();
  engine::SdlInput* sdl = &app_->sdlInput();
  ASSERT_EQ(sdl->controllerCount(), 1u);

  struct Case {
    SDL_GameControllerButton button;
    engine::Key key;
  };
  // The face and start buttons have keys of their own, while the d-pad gives the same four keys as
  // the keyboard's arrows.
  const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, engine::Key::PadA},
                        {SDL_CONTROLLER_BUTTON_B, engine::Key::PadB},
                        {SDL_CONTROLLER_BUTTON_START, engine::Key::PadStart},
                        {SDL_CONTROLLER_BUTTON_DPAD_UP, engine::Key::Up},
                        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, engine::Key::Down},
                        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, engine::Key::Left},
                        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, engine::Key::Right}};
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::keyName(c.key));
    SDL_JoystickSetVirtualButton(stick, c.button, 1);
    frame();
    EXPECT_TRUE(input().keyPressed(c.key));
    SDL_JoystickSetVirtualButton(stick, c.button, 0);
    frame();
    EXPECT_TRUE(input().keyReleased(c.key));
  }
  // The stick: a push is a press, resting near the edge holds it, the middle lets go.
  const struct {
    Sint16 value;
    bool held;
  } travel[] = {{30000, true}, {12000, true}, {4000, false}, {-30000, false}};
  for (const auto& t : travel) {
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, t.value);
    frame();
    EXPECT_EQ(input().keyHeld(engine::Key::Right), t.held) << t.value;
  }
  // The last row left the stick at -30000. Left and PadA, pressed next, are both still held when
  // the controller is unplugged.
  EXPECT_TRUE(input().keyHeld(engine::Key::Left));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  frame();
  ASSERT_TRUE(input().keyHeld(engine::Key::PadA));

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
  frame();
  frame();
  EXPECT_EQ(sdl->controllerCount(), 0u);
  EXPECT_FALSE(input().keyHeld(engine::Key::PadA));
  EXPECT_FALSE(input().keyHeld(engine::Key::Left));
}

TEST_F(DesktopInputTest, F11SwitchesBetweenWindowAndFullScreen) {
  OPEN_OR_SKIP();
  ASSERT_FALSE(app_->window().fullscreen());
  key(SDL_KEYDOWN, SDL_SCANCODE_F11);
  // Press and release fall in one frame and must switch once, not twice.
  key(SDL_KEYUP, SDL_SCANCODE_F11);
  frame();
  EXPECT_TRUE(app_->window().fullscreen());
  // No release is pushed this time: the press alone does the switching.
  key(SDL_KEYDOWN, SDL_SCANCODE_F11);
  frame();
  EXPECT_FALSE(app_->window().fullscreen());
}

// The size the window had when the game ended is the next start's, unless the command line
// sets one.
TEST_F(DesktopInputTest, TheWindowKeepsItsSizeForTheNextStart) {
  OPEN_OR_SKIP();
  // A real resize of the SDL window, not a pushed event, so the window's own size changes.
  SDL_SetWindowSize(SDL_GetWindowFromID(app_->window().id()), 520, 360);
  frame();
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(app_->run(), 0);
  app_.reset();
  // An assertion, not a skip: the first open() has shown that a window can be had. The options
  // again say 400x300, but sizeGiven is unset, so the kept 520x360 wins.
  ASSERT_TRUE(open());
  EXPECT_EQ(app_->window().pointWidth(), 520);
  EXPECT_EQ(app_->window().pointHeight(), 360);
  app_.reset();
  app::Options given;
  // Marks the 400x300 that open() fills in as asked for, so it beats the kept size.
  given.sizeGiven = true;
  ASSERT_TRUE(open(given));
  EXPECT_EQ(app_->window().pointWidth(), 400);
}

TEST_F(DesktopInputTest, TheStartUpLogListsEveryPhaseInOrderOnceTheFirstFrameIsShown) {
  app::Options o;
  o.startupTimesFile = (dir_.path() / "startup.txt").string();
  OPEN_OR_SKIP(o);
  // Read while the application is still open: the log has to be complete once open() has run its
  // first frame.
  std::ifstream in(o.startupTimesFile);
  std::vector<std::string> phases;
  double seconds = 0, previous = 0;
  std::string phase;
  while (in >> seconds >> phase) {
    // Equal times are allowed, since two phases may follow each other within the precision
    // written.
    EXPECT_GE(seconds, previous) << phase;
    previous = seconds;
    phases.push_back(phase);
  }
  const std::vector<std::string> expected = {
      "options",          "window", "renderer",          "screen-controls", "audio",
      "scene-read",       "scene",  "first-frame-hooks", "first-frame-3d",  "first-frame-drawn",
      "first-frame-shown"};
  EXPECT_EQ(phases, expected);
  // Later frames add nothing.
  frame();
  app_.reset();
  std::ifstream again(o.startupTimesFile);
  // One line for each of the 11 phases expected above, still so after another frame and the close.
  EXPECT_EQ(std::count(std::istreambuf_iterator<char>(again), {}, '\n'), 11);
}

TEST_F(DesktopInputTest, AStartUpLogThatCannotBeWrittenIsOneMessage) {
  // Shows first that a window can be opened here, so that the failure below can only come from the
  // log's path.
  OPEN_OR_SKIP();
  app_.reset();
  app::Options o;
  // The folder in the middle does not exist, so the file cannot be created.
  o.startupTimesFile = (dir_.path() / "no-such-folder" / "startup.txt").string();
  EXPECT_FALSE(open(o));
  EXPECT_EQ(skipReason_, "--startup-times: cannot write " + o.startupTimesFile);
}

// The scene is read on a worker thread while the window opens: its errors still come back as
// the one message naming the file.
TEST_F(DesktopInputTest, ASceneThatDoesNotLoadIsReportedFromTheWindowsStart) {
  OPEN_OR_SKIP();
  app_.reset();
  // The JSON itself is well formed; it is the component type that nothing registers. Replacing
  // scene_ is enough, as open() takes the path from there.
  scene_ =
      dir_.write("broken.json", R"({"nodes": [{"name": "P", "components": [{"type": "Nope"}]}]})");
  EXPECT_FALSE(open());
  EXPECT_NE(skipReason_.find("broken.json"), std::string::npos) << skipReason_;
  EXPECT_NE(skipReason_.find("Nope"), std::string::npos) << skipReason_;
}

TEST_F(DesktopInputTest, NoDisplayIsOneLineNamingTheHeadlessMode) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "this machine has a display";
  // The variable may name a driver that needs no display, which would let the start succeed, so it
  // is removed for the call. Its value is copied first, because the pointer from getenv may not
  // outlive the change, and put back afterwards for the tests that follow.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = driver ? driver : "";
  ::unsetenv("SDL_VIDEODRIVER");
  app::Options o;
  o.sceneFile = scene_.string();
  o.dataDir = dir_.path().string();
  std::ostringstream err;
  const int code = app::runDesktop(o, err);
  if (!saved.empty()) ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  EXPECT_EQ(code, 1);
  const std::string text = err.str();
  EXPECT_NE(text.find("no display"), std::string::npos) << text;
  EXPECT_NE(text.find("getaway --headless"), std::string::npos) << text;
  // Exactly one newline: the whole message is a single finished line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
