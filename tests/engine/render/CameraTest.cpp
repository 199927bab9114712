// Camera maths against what the game and the renderer rely on: a world point's pixel and the
// ray back through that pixel agree, the lens covers the field of view it is given, clip depth
// follows GL, and the layer mask picks layers.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/math/Quat.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

// Checks a Camera's projection by building it on a real scene node and comparing its answers with
// positions worked out from that node's own axes. CameraTest supplies an Engine and a helper that
// places the camera, and the parameterised suites derived from it run the same checks over tables
// of screen shapes, projections, poses or layer masks. Expected values come from the node's
// position, forward, up and right, or from plain trigonometry, so an error shared by the two
// screen conversions still shows up. The remaining tests cover the engine's screen size,
// degenerate sizes, defaults and refused lens values.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Clip-space position through the renderer's matrices, as a shader would compute it.
Vec4 project(const Mat4& m, Vec3 p) {
  return m.transformHomogeneous(p);
}

// Removes from d its part along the ray and measures what is left. This holds only for a direction
// of length 1, because the dot product is used unscaled. The line runs both ways from the origin,
// so a point behind the ray can also give 0.
float distanceToLine(const Ray& ray, Vec3 p) {
  Vec3 d = p - ray.origin;
  return (d - ray.direction * Vec3::dot(d, ray.direction)).magnitude();
}

class CameraTest : public ::testing::Test {
 protected:
  // The pose goes onto the node and not the camera, and the returned reference points into
  // engine_'s scene, so it must not outlive the fixture.
  Camera& makeCamera(Vec3 position, Vec3 euler, bool orthographic = false) {
    SceneNode& n = engine_.scene().createNode("Main Camera");
    n.setPosition(position);
    n.setEulerAngles(euler);
    Camera& c = n.addComponent<Camera>();
    c.setOrthographic(orthographic);
    return c;
  }
  // GoogleTest builds a new fixture for each test, so a screen size or lens set in one test cannot
  // reach another.
  Engine engine_;
};

struct RoundTripCase {
  const char* name;
  int width, height;
  bool orthographic;
  Vec3 cameraPosition;
  Vec3 cameraEuler;  // degrees
  Vec3 point;
  bool parented;  // the camera hangs under a moved, turned parent
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTripCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CameraRoundTrip, RayThroughThePointsPixelPassesThroughThePoint) {
  const RoundTripCase& k = GetParam();
  Camera* cam;
  // The parented cases catch a camera that takes its node's own pose for its world pose. The rig
  // is both moved and turned, so leaving out either part shifts the pixel.
  if (k.parented) {
    SceneNode& parent = engine_.scene().createNode("Rig");
    parent.setPosition({7, -3, 11});
    parent.setEulerAngles({0, 135, 0});
    SceneNode& n = engine_.scene().createNode("Main Camera", &parent);
    n.setPosition(k.cameraPosition);
    n.setEulerAngles(k.cameraEuler);
    cam = &n.addComponent<Camera>();
    cam->setOrthographic(k.orthographic);
  } else {
    cam = &makeCamera(k.cameraPosition, k.cameraEuler, k.orthographic);
  }
  // Expected values are read from the node and not from the case, since under the rig the two need
  // not agree.
  const SceneNode& node = cam->node();

  // Only x and y go back into the ray. The depth in z is checked separately below, so the ray has
  // to recover the point from its pixel alone.
  Vec3 s = cam->worldToScreenPoint(k.point, k.width, k.height);
  Ray ray = cam->screenPointToRay({s.x, s.y}, k.width, k.height);

  float range = Vec3::distance(k.point, node.position());
  EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
  // The tolerance grows with distance, since a tiny error in direction moves the line further off
  // the longer it runs. In PerspectiveFarAway the range is about 827, which allows about 0.017,
  // while a point close by gets little more than 0.0001.
  EXPECT_LT(distanceToLine(ray, k.point), 2e-5f * range + 1e-4f);
  // distanceToLine accepts points behind the origin, so this makes sure the ray actually heads
  // towards the point.
  EXPECT_GT(Vec3::dot(k.point - ray.origin, ray.direction), 0.0f);
  // The ray starts on the near plane.
  EXPECT_NEAR(Vec3::dot(ray.origin - node.position(), node.forward()), cam->nearClip(), 1e-4f);
  // z is the depth along the view direction.
  EXPECT_NEAR(s.z, Vec3::dot(k.point - node.position(), node.forward()), 1e-3f);

  // The renderer's matrices put the point on the same pixel.
  float aspect = static_cast<float>(k.width) / static_cast<float>(k.height);
  // The view matrix applies first and the projection second, so the product must keep this order.
  Vec4 c = project(cam->projectionMatrix(aspect) * cam->viewMatrix(), k.point);
  // Dividing by w gives -1 to 1 across the screen, which is then moved to 0 to width: on a width
  // of 1080, a value of 0.5 becomes (0.25 + 0.5) * 1080 = 810. y is treated the same way without a
  // flip, so pixel rows count upwards from the bottom.
  EXPECT_NEAR((c.x / c.w * 0.5f + 0.5f) * k.width, s.x, 1e-2f);
  EXPECT_NEAR((c.y / c.w * 0.5f + 0.5f) * k.height, s.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraRoundTrip,
    ::testing::Values(
        RoundTripCase{
            "PortraitPerspective", 1080, 1920, false, {0, 5, -10}, {20, 30, 0}, {3, 2, 15}, false},
        RoundTripCase{
            "LandscapePerspective", 1920, 1080, false, {0, 5, -10}, {20, 30, 0}, {3, 2, 15}, false},
        RoundTripCase{
            "PortraitOrthographic", 1080, 1920, true, {4, 1, 2}, {40, -70, 10}, {-6, -2, 3}, false},
        RoundTripCase{"LandscapeOrthographic",
                      1920,
                      1080,
                      true,
                      {4, 1, 2},
                      {40, -70, 10},
                      {-6, -2, 3},
                      false},
        RoundTripCase{"PerspectiveRolledNearCorner",
                      1080,
                      1920,
                      false,
                      {1, 2, 3},
                      {-15, 200, 35},
                      {-20, -5, -40},
                      false},
        RoundTripCase{"PerspectiveFarAway",
                      1920,
                      1080,
                      false,
                      {0, 40, 0},
                      {30, 90, 0},
                      {800, -150, 90},
                      false},
        RoundTripCase{"PerspectiveUnderTurnedParent",
                      1080,
                      1920,
                      false,
                      {0, 2, -5},
                      {10, -20, 5},
                      {-3, 1, -4},
                      true},
        RoundTripCase{"OrthographicUnderTurnedParent",
                      1920,
                      1080,
                      true,
                      {0, 2, -5},
                      {10, -20, 5},
                      {-3, 1, -4},
                      true}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
      // The name becomes part of the test's name, so each must be unique in the suite and hold
      // only letters, digits and underscores.
      return std::string(info.param.name);
    });

struct ScreenCase {
  const char* name;
  int width, height;
  bool orthographic;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.name;
}

class CameraScreens : public CameraTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CameraScreens, CentreRayIsTheForwardAxisFromTheNearPlane) {
  const ScreenCase& k = GetParam();
  Camera& cam = makeCamera({2, 3, 4}, {25, 110, 15}, k.orthographic);
  Vec3 f = cam.node().forward();
  // The centre is taken as half the size, (540, 960) on a 1080 by 1920 screen, with no half-pixel
  // shift.
  Ray ray = cam.screenPointToRay({k.width * 0.5f, k.height * 0.5f}, k.width, k.height);
  EXPECT_NEAR(ray.direction.x, f.x, 1e-6f);
  EXPECT_NEAR(ray.direction.y, f.y, 1e-6f);
  EXPECT_NEAR(ray.direction.z, f.z, 1e-6f);
  Vec3 o = cam.node().position() + f * cam.nearClip();
  EXPECT_NEAR(Vec3::distance(ray.origin, o), 0.0f, 1e-5f);
}

TEST_P(CameraScreens, PointStraightAheadLandsAtTheCentre) {
  const ScreenCase& k = GetParam();
  Camera& cam = makeCamera({2, 3, 4}, {25, 110, 15}, k.orthographic);
  Vec3 s = cam.worldToScreenPoint(cam.node().position() + cam.node().forward() * 12.0f, k.width,
                                  k.height);
  EXPECT_NEAR(s.x, k.width * 0.5f, 1e-3f);
  EXPECT_NEAR(s.y, k.height * 0.5f, 1e-3f);
  EXPECT_NEAR(s.z, 12.0f, 1e-4f);
}

TEST_P(CameraScreens, PointBehindTheCameraHasNegativeDepth) {
  const ScreenCase& k = GetParam();
  Camera& cam = makeCamera({2, 3, 4}, {25, 110, 15}, k.orthographic);
  // One unit along up is at right angles to forward, so it takes the point off the axis and leaves
  // the depth at -5. The sign is what lets a caller tell such a point from one in front.
  Vec3 behind = cam.node().position() - cam.node().forward() * 5.0f + cam.node().up();
  EXPECT_NEAR(cam.worldToScreenPoint(behind, k.width, k.height).z, -5.0f, 1e-4f);
}

// The view reaches the top and right screen edges exactly where the vertical field of view (or
// the orthographic half height) and the aspect put them; up is +y on screen, right is +x.
TEST_P(CameraScreens, ViewEdgesFollowFieldOfViewAndAspect) {
  const ScreenCase& k = GetParam();
  Camera& cam = makeCamera({-1, 2, 6}, {10, 45, 0}, k.orthographic);
  // Both lens sizes are set whatever the projection, and halfH below picks the one that should
  // count. A camera reading the wrong one misses the edges.
  cam.setFieldOfView(50.0f);
  cam.setOrthographicSize(7.0f);
  const SceneNode& n = cam.node();
  float aspect = static_cast<float>(k.width) / static_cast<float>(k.height);
  float d = 20.0f;
  // The field of view is the full vertical angle, so half of 50 degrees is used: 20 * tan(25°) is
  // about 9.33. The half width is that times the aspect, about 5.25 in portrait and 16.6 in
  // landscape. An orthographic view ignores d and keeps 7.
  float halfH = k.orthographic ? 7.0f : d * std::tan(25.0f * kDegToRad);
  Vec3 ahead = n.position() + n.forward() * d;

  Vec3 top = cam.worldToScreenPoint(ahead + n.up() * halfH, k.width, k.height);
  EXPECT_NEAR(top.x, k.width * 0.5f, 1e-2f);
  EXPECT_NEAR(top.y, static_cast<float>(k.height), 1e-2f);
  Vec3 right = cam.worldToScreenPoint(ahead + n.right() * (halfH * aspect), k.width, k.height);
  EXPECT_NEAR(right.x, static_cast<float>(k.width), 1e-2f);
  EXPECT_NEAR(right.y, k.height * 0.5f, 1e-2f);
  // Leaving the centre in both directions at once pins pixel (0, 0) to the lower left corner.
  Vec3 lowerLeft = cam.worldToScreenPoint(ahead - n.up() * halfH - n.right() * (halfH * aspect),
                                          k.width, k.height);
  EXPECT_NEAR(lowerLeft.x, 0.0f, 1e-2f);
  EXPECT_NEAR(lowerLeft.y, 0.0f, 1e-2f);
}

// GL depth: the near plane maps to clip z -1 and the far plane to +1.
TEST_P(CameraScreens, NearAndFarPlanesMapToGlClipDepth) {
  const ScreenCase& k = GetParam();
  Camera& cam = makeCamera({5, 0, -2}, {0, -30, 0}, k.orthographic);
  cam.setClipPlanes(0.5f, 200.0f);
  float aspect = static_cast<float>(k.width) / static_cast<float>(k.height);
  Mat4 pv = cam.projectionMatrix(aspect) * cam.viewMatrix();
  const SceneNode& n = cam.node();
  // The sideways and downward offsets stay within the near and far planes, so they show that clip
  // depth depends on the distance along forward and not on the distance from the eye.
  Vec4 nearP = project(pv, n.position() + n.forward() * 0.5f + n.right());
  Vec4 farP = project(pv, n.position() + n.forward() * 200.0f - n.up() * 3.0f);
  EXPECT_NEAR(nearP.z / nearP.w, -1.0f, 1e-4f);
  EXPECT_NEAR(farP.z / farP.w, 1.0f, 1e-4f);
  // The ratios above would also come out right if z and w both had the wrong sign, so w is checked
  // on its own.
  EXPECT_GT(nearP.w, 0.0f);
  EXPECT_GT(farP.w, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraScreens,
                         ::testing::Values(ScreenCase{"PortraitPerspective", 1080, 1920, false},
                                           ScreenCase{"LandscapePerspective", 1920, 1080, false},
                                           ScreenCase{"PortraitOrthographic", 1080, 1920, true},
                                           ScreenCase{"LandscapeOrthographic", 1920, 1080, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(CameraTest, ConvenienceOverloadsUseTheEnginesScreen) {
  Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
  // The overloads without a size must pick up this screen event, so it has to be applied before
  // they are called.
  engine_.input().apply({InputEvent::Type::Screen, 1920, 1080});
  Vec3 p{3, 1, 10};
  Vec3 a = cam.worldToScreenPoint(p);
  Vec3 b = cam.worldToScreenPoint(p, 1920, 1080);
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  Ray r = cam.screenPointToRay({100, 200});
  Ray q = cam.screenPointToRay({100, 200}, 1920, 1080);
  EXPECT_FLOAT_EQ(r.direction.x, q.direction.x);
  EXPECT_FLOAT_EQ(r.direction.y, q.direction.y);
}

TEST_F(CameraTest, ZeroScreenSizeGivesFiniteResults) {
  Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
  Vec3 s = cam.worldToScreenPoint({1, 1, 5}, 0, 0);
  // Covers a negative height as well as zero, since either would spoil an aspect worked out by
  // plain division.
  Ray r = cam.screenPointToRay({0, 0}, 0, -5);
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
  EXPECT_TRUE(std::isfinite(r.direction.x) && std::isfinite(r.origin.y));
  // A point in the camera's own plane (clip w 0) stays finite too.
  Vec3 side = cam.worldToScreenPoint({3, 0, 0}, 100, 100);
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
  EXPECT_FLOAT_EQ(side.z, 0.0f);
}

// Bit n of mask stands for layer n, so the layers run from 0 to 31.
struct MaskCase {
  int mask;
  int layer;
  bool sees;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << "mask " << c.mask << " layer " << c.layer;
}

class CameraMask : public CameraTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(CameraMask, SeesExactlyTheLayersInItsMask) {
  Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
  cam.setCullingMask(GetParam().mask);
  EXPECT_EQ(cam.seesLayer(GetParam().layer), GetParam().sees)
      << "mask " << GetParam().mask << " layer " << GetParam().layer;
}

// -1 has every bit set, and 1 << 5 only that of layer 5. 0x80000000 is bit 31, the sign bit, which
// catches code that treats negative masks specially. Layers -1 and 32 have no bit and must be
// unseen even with a full mask, where shifting by them would be undefined.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraMask,
    ::testing::Values(MaskCase{-1, 0, true}, MaskCase{-1, 31, true}, MaskCase{-1, 5, true},
                      MaskCase{1 << 5, 5, true}, MaskCase{1 << 5, 4, false},
                      MaskCase{1 << 5, 6, false}, MaskCase{~(1 << 5), 5, false},  // main camera
                      MaskCase{~(1 << 5), 0, true}, MaskCase{~(1 << 5), 31, true},
                      MaskCase{static_cast<int>(0x80000000u), 31, true},
                      MaskCase{static_cast<int>(0x80000000u), 30, false}, MaskCase{0, 0, false},
                      MaskCase{-1, -1, false}, MaskCase{-1, 32, false}),
    [](const ::testing::TestParamInfo<MaskCase>& info) {
      // A minus sign is not allowed in a test name, so the mask is shown unsigned and a negative
      // layer is spelt out: mask -1 with layer -1 gives Mask4294967295LayerMinus1.
      auto mask = static_cast<unsigned>(info.param.mask);
      std::string layer = info.param.layer < 0 ? "Minus" + std::to_string(-info.param.layer)
                                               : std::to_string(info.param.layer);
      return "Mask" + std::to_string(mask) + "Layer" + layer;
    });

// The refusal test below expects these same lens values to survive, so a changed default must be
// changed in both.
TEST_F(CameraTest, DefaultsDrawEverythingWithASixtyDegreeLens) {
  Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(cam.orthographic());
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 60.0f);
  EXPECT_FLOAT_EQ(cam.orthographicSize(), 5.0f);
  EXPECT_FLOAT_EQ(cam.nearClip(), 0.3f);
  EXPECT_FLOAT_EQ(cam.farClip(), 1000.0f);
  EXPECT_EQ(cam.cullingMask(), -1);
  EXPECT_FALSE(cam.clearColor().has_value());
  EXPECT_FALSE(cam.clearDepthOnly());
}

TEST_F(CameraTest, AHudCameraKeepsItsWholeAreaOnEveryScreenShape) {
  Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0}, true);
  cam.setOrthographicSize(76);
  cam.setOrthographicHalfWidth(43);
  struct Screen {
    float aspect;      // width / height
    float halfHeight;  // what the camera shows
  };
  // The half height is the larger of 76 and 43 / aspect. At 9:16 the width asks for 76.4 and just
  // wins, and at 9:19.5 it asks for 93.2. At 16:9 it needs only 24.2, so 76 stands.
  for (const Screen& s : {Screen{9.0f / 16.0f, 43.0f * 16.0f / 9.0f},  // the layout's own shape
                          Screen{9.0f / 19.5f, 43.0f * 19.5f / 9.0f},  // a taller phone: the width
                          Screen{16.0f / 9.0f, 76.0f},                 // landscape: the height
                          Screen{1.0f, 76.0f}}) {
    SCOPED_TRACE(s.aspect);
    EXPECT_NEAR(cam.orthographicHalfHeight(s.aspect), s.halfHeight, 1e-3);
    EXPECT_GE(cam.orthographicHalfHeight(s.aspect) * s.aspect, 43.0f - 1e-3) << "width cut";
  }
}

TEST_F(CameraTest, BadLensValuesAreRefusedWithALogLine) {
  Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
  // Created after the camera, so that the count at the end covers the setter calls alone.
  CaptureLog log;
  cam.setFieldOfView(0.0f);
  cam.setFieldOfView(180.0f);
  // NaN compares false with everything, so a check written as "too small or too large" would let
  // it through.
  cam.setFieldOfView(std::nanf(""));
  cam.setOrthographicSize(-1.0f);
  // Near and far are refused as a pair: 5 would be a valid far plane by itself, yet neither value
  // is taken.
  cam.setClipPlanes(10.0f, 5.0f);
  cam.setClipPlanes(0.0f, 5.0f);
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 60.0f);
  EXPECT_FLOAT_EQ(cam.orthographicSize(), 5.0f);
  EXPECT_FLOAT_EQ(cam.nearClip(), 0.3f);
  EXPECT_FLOAT_EQ(cam.farClip(), 1000.0f);
  // One line for each of the six refused calls.
  EXPECT_EQ(log.lines().size(), 6u);
  EXPECT_TRUE(log.contains("setClipPlanes"));
}

}  // namespace
}  // namespace engine
