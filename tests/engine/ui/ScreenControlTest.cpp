// Screen control layout from reference pixels to screen pixels, nesting under a parent control,
// visibility through the hierarchy, the text and image controls, and content loading.
#include "engine/ui/ScreenControl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenImage.h"
#include "engine/ui/ScreenText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiComponents.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

// Checks how screen controls turn reference pixels into screen pixels, how visibility passes down
// the node tree, and how controls take values from setters and from scene files. The layout tests
// work out the expected rectangles from an expected scale and compare them with screenRect for
// several screen sizes. The other tests build nodes in an engine, or write a small JSON scene to a
// temporary directory, load it and read the components and the captured log.
struct LayoutCase {
  const char* name;
  int width, height;
  float scale;  // expected screen pixels per reference pixel
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Failure messages then show the case's name instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class ScreenLayout : public ::testing::TestWithParam<LayoutCase> {
 protected:
  Engine engine_;
};

TEST_P(ScreenLayout, CornerAnchoredControlKeepsItsMarginInScaledPixels) {
  const LayoutCase& k = GetParam();
  EXPECT_FLOAT_EQ(ScreenControl::layoutScale(k.width, k.height), k.scale);
  ScreenImage& img = engine_.scene().createNode("Icon").addComponent<ScreenImage>();
  img.setAnchor({1, 0});  // lower right corner of the screen
  img.setPivot({1, 0});
  // Anchor and pivot are both the lower right corner, so the position is the gap between the two
  // corners, and a negative x moves the image inwards. On the 540 × 960 screen, at scale 0.5, the
  // right edge is at 540 - 5 = 535 and the bottom edge at 10.
  img.setPosition({-10, 20});
  img.setSize({200, 100});
  ScreenRect r = img.screenRect(k.width, k.height);
  EXPECT_NEAR(r.max().x, k.width - 10 * k.scale, 1e-3f);
  EXPECT_NEAR(r.min.y, 20 * k.scale, 1e-3f);
  EXPECT_NEAR(r.size.x, 200 * k.scale, 1e-3f);
  EXPECT_NEAR(r.size.y, 100 * k.scale, 1e-3f);
}

TEST_P(ScreenLayout, ChildIsPlacedInsideItsParentControl) {
  const LayoutCase& k = GetParam();
  SceneNode& popup = engine_.scene().createNode("CustomPopup");
  ScreenImage& panel = popup.addComponent<ScreenImage>();  // centred by default
  panel.setSize({600, 400});
  ScreenButton& ok = engine_.scene().createNode("btn_OK", &popup).addComponent<ScreenButton>();
  // The anchor of a control under another control refers to the parent's rectangle and not to the
  // screen.
  ok.setAnchor({0, 0});
  ok.setPivot({0, 0});
  ok.setPosition({30, 40});
  ok.setSize({100, 50});
  ScreenRect p = panel.screenRect(k.width, k.height);
  ScreenRect b = ok.screenRect(k.width, k.height);
  EXPECT_NEAR(p.min.x + p.size.x * 0.5f, k.width * 0.5f, 1e-3f);
  EXPECT_NEAR(p.min.y + p.size.y * 0.5f, k.height * 0.5f, 1e-3f);
  // On the 540 × 960 screen the panel is 300 × 200 with its lower left corner at (120, 380), so
  // the button starts at (120 + 15, 380 + 20) = (135, 400).
  EXPECT_NEAR(b.min.x, p.min.x + 30 * k.scale, 1e-3f);
  EXPECT_NEAR(b.min.y, p.min.y + 40 * k.scale, 1e-3f);
  EXPECT_TRUE(b.contains(b.min + b.size * 0.5f));
  // The upper right corner itself counts as outside.
  EXPECT_FALSE(b.contains(b.max()));
}

// In these four cases the scale is the smaller of width / 1080 and height / 1920. For 720 × 1600
// that is 0.667 from the width and not 0.833 from the height.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout,
                         ::testing::Values(LayoutCase{"Reference", 1080, 1920, 1.0f},
                                           LayoutCase{"HalfSize", 540, 960, 0.5f},
                                           LayoutCase{"Landscape", 1920, 1080, 0.5625f},
                                           LayoutCase{"NarrowPortrait", 720, 1600, 720.0f / 1080}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           // GoogleTest puts this into the test's name, so the case names must be
                           // unique and free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

// A panel grown for landscape screens: drawn larger about its pivot with all it holds, only on
// a screen wider than tall, and never past the room its area leaves.
TEST(ScreenControl, LandscapeGrowthEnlargesThePanelAndItsContentWhereThereIsRoom) {
  struct Case {
    const char* name;
    int width, height;
    float growth;
    float factor;  // expected enlargement over the plain layout
  };
  // The plain panel is 400 × 0.5625 = 225 pixels high, and 95 % of 1080 is 1026, which gives a
  // factor of 4.56. The width would allow 1824 / 337.5, about 5.4, so a growth of 10 is cut to
  // 4.56 by the height.
  const float roomy = 0.95f * 1080 / (400 * 0.5625f);  // the height runs out first
  for (const Case& c : {Case{"portrait ignores it", 1080, 1920, 1.5f, 1.0f},
                        Case{"landscape grows", 1920, 1080, 1.5f, 1.5f},
                        Case{"landscape stops at the edge", 1920, 1080, 10.0f, roomy},
                        Case{"no growth asked", 1920, 1080, 1.0f, 1.0f}}) {
    SCOPED_TRACE(c.name);
    // A new engine for every case keeps the popup of the case before out of the scene.
    Engine engine;
    SceneNode& popup = engine.scene().createNode("Popup");
    ScreenImage& panel = popup.addComponent<ScreenImage>();
    panel.setSize({600, 400});
    panel.setLandscapeGrowth(c.growth);
    SceneNode& okNode = engine.scene().createNode("OK", &popup);
    ScreenButton& ok = okNode.addComponent<ScreenButton>();
    ok.setAnchor({0, 0});
    ok.setPivot({0, 0});
    ok.setPosition({30, 40});
    ok.setSize({100, 50});
    // The label sits two controls below the panel, so its scale shows that the growth passes
    // through the button as well.
    ScreenText& label = engine.scene().createNode("Label", &okNode).addComponent<ScreenText>();
    // For a growth of 1.5 in landscape this is 0.5625 × 1.5 = 0.84375, which makes the panel
    // 506.25 × 337.5 pixels.
    const float scale = ScreenControl::layoutScale(c.width, c.height) * c.factor;
    const ScreenRect p = panel.screenRect(c.width, c.height);
    const ScreenRect b = ok.screenRect(c.width, c.height);
    EXPECT_NEAR(p.size.x, 600 * scale, 1e-2f);
    EXPECT_NEAR(p.size.y, 400 * scale, 1e-2f);
    EXPECT_NEAR(p.min.x + p.size.x * 0.5f, c.width * 0.5f, 1e-2f) << "about its pivot";
    EXPECT_NEAR(p.min.y + p.size.y * 0.5f, c.height * 0.5f, 1e-2f);
    EXPECT_NEAR(b.min.x, p.min.x + 30 * scale, 1e-2f);
    EXPECT_NEAR(b.min.y, p.min.y + 40 * scale, 1e-2f);
    EXPECT_NEAR(b.size.x, 100 * scale, 1e-2f);
    EXPECT_NEAR(label.contentScale(c.width, c.height), scale, 1e-4f) << "text grows with it";
  }
}

TEST(ScreenControl, HiddenParentHidesItsChildren) {
  Engine engine;
  SceneNode& popup = engine.scene().createNode("CustomPopup");
  ScreenImage& panel = popup.addComponent<ScreenImage>();
  SceneNode& mid = engine.scene().createNode("Buttons", &popup);  // no control on this node
  ScreenButton& ok = engine.scene().createNode("btn_OK", &mid).addComponent<ScreenButton>();
  EXPECT_TRUE(ok.shownInHierarchy());
  // The button's direct parent has no control, so the search for a hidden ancestor must go on past
  // such nodes.
  panel.setVisible(false);
  EXPECT_FALSE(ok.shownInHierarchy());
  // Each switch is turned back on before the next one is turned off, so every check has a single
  // cause.
  panel.setVisible(true);
  mid.setActive(false);
  EXPECT_FALSE(ok.shownInHierarchy());
  mid.setActive(true);
  ok.setVisible(false);
  EXPECT_FALSE(ok.shownInHierarchy());
}

TEST(ScreenControl, TextAndImageSetters) {
  Engine engine;
  SceneNode& card = engine.scene().createNode("AppCard");
  ScreenText& text = card.addComponent<ScreenText>();
  text.setText("Getaway 2");
  text.setFontSize(28.0f);
  text.setColor({0.2f, 0.4f, 0.6f});
  text.setAlignment(TextAlignment::Center);
  EXPECT_EQ(text.text(), "Getaway 2");
  EXPECT_FLOAT_EQ(text.fontSize(), 28.0f);
  EXPECT_EQ(text.color(), Vec3(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(text.alignment(), TextAlignment::Center);
  {
    CaptureLog log;
    // A font size that is not usable is refused: the old 28 stays and the log names the setter.
    text.setFontSize(-3.0f);
    EXPECT_FLOAT_EQ(text.fontSize(), 28.0f);
    EXPECT_TRUE(log.contains("setFontSize"));
  }
  // A negative size is not refused like the font size but raised to 0, and the other axis keeps
  // its value.
  text.setSize({-5, 10});
  EXPECT_EQ(text.size(), Vec2(0, 10));

  ScreenImage& icon = engine.scene().createNode("Img_icon").addComponent<ScreenImage>();
  EXPECT_EQ(icon.picture(), nullptr);
  auto pic = std::make_shared<Picture>();
  pic->width = 2;
  pic->height = 1;
  // Four bytes a pixel, so 2 × 1 pixels need exactly 8 bytes: one red and one green pixel, both
  // opaque.
  pic->pixels = {255, 0, 0, 255, 0, 255, 0, 255};
  EXPECT_TRUE(pic->valid());
  icon.setPicture(pic);
  icon.setTint({0.5f, 0.5f, 0.5f});
  EXPECT_EQ(icon.picture().get(), pic.get());
  EXPECT_EQ(icon.tint(), Vec3(0.5f, 0.5f, 0.5f));
  // With 7 bytes left the data no longer matches the width and height.
  pic->pixels.pop_back();
  EXPECT_FALSE(pic->valid());
  icon.setPicture(nullptr);
  EXPECT_EQ(icon.picture(), nullptr);
}

class UiContentTest : public ::testing::Test {
 protected:
  // The loader has to know the component types before a scene names them, so they are registered
  // ahead of every load. This runs once for each test of the fixture.
  void SetUp() override { registerUiComponents(); }
  void load(const std::string& nodes) {
    std::filesystem::path file = dir_ / "scene.json";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before loadScene reads it.
    std::ofstream(file) << R"({"nodes": )" << nodes << "}";
    engine_.loadScene(file);
  }

  // Removed with the fixture, whatever the test's name (a parameterised one holds a '/').
  testing_support::TempDir tmp_;
  // Refers to the path held by tmp_ and so must be declared after it. The engine comes last and is
  // therefore destroyed first, while the directory still exists.
  const std::filesystem::path& dir_ = tmp_.path();
  Engine engine_;
};

TEST_F(UiContentTest, ControlsReadTheirFieldsByName) {
  load(R"([{"name": "MoreApps", "components": [
             {"type": "ScrollView", "anchor": [0, 1], "pivot": [0, 1], "position": [10, -20],
              "size": [1000, 1500], "visible": false, "contentHeight": 4000,
              "verticalPosition": 0.5}],
           "children": [
             {"name": "txt_appname", "components": [
               {"type": "ScreenText", "text": "Runner", "fontSize": 30, "color": [0, 0, 1],
                "alignment": 2}]},
             {"name": "btn_instal", "components": [
               {"type": "ScreenButton", "label": "Install", "interactable": false}]},
             {"name": "Img_icon", "components": [
               {"type": "ScreenImage", "tint": [1, 0, 0], "alpha": 0.4, "landscapeGrowth": 1.5}]}
           ]}])");
  SceneNode* root = engine_.scene().find("MoreApps");
  // A failed ASSERT leaves the test here, before the null pointer is used below.
  ASSERT_NE(root, nullptr);
  auto* view = root->getComponent<ScrollView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->anchor(), Vec2(0, 1));
  EXPECT_EQ(view->position(), Vec2(10, -20));
  EXPECT_EQ(view->size(), Vec2(1000, 1500));
  EXPECT_FALSE(view->visible());
  EXPECT_FLOAT_EQ(view->contentHeight(), 4000.0f);
  EXPECT_FLOAT_EQ(view->verticalPosition(), 0.5f);
  auto* text = root->find("txt_appname")->getComponent<ScreenText>();
  EXPECT_EQ(text->text(), "Runner");
  EXPECT_FLOAT_EQ(text->fontSize(), 30.0f);
  // The file gives the alignment as a number, and 2 stands for Right.
  EXPECT_EQ(text->alignment(), TextAlignment::Right);
  auto* button = root->find("btn_instal")->getComponent<ScreenButton>();
  EXPECT_EQ(button->label(), "Install");
  EXPECT_FALSE(button->interactable());
  auto* icon = root->find("Img_icon")->getComponent<ScreenImage>();
  EXPECT_EQ(icon->tint(), Vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(icon->alpha(), 0.4f);
  EXPECT_FLOAT_EQ(icon->landscapeGrowth(), 1.5f);
}

TEST_F(UiContentTest, BadValuesAreReportedWithTheNodeAndReplaced) {
  // Has to exist before load(), because the messages are written while the scene is read.
  CaptureLog log;
  load(R"([{"name": "List", "components": [
             {"type": "ScrollView", "size": [-10, 300], "contentHeight": -1,
              "verticalPosition": 3, "landscapeGrowth": 0.5}],
           "children": [{"name": "txt", "components": [
             {"type": "ScreenText", "fontSize": 0, "alignment": 5}]}]}])");
  SceneNode* root = engine_.scene().find("List");
  auto* view = root->getComponent<ScrollView>();
  // Bad numbers of the scroll view move to the nearest allowed value: width -10 and content height
  // -1 become 0, position 3 becomes 1 and growth 0.5 becomes 1.
  EXPECT_EQ(view->size(), Vec2(0, 300));
  EXPECT_FLOAT_EQ(view->contentHeight(), 0.0f);
  EXPECT_FLOAT_EQ(view->verticalPosition(), 1.0f);
  auto* text = root->find("txt")->getComponent<ScreenText>();
  // The text's bad values fall back to fixed ones instead: 40 for the font size, and Left for
  // alignment 5, although Right would be the nearer number.
  EXPECT_FLOAT_EQ(text->fontSize(), 40.0f);
  EXPECT_EQ(text->alignment(), TextAlignment::Left);
  // The message carries the value as written in the file and not its replacement, along with the
  // component type and the node. A nested node appears with its path, as in 'List/txt'.
  EXPECT_TRUE(log.contains("ScrollView on 'List': size [-10, 300]"));
  EXPECT_TRUE(log.contains("ScrollView on 'List': contentHeight -1"));
  EXPECT_TRUE(log.contains("ScrollView on 'List': verticalPosition 3"));
  EXPECT_FLOAT_EQ(view->landscapeGrowth(), 1.0f);
  EXPECT_TRUE(log.contains("ScrollView on 'List': landscapeGrowth 0.5"));
  EXPECT_TRUE(log.contains("ScreenText on 'List/txt': fontSize 0"));
  EXPECT_TRUE(log.contains("ScreenText on 'List/txt': alignment 5"));
}

}  // namespace
}  // namespace engine
