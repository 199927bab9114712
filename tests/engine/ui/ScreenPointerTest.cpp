// The screen-control drawer's pointer handling, without a GPU: which presses become button
// clicks, and how drags and the wheel move a scroll view (whose content also clips clicks).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/EngineComponents.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loop/Engine.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenRenderer.h"
#include "engine/ui/ScrollView.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

// On the 1080 × 1920 reference screen (scale 1): button A at the centre (200 × 100), button B
// overlapping A's right half and drawn after it, a grey button low down, and a scroll view of
// 400 × 400 at the top whose 1200-pixel content holds button C at its top and D further down.
const char* kScene = R"({"nodes": [
  {"name": "A", "components": [{"type": "ScreenButton", "size": [200, 100]}]},
  {"name": "B", "components": [{"type": "ScreenButton", "size": [200, 100], "position": [100, 0]}]},
  {"name": "Grey", "components": [{"type": "ScreenButton", "size": [200, 100],
                                   "position": [0, -600], "interactable": false}]},
  {"name": "List", "components": [{"type": "ScrollView", "anchor": [0.5, 1], "pivot": [0.5, 1],
                                   "size": [400, 400], "contentHeight": 1200}],
   "children": [
     {"name": "C", "components": [{"type": "ScreenButton", "anchor": [0.5, 1], "pivot": [0.5, 1],
                                   "size": [300, 100]}]},
     {"name": "D", "components": [{"type": "ScreenButton", "anchor": [0.5, 1], "pivot": [0.5, 1],
                                   "position": [0, -700], "size": [300, 100]}]}
   ]}
]})";

class ScreenPointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineComponents();
    std::ofstream(dir_ / "scene.json") << kScene;
    engine_ = std::make_unique<Engine>(std::make_unique<ContentLibrary>(dir_ / "templates"));
    engine_->addSystem(&screen_);
    engine_->loadScene(dir_ / "scene.json");
    for (const char* name : {"A", "B", "Grey", "List/C", "List/D"}) {
      auto* b = engine_->scene().findPath(name)->getComponent<ScreenButton>();
      b->addClickHandler([this, name] { clicks_ += name; });
    }
  }
  void TearDown() override { engine_.reset(); }
  // Runs the events, one frame each from frame 1 (frame 0 sets the screen size).
  void play(std::vector<InputEvent> events) {
    std::vector<ScriptedEvent> script;
    InputEvent screen{InputEvent::Type::Screen};
    screen.x = 1080;
    screen.y = 1920;
    script.push_back({0, screen});
    for (size_t i = 0; i < events.size(); ++i) script.push_back({i + 1, events[i]});
    ScriptedInput input(std::move(script));
    engine_->setInputDevice(&input);
    for (size_t i = 0; i <= events.size(); ++i) engine_->runFrame(1.0 / 60.0);
    engine_->setInputDevice(nullptr);
  }
  static InputEvent at(InputEvent::Type t, float x, float y) {
    InputEvent e{t};
    e.x = x;
    e.y = y;
    return e;
  }
  ScrollView& list() { return *engine_->scene().findPath("List")->getComponent<ScrollView>(); }

  // Removed with the fixture, whatever the test's name (a parameterised one holds a '/').
  testing_support::TempDir tmp_;
  const std::filesystem::path& dir_ = tmp_.path();
  ScreenRenderer screen_;
  std::unique_ptr<Engine> engine_;
  std::string clicks_;
};

struct ClickCase {
  const char* name;
  Vec2 down, up;
  const char* clicked;
};

class ScreenClickTest : public ScreenPointerTest,
                        public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ScreenClickTest, PressAndReleaseOverTheSameButtonClicksIt) {
  const ClickCase& c = GetParam();
  play({at(InputEvent::Type::PointerDown, c.down.x, c.down.y),
        at(InputEvent::Type::PointerUp, c.up.x, c.up.y)});
  EXPECT_EQ(clicks_, c.clicked);
}

// A spans x 440..640, B 540..740, both y 910..1010; Grey at y 310..410; the list's viewport is
// x 340..740, y 1520..1920, with C at its top and D 700 pixels down (out of view).
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenClickTest,
    ::testing::Values(ClickCase{"OnA", {460, 960}, {470, 950}, "A"},
                      ClickCase{"OverlapGoesToTheOneOnTop", {600, 960}, {600, 960}, "B"},
                      ClickCase{"ReleasedOutside", {460, 960}, {100, 100}, ""},
                      ClickCase{"PressedOutside", {100, 100}, {460, 960}, ""},
                      ClickCase{"MovedToAnotherButton", {460, 960}, {700, 960}, ""},
                      ClickCase{"NotInteractable", {540, 360}, {540, 360}, ""},
                      ClickCase{"InsideTheScrollView", {540, 1870}, {540, 1870}, "List/C"},
                      ClickCase{"ClippedByTheScrollView", {540, 1170}, {540, 1170}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenPointerTest, DragScrollsTheListByTheFingersDistanceAndClicksNothing) {
  ASSERT_FLOAT_EQ(list().verticalPosition(), 1.0f);
  play({at(InputEvent::Type::PointerDown, 540, 1870), at(InputEvent::Type::PointerMove, 540, 1970),
        at(InputEvent::Type::PointerMove, 540, 2270), at(InputEvent::Type::PointerUp, 540, 2270)});
  EXPECT_EQ(clicks_, "");
  // Dragged up by 400 of the 800 pixels the content can move.
  EXPECT_NEAR(list().scrollOffset(), 400.0f, 0.01f);
  // D came into view where the finger is: 700 below the content top, now 300 below the view's.
  play({at(InputEvent::Type::PointerDown, 540, 1570), at(InputEvent::Type::PointerUp, 540, 1570)});
  EXPECT_EQ(clicks_, "List/D");
}

TEST_F(ScreenPointerTest, WheelScrollsTheListUnderTheMouse) {
  screen_.addWheel(-2, {540, 1700});
  play({});
  EXPECT_NEAR(list().scrollOffset(), 2 * ScreenRenderer::kWheelStep, 0.01f);
  screen_.addWheel(-3, {100, 100});  // not over the list
  play({});
  EXPECT_NEAR(list().scrollOffset(), 2 * ScreenRenderer::kWheelStep, 0.01f);
  screen_.addWheel(5, {540, 1700});
  play({});
  EXPECT_FLOAT_EQ(list().verticalPosition(), 1.0f);
}

TEST_F(ScreenPointerTest, ButtonDestroyedWhileHeldIsForgotten) {
  std::vector<ScriptedEvent> script;
  InputEvent screen{InputEvent::Type::Screen};
  screen.x = 1080;
  screen.y = 1920;
  script.push_back({0, screen});
  script.push_back({1, at(InputEvent::Type::PointerDown, 460, 960)});
  script.push_back({3, at(InputEvent::Type::PointerUp, 460, 960)});
  ScriptedInput input(std::move(script));
  engine_->setInputDevice(&input);
  engine_->runFrame(1.0 / 60.0);
  engine_->runFrame(1.0 / 60.0);
  engine_->scene().destroy(*engine_->scene().findPath("A"));
  engine_->runFrame(1.0 / 60.0);
  engine_->runFrame(1.0 / 60.0);
  engine_->setInputDevice(nullptr);
  EXPECT_EQ(clicks_, "");
}

}  // namespace
}  // namespace engine
