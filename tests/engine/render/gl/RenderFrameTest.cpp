// One real frame drawn by the GL renderer and the screen-control drawer into a hidden window
// (SDL's offscreen driver: EGL on Mesa's software GL), read back and checked where the cameras
// put things. Each frame is also saved as a PNG in the build tree to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GlWindowFixture.h"
#include "engine/EngineComponents.h"
#include "engine/animation/Animator.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loop/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/CullGroup.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Picture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShadowCaster.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenImage.h"
#include "engine/ui/ScreenRenderer.h"

namespace engine {
namespace {

const std::filesystem::path kScenes =
    std::filesystem::path(GETAWAY_SOURCE_DIR) / "tests" / "engine" / "render" / "scenes";

bool reddish(Rgb c) {
  return c.r > 120 && c.g < 70 && c.b < 70;
}
bool magenta(Rgb c) {
  return c.r > 150 && c.b > 150 && c.g < 90;
}
bool yellow(Rgb c) {
  return c.r > 220 && c.g > 200 && c.b < 90;
}
bool cyan(Rgb c) {
  return c.r < 90 && c.g > 200 && c.b > 200;
}

class RenderFrameTest : public GlWindowFixture {
 protected:
  static constexpr int kW = 640, kH = 360;

  void SetUp() override {
    openWindow(kW, kH);
    if (IsSkipped() || HasFatalFailure()) return;
    std::string error;
    screen_ = ScreenRenderer::create(error);
    ASSERT_NE(screen_, nullptr) << error;
    screen_->setFramebufferSize(w_, h_);
    startEngine(std::make_unique<ContentLibrary>(kScenes / "templates"), {screen_.get()});
  }
  void TearDown() override {
    engine_.reset();
    screen_.reset();
    GlWindowFixture::TearDown();
  }

  Frame draw(const std::string& png) {
    engine_->runFrame(1.0 / 60.0);
    Frame f = readFrame();
    f.save(png);
    return f;
  }
  Vec3 screenPoint(const char* cameraNode, Vec3 world) {
    Camera* cam = engine_->scene().find(cameraNode)->getComponent<Camera>();
    return cam->worldToScreenPoint(world, w_, h_);
  }

  std::unique_ptr<ScreenRenderer> screen_;
};

TEST_F(RenderFrameTest, SceneCamerasLayersAndHudLandWhereTheCamerasPutThem) {
  engine_->loadScene(kScenes / "layers_and_hud.json");
  Frame f = draw("layers_and_hud.png");

  EXPECT_GT(f.distinctColours(), 20) << "the frame looks blank";
  Vec3 red = screenPoint("Main Camera", {-2.5f, 1, 0});
  EXPECT_GT(f.count(static_cast<int>(red.x), static_cast<int>(red.y), 3, reddish), 40)
      << "no red box at (" << red.x << ", " << red.y << ")";
  // The magenta box sits on layer 7, which the main camera culls.
  Vec3 culled = screenPoint("Main Camera", {0, 1, 0});
  EXPECT_EQ(f.count(static_cast<int>(culled.x), static_cast<int>(culled.y), 20, magenta), 0);
  // The HUD camera's text, drawn over the scene after a depth-only clear.
  Vec3 score = screenPoint("HUDCamera", {100, 1.4f, 6});
  EXPECT_GT(f.count(static_cast<int>(score.x), static_cast<int>(score.y), 40, yellow), 30)
      << "no HUD text at (" << score.x << ", " << score.y << ")";
  // The screen label, top left.
  EXPECT_GT(f.count(static_cast<int>(0.06f * w_), static_cast<int>(0.95f * h_), 25, cyan), 10);
  // The sky is the main camera's clear colour.
  Rgb sky = f.at(w_ / 2, h_ - 3);
  EXPECT_NEAR(sky.b, 230, 6);
  EXPECT_NEAR(sky.r, 115, 6);
  // Grouped by mesh and material: boxes, ball, ground, shadow, sign, score, frame rate.
  EXPECT_LE(renderer_->drawCalls(), 8);
}

// A scaled scene is drawn smaller and stretched over the whole window; the HUD camera's text and
// the screen label still draw at the window's own size, in the same places.
TEST_F(RenderFrameTest, AScaledSceneFillsTheWindowUnderAFullSizeHud) {
  engine_->loadScene(kScenes / "layers_and_hud.json");
  int fullHudPixels = 0;
  for (float scale : {1.0f, 0.5f}) {
    renderer_->setSceneScale(scale);
    Frame f = draw(scale < 1 ? "scene_scale_50.png" : "scene_scale_100.png");
    Vec3 red = screenPoint("Main Camera", {-2.5f, 1, 0});
    EXPECT_GT(f.count(static_cast<int>(red.x), static_cast<int>(red.y), 3, reddish), 40)
        << "scale " << scale << ": no red box at (" << red.x << ", " << red.y << ")";
    // The sky reaches every corner of the top, not only the part the small picture covers.
    for (int x : {3, w_ / 2, w_ - 3}) {
      Rgb sky = f.at(x, h_ - 3);
      EXPECT_NEAR(sky.b, 230, 6) << "scale " << scale << " at x " << x;
      EXPECT_NEAR(sky.r, 115, 6) << "scale " << scale << " at x " << x;
    }
    Vec3 score = screenPoint("HUDCamera", {100, 1.4f, 6});
    const int hud = f.count(static_cast<int>(score.x), static_cast<int>(score.y), 40, yellow);
    EXPECT_GT(f.count(static_cast<int>(0.06f * w_), static_cast<int>(0.95f * h_), 25, cyan), 10)
        << "scale " << scale;
    if (scale == 1.0f)
      fullHudPixels = hud;
    else
      EXPECT_NEAR(hud, fullHudPixels, fullHudPixels / 10 + 1) << "the HUD text changed size";
  }
  EXPECT_GT(fullHudPixels, 30);
  // Scales the scene cannot be drawn at are held to the range.
  renderer_->setSceneScale(0.1f);
  EXPECT_EQ(renderer_->sceneScale(), Renderer::kSceneScaleMin);
  renderer_->setSceneScale(std::nanf(""));
  EXPECT_EQ(renderer_->sceneScale(), 1.0f);
}

TEST_F(RenderFrameTest, ScreenControlsAreDrawnOverTheFrameAndButtonsClick) {
  engine_->loadScene(kScenes / "layers_and_hud.json");
  auto* play = engine_->scene().find("Panel/Play")->getComponent<ScreenButton>();
  int clicks = 0;
  play->addClickHandler([&clicks] { ++clicks; });
  const ScreenRect panel =
      engine_->scene().find("Panel")->getComponent<ScreenImage>()->screenRect(w_, h_);
  const ScreenRect button = play->screenRect(w_, h_);
  const Vec2 centre = button.min + button.size * 0.5f;
  // Pressed in frame 1, released in frame 2, both over the button.
  auto at = [&](uint64_t frame, InputEvent::Type t) {
    InputEvent e{t};
    e.x = centre.x;
    e.y = centre.y;
    return ScriptedEvent{frame, e};
  };
  ScriptedInput input({at(1, InputEvent::Type::PointerDown), at(2, InputEvent::Type::PointerUp)});
  engine_->setInputDevice(&input);
  engine_->runFrame(1.0 / 60.0);
  engine_->runFrame(1.0 / 60.0);
  EXPECT_EQ(clicks, 0) << "a press alone is no click";
  Frame f = draw("screen_controls.png");
  EXPECT_EQ(clicks, 1);

  auto panelBlue = [](Rgb c) { return c.b > 140 && c.r < 80 && c.g < 80; };
  const int px = static_cast<int>(panel.min.x + 4), py = static_cast<int>(panel.min.y + 4);
  EXPECT_GT(f.count(px, py, 3, panelBlue), 40) << "no panel at its lower left corner";
  auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  EXPECT_GT(f.count(static_cast<int>(centre.x), static_cast<int>(centre.y),
                    static_cast<int>(button.size.y / 2), white),
            10)
      << "no label on the button";
  EXPECT_GT(screen_->drawCalls(), 0);
  engine_->setInputDevice(nullptr);
}

TEST_F(RenderFrameTest, ManyBoxesShareFewInstancedDrawCalls) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.setLocalPosition({0, 30, -40});
  camNode.setLocalEulerAngles({35, 0, 0});
  camNode.addComponent<Camera>().setClearColor(Vec3{0.1f, 0.1f, 0.1f});
  const Vec3 colours[3] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f}, {0.1f, 0.1f, 0.9f}};
  for (int i = 0; i < 300; ++i) {
    SceneNode& n = engine_->scene().createNode("Box" + std::to_string(i));
    n.setLocalPosition({static_cast<float>(i % 20) * 2 - 19, 0, static_cast<float>(i / 20) * 2});
    auto& m = n.addComponent<MeshRenderer>();
    m.color = colours[i % 3];
    m.shininess = i % 2 ? 0.1f : 0.5f;
  }
  Frame f = draw("many_boxes.png");
  // One draw a (mesh, shininess) pair: the three colours go into the instances.
  EXPECT_EQ(renderer_->drawCalls(), 2);
  EXPECT_EQ(renderer_->instancesDrawn(), 300);
  Vec3 corner = screenPoint("Cam", {-19, 0, 0});
  EXPECT_GT(f.count(static_cast<int>(corner.x), static_cast<int>(corner.y), 3, reddish), 5);
}

TEST_F(RenderFrameTest, TriangleMeshIsRebuiltWhenItsVertexDataChanges) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.setLocalPosition({0, 0, -10});
  camNode.addComponent<Camera>().setClearColor(Vec3{0, 0, 0});
  SceneNode& strip = engine_->scene().createNode("Strip");
  auto& mesh = strip.addComponent<MeshRenderer>();
  mesh.color = {1, 0, 0};
  auto square = [](float cx) {
    return std::vector<Vec3>{{cx - 1, -1, 0}, {cx + 1, -1, 0}, {cx + 1, 1, 0}, {cx - 1, 1, 0}};
  };
  ASSERT_TRUE(mesh.setMesh(square(-3), {0, 2, 1, 0, 3, 2}));
  Frame before = draw("triangles_before.png");
  Vec3 left = screenPoint("Cam", {-3, 0, 0}), right = screenPoint("Cam", {3, 0, 0});
  EXPECT_GT(before.count(static_cast<int>(left.x), static_cast<int>(left.y), 2, reddish), 20);
  EXPECT_EQ(before.count(static_cast<int>(right.x), static_cast<int>(right.y), 2, reddish), 0);

  ASSERT_TRUE(mesh.setMesh(square(3), {0, 2, 1, 0, 3, 2}));
  Frame after = draw("triangles_after.png");
  EXPECT_EQ(after.count(static_cast<int>(left.x), static_cast<int>(left.y), 2, reddish), 0);
  EXPECT_GT(after.count(static_cast<int>(right.x), static_cast<int>(right.y), 2, reddish), 20);
}

TEST_F(RenderFrameTest, FogHidesFarThingsInTheSkyColour) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.addComponent<Camera>().setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  SceneNode& far = engine_->scene().createNode("Far");
  far.setLocalPosition({0, 0, 60});
  far.setLocalScale({20, 20, 1});
  far.addComponent<MeshRenderer>().color = {1, 0, 0};
  renderer_->lighting().fogStart = 10;
  renderer_->lighting().fogEnd = 40;
  Frame clear = draw("fog_off.png");
  EXPECT_TRUE(reddish(clear.at(w_ / 2, h_ / 2)));
  engine_->renderSettings().fog = true;
  Frame foggy = draw("fog_on.png");
  Rgb c = foggy.at(w_ / 2, h_ / 2);
  EXPECT_NEAR(c.r, 51, 3);
  EXPECT_NEAR(c.g, 102, 3);
  EXPECT_NEAR(c.b, 204, 3);
}

TEST_F(RenderFrameTest, OnlyWhatTheCameraCanSeeIsDrawn) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.addComponent<Camera>().setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  renderer_->lighting().fogStart = 10;
  renderer_->lighting().fogEnd = 40;
  struct Place {
    Vec3 at;
    Vec3 scale;
    bool seenWithFog, seenWithoutFog;
  };
  const Place places[] = {
      {{0, 0, 20}, {1, 1, 1}, true, true},       // ahead
      {{0, 0, -20}, {1, 1, 1}, false, false},    // behind the eye
      {{200, 0, 20}, {1, 1, 1}, false, false},   // far off to the side
      {{0, 0, 60}, {1, 1, 1}, false, true},      // past the fog's end
      {{0, 0, 60}, {2, 2, 50}, true, true},      // long enough to reach back into the fog
      {{0, 0, -35}, {40, 40, 1}, false, false},  // a wall behind the eye, wider than the view
      {{0, 0, 0.5f}, {40, 40, 1}, true, true},   // the same wall just in front
  };
  for (const Place& p : places) {
    SceneNode& n = engine_->scene().createNode("Box");
    n.setLocalPosition(p.at);
    n.setLocalScale(p.scale);
    n.addComponent<MeshRenderer>();
  }
  int withFog = 0, withoutFog = 0;
  for (const Place& p : places) {
    withFog += p.seenWithFog;
    withoutFog += p.seenWithoutFog;
  }
  draw("culling_no_fog.png");
  EXPECT_EQ(renderer_->instancesDrawn(), withoutFog);
  engine_->renderSettings().fog = true;
  draw("culling_fog.png");
  EXPECT_EQ(renderer_->instancesDrawn(), withFog);
}

TEST_F(RenderFrameTest, ACullGroupOutOfEveryViewIsPassedOverWhole) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.addComponent<Camera>().setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  // Two groups, each with boxes inside its sphere; one ahead of the eye, one behind it. The
  // behind group's sphere is drawn too small on purpose: a box of it in view shows that the
  // group, not the box, was culled.
  struct Group {
    Vec3 at;
    float radius;
    Vec3 box;  // the child box's place in the group
  };
  const Group groups[] = {{{0, 0, 20}, 3, {0, 0, 0}}, {{0, 0, -20}, 3, {0, 0, 40}}};
  for (const Group& g : groups) {
    SceneNode& n = engine_->scene().createNode("Group");
    n.setLocalPosition(g.at);
    n.addComponent<CullGroup>().radius = g.radius;
    SceneNode& box = engine_->scene().createNode("Box", &n);
    box.setLocalPosition(g.box);
    box.addComponent<MeshRenderer>();
  }
  draw("cull_group_first.png");
  // The first frame has no views to test against yet.
  EXPECT_EQ(renderer_->instancesDrawn(), 2);
  draw("cull_group.png");
  EXPECT_EQ(renderer_->instancesDrawn(), 1);
}

TEST_F(RenderFrameTest, ShadowCastersDarkenTheGroundWhereTheLightThrowsThem) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.setLocalPosition({0, 30, -20});
  camNode.setLocalEulerAngles({55, 0, 0});
  camNode.addComponent<Camera>().setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  SceneNode& ground = engine_->scene().createNode("Ground");
  ground.setLocalScale({200, 1, 200});
  ground.addComponent<MeshRenderer>().shape = MeshShape::Plane;
  // Light falls along +x as well as down: a shadow lies beside its caster, towards +x.
  renderer_->lighting().direction = {1, -1, 0};
  renderer_->lighting().shadows = true;
  engine_->renderSettings().fog = true;  // shadows belong to the fogged world camera
  renderer_->lighting().fogStart = 500;
  renderer_->lighting().fogEnd = 600;
  struct Caster {
    float x;
    bool casts;
  };
  for (const Caster& c : {Caster{-8, true}, Caster{8, false}}) {
    SceneNode& box = engine_->scene().createNode("Box");
    box.setLocalPosition({c.x, 4, 0});
    box.setLocalScale({2, 2, 2});
    box.addComponent<MeshRenderer>();
    if (c.casts) box.addComponent<ShadowCaster>();
  }
  Frame f = draw("shadows.png");
  auto level = [&](Vec3 world) {
    const Vec3 p = screenPoint("Cam", world);
    const Rgb c = f.at(static_cast<int>(p.x), static_cast<int>(p.y));
    return c.r + c.g + c.b;
  };
  const int open = level({0, 0, 8});
  // 4 above the ground, so the shadow's middle lies 4 along +x from the box.
  EXPECT_LT(level({-4, 0, 0}), open - 60) << "no shadow beside the caster";
  EXPECT_NEAR(level({12, 0, 0}), open, 12) << "a box that casts nothing darkened the ground";
}

// Closed shapes draw only their faces towards the eye: a yellow box inside a red shape stays
// hidden behind the shape's near face, mirrored (which turns the winding) or not.
TEST_F(RenderFrameTest, ClosedShapesHideWhatIsInsideThemEvenMirrored) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.addComponent<Camera>().setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  SceneNode& outer = engine_->scene().createNode("Outer");
  outer.setLocalPosition({0, 0, 10});
  auto& shell = outer.addComponent<MeshRenderer>();
  shell.color = {1, 0, 0};
  SceneNode& inner = engine_->scene().createNode("Inner");
  inner.setLocalPosition({0, 0, 10});
  inner.addComponent<MeshRenderer>().color = {1, 1, 0};
  struct Case {
    MeshShape shape;
    Vec3 scale;
  };
  for (const Case& c :
       {Case{MeshShape::Box, {4, 4, 4}}, Case{MeshShape::Box, {-4, 4, 4}},
        Case{MeshShape::Box, {-4, -4, 4}}, Case{MeshShape::Cylinder, {4, 4, -4}},
        Case{MeshShape::Sphere, {4, -4, 4}}, Case{MeshShape::Sphere, {-4, -4, -4}}}) {
    SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.shape) << " scale "
                                    << c.scale.x << " " << c.scale.y << " " << c.scale.z);
    shell.shape = c.shape;
    outer.setLocalScale(c.scale);
    Frame f = draw("closed_shapes.png");
    EXPECT_TRUE(reddish(f.at(w_ / 2, h_ / 2))) << "the shape's near face is missing";
  }
}

// Cylinders and spheres far from a perspective camera draw a coarse copy of their own (one more
// draw call), still round; an orthographic camera, where distance does not shrink them, keeps
// the fine shapes for all.
TEST_F(RenderFrameTest, FarRoundShapesDrawACoarseCopyThatStaysRound) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  auto& cam = camNode.addComponent<Camera>();
  cam.setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  // Near: 10 units off, radius 1. Far: 150 off, radius 5, some 20 pixels across here.
  struct Ball {
    Vec3 at;
    float scale;
  };
  for (const Ball& b : {Ball{{-3, 0, 10}, 2}, Ball{{0, 0, 150}, 10}, Ball{{-30, 0, 150}, 10}}) {
    SceneNode& n = engine_->scene().createNode("Ball");
    n.setLocalPosition(b.at);
    n.setLocalScale({b.scale, b.scale, b.scale});
    auto& m = n.addComponent<MeshRenderer>();
    m.shape = MeshShape::Sphere;
    m.color = {1, 0, 0};
  }
  Frame f = draw("coarse_far_balls.png");
  EXPECT_EQ(renderer_->instancesDrawn(), 3);
  EXPECT_EQ(renderer_->drawCalls(), 2) << "the far balls should share one coarse draw";
  const Vec3 centre = screenPoint("Cam", {0, 0, 150});
  const Vec3 rim = screenPoint("Cam", {5, 5, 150});  // the corner of the ball's square
  EXPECT_TRUE(reddish(f.at(static_cast<int>(centre.x), static_cast<int>(centre.y))));
  const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
  const int corner = static_cast<int>(0.85f * (rim.x - centre.x));
  EXPECT_FALSE(reddish(f.at(cx + corner, cy + corner))) << "the far ball is not round";

  cam.setOrthographic(true);
  cam.setOrthographicSize(40);
  draw("coarse_far_balls_orthographic.png");
  EXPECT_EQ(renderer_->instancesDrawn(), 3);
  EXPECT_EQ(renderer_->drawCalls(), 1);
}

TEST_F(RenderFrameTest, AnOpaquePanelOverTheWholeScreenHidesTheSceneBehindIt) {
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.addComponent<Camera>().setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  SceneNode& box = engine_->scene().createNode("Box");
  box.setLocalPosition({0, 0, 10});
  box.addComponent<MeshRenderer>().color = {1, 0, 0};
  SceneNode& hud = engine_->scene().createNode("Hud");
  hud.setLayer(5);
  hud.setLocalPosition({500, 0, 0});
  auto& overlay = hud.addComponent<Camera>();
  overlay.setDepth(1);
  overlay.setCullingMask(1 << 5);
  overlay.setClearDepthOnly(true);
  camNode.getComponent<Camera>()->setCullingMask(~(1 << 5));
  SceneNode& panel = engine_->scene().createNode("Panel", &hud);
  panel.setLayer(5);
  auto& face = panel.addComponent<MeshRenderer>();
  face.color = {0, 1, 0};
  // Sizes of the panel at 5 units before the overlay's eye (its view is about 5.8 × 3.3 there),
  // and whether it covers the screen.
  struct Case {
    Vec3 scale;
    float alpha;
    bool hides;
  };
  for (const Case& c : {Case{{20, 20, 0.1f}, 1.0f, true}, Case{{3, 20, 0.1f}, 1.0f, false},
                        Case{{20, 20, 0.1f}, 0.8f, false}}) {
    SCOPED_TRACE(c.scale.x);
    panel.setLocalPosition({0, 0, 5});
    panel.setLocalScale(c.scale);
    face.alpha = c.alpha;
    Frame f = draw("covering_panel.png");
    EXPECT_EQ(renderer_->instancesDrawn(), c.hides ? 1 : 2);
    // The panel covers the box in the middle either way.
    EXPECT_FALSE(reddish(f.at(w_ / 2, h_ / 2)));
  }
}

// A popup's opaque cover over the whole screen hides the 3D scene, which is then not drawn at
// all; a cover that lets any of it show (smaller, a picture, hidden, on an inactive node) leaves
// it drawn as before.
TEST_F(RenderFrameTest, AScreenCoverOverEverythingLeavesTheSceneUndrawn) {
  renderer_->setScreenCover(
      [this](Engine& e, int w, int h) { return screen_->takeScreenVeil(e, w, h); });
  SceneNode& camNode = engine_->scene().createNode("Cam");
  camNode.addComponent<Camera>().setClearColor(Vec3{0.2f, 0.4f, 0.8f});
  SceneNode& box = engine_->scene().createNode("Box");
  box.setLocalPosition({0, 0, 10});
  box.setLocalScale({6, 4, 1});
  box.addComponent<MeshRenderer>().color = {1, 0, 0};
  SceneNode& popup = engine_->scene().createNode("Popup");
  SceneNode& coverNode = engine_->scene().createNode("Cover", &popup);
  auto& cover = coverNode.addComponent<ScreenImage>();
  cover.setTint({0.05f, 0.05f, 0.08f});
  cover.setAnchor({0.5f, 0.5f});
  cover.setPivot({0.5f, 0.5f});
  cover.setSize({1080, 1920});
  auto picture = std::make_shared<Picture>();
  picture->width = picture->height = 1;
  picture->pixels = {255, 255, 255, 255};
  struct Case {
    const char* what;
    bool fill;
    Vec2 size;
    bool withPicture, visible, popupActive;
    float alpha;
    bool hides;
  };
  for (const Case& c :
       {Case{"filling", true, {10, 10}, false, true, true, 1.0f, true},
        Case{"screen-sized", false, {4000, 4000}, false, true, true, 1.0f, true},
        Case{"smaller", false, {700, 700}, false, true, true, 1.0f, false},
        Case{"a picture", true, {10, 10}, true, true, true, 1.0f, false},
        Case{"see-through", true, {10, 10}, false, true, true, 0.6f, false},
        Case{"hidden", true, {10, 10}, false, false, true, 1.0f, false},
        Case{"under an inactive node", true, {10, 10}, false, true, false, 1.0f, false}}) {
    SCOPED_TRACE(c.what);
    cover.setFill(c.fill);
    cover.setSize(c.size);
    cover.setPicture(c.withPicture ? picture : nullptr);
    cover.setVisible(c.visible);
    cover.setAlpha(c.alpha);
    popup.setActive(c.popupActive);
    Frame f = draw("screen_cover.png");
    EXPECT_EQ(renderer_->drawCalls() == 0, c.hides);
    // The box lies in the middle, under every opaque cover that is shown; a see-through one
    // leaves it dimmed but there.
    const bool boxShows = !c.visible || !c.popupActive;
    if (c.alpha >= 1.0f) {
      EXPECT_EQ(f.count(w_ / 2, h_ / 2, 3, reddish) > 0, boxShows);
    } else {
      EXPECT_GT(f.at(w_ / 2, h_ / 2).r, f.at(w_ / 2, h_ / 2).b + 20) << "the box does not show";
    }
    if (c.hides) {
      for (Rgb corner : {f.at(0, 0), f.at(w_ - 1, h_ - 1), f.at(w_ / 2, h_ / 2)})
        EXPECT_LT(corner.brightness(), 25) << "not the cover's colour";
    }
  }
}

// A see-through cover over the whole screen is folded into the colours of everything drawn
// under it (the street's shaders, the sky, the shadows, the clear colour and the controls
// below the cover) instead of blended over the finished frame: the picture is the same either
// way, two covers with a card between them, and the sun brighter than white, included.
TEST_F(RenderFrameTest, ASeeThroughCoverFoldedIntoTheFrameLooksAsIfBlendedOverIt) {
  engine_->content().setAssetsDir(defaultAssetsDir());  // the prisoner's model and clips
  // A picture of four colours, for a card that reads its texture under a cover.
  auto picture = std::make_shared<Picture>();
  picture->width = picture->height = 2;
  picture->pixels = {255, 40, 40, 255, 40, 255, 40, 255, 40, 40, 255, 255, 250, 250, 250, 255};
  auto addImage = [this, &picture](const char* name, SceneNode* parent, Vec3 tint, float alpha,
                                   bool fill, bool pictured) -> SceneNode& {
    SceneNode& node = engine_->scene().createNode(name, parent);
    auto& image = node.addComponent<ScreenImage>();
    if (pictured) image.setPicture(picture);
    image.setTint(tint);
    image.setAlpha(alpha);
    image.setFill(fill);
    image.setAnchor({0.5f, 0.5f});
    image.setPivot({0.5f, 0.5f});
    image.setSize({500, 400});
    return node;
  };
  for (const char* scene : {"layers_and_hud.json", "prisoner.json"}) {
    SCOPED_TRACE(scene);
    engine_->loadScene(kScenes / scene);
    renderer_->lighting().shadows = true;
    renderer_->lighting().sky = true;
    renderer_->lighting().sunDirection = {0, 0.2f, 1};  // in view
    engine_->renderSettings().fog = true;
    engine_->runFrame(1.0 / 60.0);
    if (SceneNode* figure = engine_->scene().find("Prisoner"))
      figure->getComponent<Animator>()->setSpeed(0.0f);
    // The layers of a popup in drawing order, as (tint, alpha, fill, picture): see-through
    // covers with a picture card between them; an opaque cover under a card and a see-through
    // cover.
    struct Layer {
      Vec3 tint;
      float alpha;
      bool fill;
      bool picture = false;
    };
    const std::vector<std::vector<Layer>> popups = {{{{0.02f, 0.03f, 0.06f}, 0.6f, true},
                                                     {{1.0f, 1.0f, 1.0f}, 1.0f, false, true},
                                                     {{0.5f, 0.2f, 0.1f}, 0.3f, true}},
                                                    {{{0.1f, 0.3f, 0.2f}, 1.0f, true},
                                                     {{0.9f, 0.5f, 0.1f}, 1.0f, false},
                                                     {{0.02f, 0.03f, 0.06f}, 0.6f, true}}};
    for (size_t i = 0; i < popups.size(); ++i) {
      SCOPED_TRACE(i);
      SceneNode& popup = engine_->scene().createNode("Popup");
      for (const Layer& l : popups[i])
        addImage("Layer", &popup, l.tint, l.alpha, l.fill, l.picture);
      renderer_->setScreenCover({});
      const Frame blended = draw("veil_blended.png");
      renderer_->setScreenCover(
          [this](Engine& e, int w, int h) { return screen_->takeScreenVeil(e, w, h); });
      const Frame folded = draw("veil_folded.png");
      ASSERT_GT(blended.distinctColours(), i == 0 ? 10 : 1) << "the frame looks blank";
      EXPECT_EQ(folded.pixelsDifferentFrom(blended, 3), 0);
      engine_->scene().destroy(popup);
    }
  }
}

// The shaders' preparation runs on another thread holding the context, as at the game's start;
// afterwards the context is back and the frames are what they were: nothing it set stays set,
// nothing it drew shows. The scenes take every program: meshes, the skinned figure and its
// shadow, text in the scene and on the screen, and the screen controls.
TEST_F(RenderFrameTest, ShadersPreparedOnAnotherThreadLeaveTheFramesAsTheyWere) {
  engine_->content().setAssetsDir(defaultAssetsDir());  // the prisoner's model and clips
  for (const char* scene : {"layers_and_hud.json", "prisoner.json"}) {
    SCOPED_TRACE(scene);
    engine_->loadScene(kScenes / scene);
    renderer_->lighting().shadows = true;
    renderer_->lighting().sky = true;
    engine_->renderSettings().fog = true;
    // Two frames, so that what the first frame only starts has settled; the figure holds still.
    engine_->runFrame(1.0 / 60.0);
    if (SceneNode* figure = engine_->scene().find("Prisoner"))
      figure->getComponent<Animator>()->setSpeed(0.0f);
    const Frame before = draw("shaders_prepared_before.png");
    ASSERT_GT(before.distinctColours(), 10) << "the frame looks blank";

    window_->releaseContext();
    bool held = false;
    std::thread worker([&] {
      held = window_->takeContext();
      renderer_->prepareShaders();
      screen_->prepareShaders();
      window_->releaseContext();
    });
    worker.join();
    EXPECT_TRUE(held) << "the worker could not take the context";
    ASSERT_TRUE(window_->takeContext()) << "the context did not come back";

    const Frame after = draw("shaders_prepared_after.png");
    EXPECT_EQ(after.pixelsDifferentFrom(before), 0);
  }
}

TEST_F(RenderFrameTest, MissingFontIsReportedOnceAndTextIsSkipped) {
  CaptureLog log;
  std::string error;
  auto noFont = Renderer::create(error, "/nonexistent/NoSuchFont.ttf");
  ASSERT_NE(noFont, nullptr) << error;
  EXPECT_FALSE(noFont->hasFont());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("/nonexistent/NoSuchFont.ttf"), std::string::npos);
  engine_->removeSystem(renderer_.get());
  noFont->setFramebufferSize(w_, h_);
  engine_->addSystem(noFont.get());
  engine_->loadScene(kScenes / "layers_and_hud.json");
  Frame f = draw("no_font.png");
  Vec3 score = screenPoint("HUDCamera", {100, 1.4f, 6});
  EXPECT_EQ(f.count(static_cast<int>(score.x), static_cast<int>(score.y), 40, yellow), 0);
  engine_->removeSystem(noFont.get());
}

}  // namespace
}  // namespace engine
