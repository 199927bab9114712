// Posing maths: channels sampled at their keys and between them (linear, step, rotations on
// the short arc), the bind pose reproducing the mesh through the skin, and a bent joint
// carrying only the vertices weighted to it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/ModelPose.h"
#include "support/Expect.h"

namespace engine {
namespace {

using testing_support::expectNear;

struct SampleCase {
  const char* name;
  ModelInterpolation interpolation;
  float time;
  float expected;  // x of the translation
};

class ChannelSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ChannelSample, MatchesTheKeysAndBlendsBetweenThem) {
  const ModelChannel c{0,
                       ModelChannelPath::Translation,
                       GetParam().interpolation,
                       {0.0f, 0.5f, 1.5f},
                       {0, 1, 2, 10, 1, 2, 30, 1, 2}};
  float v[4];
  sampleChannel(c, GetParam().time, v);
  EXPECT_NEAR(v[0], GetParam().expected, 1e-5f);
  EXPECT_FLOAT_EQ(v[1], 1.0f);
  EXPECT_FLOAT_EQ(v[2], 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChannelSample,
    ::testing::Values(SampleCase{"LinearBeforeTheFirst", ModelInterpolation::Linear, -1.0f, 0},
                      SampleCase{"LinearAtAKey", ModelInterpolation::Linear, 0.5f, 10},
                      SampleCase{"LinearQuarterWay", ModelInterpolation::Linear, 0.125f, 2.5f},
                      SampleCase{"LinearSecondSpan", ModelInterpolation::Linear, 1.0f, 20},
                      SampleCase{"LinearAfterTheLast", ModelInterpolation::Linear, 9.0f, 30},
                      SampleCase{"StepHoldsTheKeyBefore", ModelInterpolation::Step, 0.49f, 0},
                      SampleCase{"StepAtAKey", ModelInterpolation::Step, 0.5f, 10},
                      SampleCase{"StepLate", ModelInterpolation::Step, 1.49f, 10},
                      SampleCase{"StepAtTheEnd", ModelInterpolation::Step, 1.5f, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelSample, RotationsBlendAlongTheShortArc) {
  const Quat a = Quat::euler({0, 10, 0});
  const Quat b = Quat::euler({0, 50, 0});
  // The second key stored as -b: the same turn, which must not send the blend the long way.
  const ModelChannel c{0,
                       ModelChannelPath::Rotation,
                       ModelInterpolation::Linear,
                       {0, 1},
                       {a.x, a.y, a.z, a.w, -b.x, -b.y, -b.z, -b.w}};
  float v[4];
  sampleChannel(c, 0.5f, v);
  EXPECT_LT(Quat::angle({v[0], v[1], v[2], v[3]}, Quat::euler({0, 30, 0})), 0.05f);
}

// A bar from y = 0 to y = 4 over two joints; the upper half follows the upper joint.
ModelData bar() {
  ModelData m;
  ModelPrimitive p;
  p.skinned = true;
  for (int i = 0; i <= 4; ++i) {
    ModelVertex v;
    v.position = {0.5f, static_cast<float>(i), 0};
    v.normal = {1, 0, 0};
    v.joints = {static_cast<uint16_t>(i > 2 ? 1 : 0), 0, 0, 0};
    v.weights = i == 2 ? std::array<float, 4>{0.5f, 0.5f, 0, 0} : std::array<float, 4>{1, 0, 0, 0};
    if (i == 2) v.joints = {0, 1, 0, 0};
    p.vertices.push_back(v);
  }
  m.meshes.push_back({"bar", {p}});
  m.nodes = {{"Root", -1, {1, 3}, {3, 0, -2}, Quat::euler({0, 40, 0}), {1, 1, 1}, -1, -1},
             {"Lower", 0, {2}, {0, 0, 0}, Quat::euler({10, 0, 5}), {1, 1, 1}, -1, -1},
             {"Upper", 1, {}, {0, 2, 0}, {}, {1, 1, 1}, -1, -1},
             {"Mesh", 0, {}, {}, {}, {1, 1, 1}, 0, 0}};
  m.roots = {0};
  const std::vector<Mat4> rest = m.restMatrices();
  // The bar's vertices lie in model space; each joint's inverse bind undoes its rest place.
  m.skins.push_back({"bar", {1, 2}, {rest[1].inverse(), rest[2].inverse()}});
  return m;
}

TEST(Skinning, TheBindPoseReproducesTheMesh) {
  const ModelData m = bar();
  const std::vector<Mat4> rest = modelMatrices(m, poseNodes(m, nullptr, 0));
  Mat4 joints[kMaxModelJoints];
  skinMatrices(m.skins[0], rest, joints);
  for (const ModelVertex& v : m.meshes[0].primitives[0].vertices)
    expectNear(skinPosition(v, joints), v.position, 1e-4f);
}

TEST(Skinning, ABentJointCarriesOnlyItsVertices) {
  ModelData m = bar();
  const Quat bend = Quat::euler({0, 0, 90});
  m.animations.push_back({"bend",
                          1,
                          {{2,
                            ModelChannelPath::Rotation,
                            ModelInterpolation::Linear,
                            {0},
                            {bend.x, bend.y, bend.z, bend.w}}}});
  const std::vector<ModelNode> posed = poseNodes(m, &m.animations[0], 0.5f);
  const std::vector<Mat4> world = modelMatrices(m, posed);
  Mat4 joints[kMaxModelJoints];
  skinMatrices(m.skins[0], world, joints);
  const std::vector<ModelVertex>& v = m.meshes[0].primitives[0].vertices;
  expectNear(skinPosition(v[0], joints), v[0].position, 1e-4f);
  expectNear(skinPosition(v[1], joints), v[1].position, 1e-4f);
  // The top vertex turns a quarter about the upper joint's pivot: it stays 2 units from it
  // and moves off the bar's line.
  const Vec3 pivot = world[2].translation();
  const Vec3 top = skinPosition(v[4], joints);
  EXPECT_NEAR(Vec3::distance(top, pivot), Vec3::distance(v[4].position, pivot), 1e-3f);
  EXPECT_GT(Vec3::distance(top, v[4].position), 1.0f);
}

}  // namespace
}  // namespace engine
