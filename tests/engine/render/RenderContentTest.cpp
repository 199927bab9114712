// The drawing components as scene content names them: fields read from JSON by their names,
// bad values reported with the node and replaced, and the label setters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/ContentLibrary.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

// Loads small scene files written by the tests and checks what the camera and label components
// make of their JSON. Each test passes a component array to load(), which wraps it in a scene,
// writes it to the test's temporary folder and has the engine read it; component() then fetches
// the result from the node "HUD/N". A value of the wrong type makes the load throw, while a value
// of the right type but out of range is logged and replaced by a default. The setters differ
// again: they log a bad value and keep the current one.
class RenderContentTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the type names in the JSON are known by the time anything is
  // loaded.
  void SetUp() override { registerRenderComponents(); }

  // Loads a scene whose one node "N" carries `components` (a JSON array).
  void load(const std::string& components) {
    // The same file is overwritten by every load in a test. The stream is a temporary, so it is
    // flushed and closed at the end of its statement, before the engine opens the file.
    std::filesystem::path file = dir_ / "scene.json";
    std::ofstream(file) << R"({"nodes": [{"name": "HUD", "children": [{"name": "N", "components": )"
                        << components << "}]}]}";
    engine_.loadScene(file);
  }
  template <class T>
  T& component() {
    SceneNode* n = engine_.scene().find("HUD/N");
    EXPECT_NE(n, nullptr);
    T* c = n->getComponent<T>();
    EXPECT_NE(c, nullptr);
    return *c;
  }

  // Removed with the fixture, whatever the test's name (a parameterised one holds a '/').
  testing_support::TempDir tmp_;
  // Refers into tmp_, so tmp_ must be declared first. Members are destroyed in reverse order, so
  // the engine is gone before the folder is removed.
  const std::filesystem::path& dir_ = tmp_.path();
  Engine engine_;
};

TEST_F(RenderContentTest, CameraFieldsComeFromContent) {
  load(R"([{"type": "Camera", "orthographic": true, "fieldOfView": 40, "orthographicSize": 12,
            "nearClip": 1, "farClip": 300, "cullingMask": 32, "depth": 2,
            "clearColor": [0.1, 0.2, 0.3], "clearDepthOnly": true}])");
  Camera& c = component<Camera>();
  EXPECT_TRUE(c.orthographic());
  EXPECT_FLOAT_EQ(c.fieldOfView(), 40.0f);
  EXPECT_FLOAT_EQ(c.orthographicSize(), 12.0f);
  EXPECT_FLOAT_EQ(c.nearClip(), 1.0f);
  EXPECT_FLOAT_EQ(c.farClip(), 300.0f);
  // The mask 32 is 1 << 5, so layer 5 is seen and layer 0 is not.
  EXPECT_TRUE(c.seesLayer(5));
  EXPECT_FALSE(c.seesLayer(0));
  EXPECT_EQ(c.depth(), 2);
  ASSERT_TRUE(c.clearColor().has_value());
  EXPECT_FLOAT_EQ(c.clearColor()->y, 0.2f);
  EXPECT_TRUE(c.clearDepthOnly());
}

TEST_F(RenderContentTest, NullClearColorMeansNone) {
  load(R"([{"type": "Camera", "clearColor": null}])");
  EXPECT_FALSE(component<Camera>().clearColor().has_value());
}

TEST_F(RenderContentTest, ClearColorOfTheWrongTypeIsALoadError) {
  try {
    load(R"([{"type": "Camera", "clearColor": "red"}])");
    // Reached only if the load did not throw. FAIL also returns from the test.
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    // An ASSERT, because the lines below index the first problem and must not run on an empty
    // list.
    ASSERT_EQ(e.problems().size(), 1u);
    EXPECT_NE(e.problems()[0].find("clearColor"), std::string::npos) << e.problems()[0];
    EXPECT_NE(e.problems()[0].find("[x, y, z] or null"), std::string::npos) << e.problems()[0];
  }
}

TEST_F(RenderContentTest, DegenerateLensFromContentIsReportedAndReplaced) {
  CaptureLog log;
  // Planes at 5 and 5 enclose no depth although each number alone would do, so both go back to
  // their defaults together.
  load(R"([{"type": "Camera", "fieldOfView": 0, "orthographicSize": -2, "nearClip": 5,
            "farClip": 5}])");
  Camera& c = component<Camera>();
  EXPECT_FLOAT_EQ(c.fieldOfView(), 60.0f);
  EXPECT_FLOAT_EQ(c.orthographicSize(), 5.0f);
  EXPECT_FLOAT_EQ(c.nearClip(), 0.3f);
  EXPECT_FLOAT_EQ(c.farClip(), 1000.0f);
  EXPECT_TRUE(log.contains("Camera on 'HUD/N': fieldOfView 0"));
  EXPECT_TRUE(log.contains("orthographicSize -2"));
  EXPECT_TRUE(log.contains("clip planes near 5 far 5"));
}

TEST_F(RenderContentTest, TextLabelFieldsComeFromContent) {
  // Alignment and anchor are stored as numbers: 1 is Center, and 8, LowerRight, is the highest
  // anchor accepted, as the next test has 9 refused.
  load(R"([{"type": "TextLabel", "text": "1234", "visible": false, "characterSize": 0.25,
            "color": [1, 0.5, 0], "alignment": 1, "anchor": 8}])");
  TextLabel& t = component<TextLabel>();
  EXPECT_EQ(t.text(), "1234");
  EXPECT_FALSE(t.visible());
  EXPECT_FLOAT_EQ(t.characterSize(), 0.25f);
  EXPECT_FLOAT_EQ(t.color().y, 0.5f);
  EXPECT_EQ(t.alignment(), TextAlignment::Center);
  EXPECT_EQ(t.anchor(), TextAnchor::LowerRight);
}

TEST_F(RenderContentTest, TextLabelOutOfRangeValuesAreReportedAndReplaced) {
  // The capture must exist before the load, since the values are checked and reported during it.
  CaptureLog log;
  load(R"([{"type": "TextLabel", "characterSize": 0, "alignment": 7, "anchor": 9}])");
  TextLabel& t = component<TextLabel>();
  EXPECT_FLOAT_EQ(t.characterSize(), 1.0f);
  EXPECT_EQ(t.alignment(), TextAlignment::Left);
  EXPECT_EQ(t.anchor(), TextAnchor::UpperLeft);
  EXPECT_TRUE(log.contains("TextLabel on 'HUD/N': characterSize 0"));
  EXPECT_TRUE(log.contains("alignment 7"));
  EXPECT_TRUE(log.contains("anchor 9"));
}

TEST_F(RenderContentTest, TextLabelSetters) {
  load(R"([{"type": "TextLabel", "text": "4"}])");
  TextLabel& t = component<TextLabel>();
  t.setText("3");
  t.setVisible(false);
  t.setCharacterSize(2.0f);
  t.setAlignment(TextAlignment::Right);
  t.setAnchor(TextAnchor::MiddleCenter);
  t.setColor({0, 1, 0});
  EXPECT_EQ(t.text(), "3");
  EXPECT_FALSE(t.visible());
  EXPECT_FLOAT_EQ(t.characterSize(), 2.0f);
  EXPECT_EQ(t.alignment(), TextAlignment::Right);
  EXPECT_EQ(t.anchor(), TextAnchor::MiddleCenter);
  EXPECT_EQ(t.color(), Vec3(0, 1, 0));
  t.setText("");
  EXPECT_EQ(t.text(), "");
  // A size of zero would draw nothing while claiming to draw: refused.
  CaptureLog log;
  // The size stays at the 2 set above and does not fall back to the default of 1, as it would for
  // a bad value in content.
  t.setCharacterSize(0.0f);
  EXPECT_FLOAT_EQ(t.characterSize(), 2.0f);
  EXPECT_TRUE(log.contains("setCharacterSize"));
}

// Both labels check their line height and alignment the same way, each line naming the type,
// the node, the field and the default put in its place; the setters refuse the same values.
TEST_F(RenderContentTest, LabelsReportAndReplaceBadSizesAndAlignments) {
  // Holds a component array with one bad field and the whole log line expected for it, so a change
  // of wording in either label has to be made here too.
  struct Case {
    const char* components;
    const char* line;
  };
  const Case cases[] = {
      {R"([{"type": "ScreenTextLabel", "fontSize": 0}])",
       "ScreenTextLabel on 'HUD/N': fontSize 0 is not above 0; using 32"},
      {R"([{"type": "ScreenTextLabel", "fontSize": -2.5}])",
       "ScreenTextLabel on 'HUD/N': fontSize -2.5 is not above 0; using 32"},
      {R"([{"type": "ScreenTextLabel", "alignment": 3}])",
       "ScreenTextLabel on 'HUD/N': alignment 3 is not 0 (Left), 1 (Center) or 2 (Right); "
       "using Left"},
      {R"([{"type": "TextLabel", "characterSize": -1}])",
       "TextLabel on 'HUD/N': characterSize -1 is not above 0; using 1"},
      {R"([{"type": "TextLabel", "alignment": -1}])",
       "TextLabel on 'HUD/N': alignment -1 is not 0 (Left), 1 (Center) or 2 (Right); using Left"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so the count of one line below cannot include reports from
    // the case before.
    CaptureLog log;
    load(c.components);
    ASSERT_EQ(log.lines().size(), 1u) << c.components;
    EXPECT_EQ(log.lines()[0], c.line);
  }

  // Two bad fields on each of two components sharing a node: replacing one value must not stop the
  // others from being checked.
  load(R"([{"type": "ScreenTextLabel", "fontSize": 0, "alignment": 9},
           {"type": "TextLabel", "characterSize": 0, "alignment": 9}])");
  ScreenTextLabel& screen = component<ScreenTextLabel>();
  TextLabel& world = component<TextLabel>();
  EXPECT_FLOAT_EQ(screen.fontSize(), 32.0f);
  EXPECT_EQ(screen.alignment(), TextAlignment::Left);
  EXPECT_FLOAT_EQ(world.characterSize(), 1.0f);
  EXPECT_EQ(world.alignment(), TextAlignment::Left);

  CaptureLog log;
  screen.setFontSize(-1.0f);
  // Infinity is above 0 but still refused, so the setter must test for a finite value as well as a
  // positive one.
  screen.setFontSize(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(screen.fontSize(), 32.0f);
  screen.setFontSize(18.0f);
  EXPECT_FLOAT_EQ(screen.fontSize(), 18.0f);
  // Two refused calls leave two lines; the valid 18 adds none.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "ScreenTextLabel.setFontSize: -1 is not above 0; ignored");
}

TEST_F(RenderContentTest, ScreenTextLabelIsPlacedByScreenFractions) {
  load(R"([{"type": "ScreenTextLabel", "text": "60", "position": [0.25, 0.9], "fontSize": 24,
            "alignment": 2}])");
  ScreenTextLabel& t = component<ScreenTextLabel>();
  EXPECT_EQ(t.text(), "60");
  EXPECT_FLOAT_EQ(t.fontSize(), 24.0f);
  EXPECT_EQ(t.alignment(), TextAlignment::Right);
  // The fractions are multiplied by the given screen size: 0.25 * 1080 = 270 and 0.9 * 1920 = 1728
  // in portrait, 0.25 * 1920 = 480 and 0.9 * 1080 = 972 in landscape. The label thus keeps its
  // relative place when the screen turns.
  Vec2 portrait = t.pixelPosition(1080, 1920);
  Vec2 landscape = t.pixelPosition(1920, 1080);
  EXPECT_FLOAT_EQ(portrait.x, 270.0f);
  EXPECT_FLOAT_EQ(portrait.y, 1728.0f);
  EXPECT_FLOAT_EQ(landscape.x, 480.0f);
  EXPECT_FLOAT_EQ(landscape.y, 972.0f);
  t.setText("59.5");
  t.setVisible(false);
  // A fraction of 1 is allowed and lands on the full width, 1080, not on the last pixel.
  t.setPosition({1, 0});
  EXPECT_EQ(t.text(), "59.5");
  EXPECT_FALSE(t.visible());
  EXPECT_FLOAT_EQ(t.pixelPosition(1080, 1920).x, 1080.0f);
}

}  // namespace
}  // namespace engine
