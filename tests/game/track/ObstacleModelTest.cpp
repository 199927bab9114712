// What each shipped obstacle looks like is what it stops: the model a template shows fills its
// collider's box to within a unit and a half on every side, across the lanes (pillars and
// cables beside and above the road aside), so a gap the runner sees is a gap he can take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/registerComponents.h"
#include "engine/model/ModelData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Template.h"

namespace {

using engine::Vec3;

struct Box {
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  void add(Vec3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
};

class ObstacleModel : public ::testing::TestWithParam<const char*> {};

TEST_P(ObstacleModel, FillsItsColliderWithinAUnitAndAHalf) {
  app::registerGameComponents();
  engine::ContentLibrary library(engine::defaultAssetsDir() / "templates");
  const engine::Template& t = library.getTemplate(std::string("obstacles/") + GetParam());
  const engine::SceneNode* colliderNode = t.root().child("Collider");
  const engine::SceneNode* modelNode = t.root().child("Model");
  ASSERT_TRUE(colliderNode && modelNode);
  const auto* collider = colliderNode->getComponent<engine::BoxCollider>();
  const auto* shown = modelNode->getComponent<engine::MeshRenderer>();
  ASSERT_TRUE(collider && shown && shown->model.model);
  ASSERT_EQ(colliderNode->localScale(), (Vec3{1, 1, 1}));

  const Vec3 half = collider->size * 0.5f;
  const Vec3 cLo = collider->center - half + colliderNode->localPosition();
  const Vec3 cHi = collider->center + half + colliderNode->localPosition();
  const engine::ModelData& model = *shown->model.model;
  const std::vector<engine::Mat4> rest = model.restMatrices();
  const engine::Mat4 place = engine::Mat4::trs(modelNode->localPosition(),
                                               modelNode->localRotation(), modelNode->localScale());
  Box seen;
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    if (model.nodes[n].mesh < 0) continue;
    for (const auto& p : model.meshes[model.nodes[n].mesh].primitives)
      for (const auto& v : p.vertices) {
        const Vec3 w = (place * rest[n]).transformPoint(v.position);
        // Across the lanes and no higher than a runner could reach.
        if (w.z < cLo.z - 0.5f || w.z > cHi.z + 0.5f || w.y > cHi.y + 3.0f) continue;
        seen.add(w);
      }
  }
  const float tolerance = 1.5f;
  EXPECT_NEAR(seen.lo.x, cLo.x, tolerance);
  EXPECT_NEAR(seen.hi.x, cHi.x, tolerance);
  EXPECT_NEAR(seen.lo.y, cLo.y, tolerance);
  EXPECT_NEAR(seen.hi.y, cHi.y, tolerance);
  EXPECT_NEAR(seen.lo.z, cLo.z, tolerance);
  EXPECT_NEAR(seen.hi.z, cHi.z, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ObstacleModel,
                         ::testing::Values("Barricade", "CrateStack", "LowFence", "LowWall",
                                           "OverheadBeam", "OverheadSign"));

}  // namespace
