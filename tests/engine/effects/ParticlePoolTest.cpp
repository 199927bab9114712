// The particle pool: bursts take free particles, then the oldest; particles move, fall, grow
// and fade, and are hidden when their life ends; nothing is made after start.
#include <gtest/gtest.h>

#include "engine/EngineComponents.h"
#include "engine/effects/ParticlePool.h"
#include "engine/loop/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

struct ParticlePoolTest : ::testing::Test {
  Engine e{std::make_unique<ContentLibrary>("/nonexistent")};
  ParticlePool* pool = nullptr;
  SceneNode* holder = nullptr;

  void make(int capacity) {
    registerEngineComponents();
    holder = &e.scene().createNode("Effects");
    pool = &holder->addComponent<ParticlePool>();
    pool->capacity = capacity;
    e.runFrame(1.0 / 60.0);  // start makes the particles
  }
  std::vector<const SceneNode*> visible() const {
    std::vector<const SceneNode*> out;
    for (size_t i = 0; i < holder->childCount(); ++i) {
      const SceneNode* n = holder->childAt(i);
      if (n->getComponent<MeshRenderer>()->visible) out.push_back(n);
    }
    return out;
  }
};

TEST_F(ParticlePoolTest, ABurstRisesFadesAndIsHiddenAtTheEndOfItsLife) {
  make(16);
  ASSERT_EQ(holder->childCount(), 16u);
  EXPECT_TRUE(visible().empty());
  ParticlePool::Burst b;
  b.at = {10, 2, 0};
  b.count = 5;
  b.upward = 1.0f;  // straight up
  b.speed = 4.0f;
  b.size = 1.0f;
  b.grow = 2.0f;
  b.life = 1.0f;
  pool->emit(b);
  ASSERT_EQ(pool->live(), 5);
  pool->advance(0.5f);
  for (const SceneNode* n : visible()) {
    const Vec3 p = n->position();
    EXPECT_NEAR(p.x, 10, 1e-3);
    EXPECT_GE(p.y, 2 + 0.5f * 2.0f - 1e-3) << "at least half the speed, upwards";
    EXPECT_LE(p.y, 2 + 0.5f * 4.0f + 1e-3);
    EXPECT_NEAR(n->localScale().x, 2.0f, 1e-4);
    EXPECT_NEAR(n->getComponent<MeshRenderer>()->alpha, 0.5f, 1e-3);
  }
  EXPECT_EQ(visible().size(), 5u);
  pool->advance(0.6f);
  EXPECT_EQ(pool->live(), 0);
  EXPECT_TRUE(visible().empty());
}

// Flat particles are kept turned towards a camera: every particle, live or yet to come, takes
// the turn it is given as its world turn, whatever the pool's own node does, and stays where it
// was.
TEST_F(ParticlePoolTest, EveryParticleTakesTheFacingItIsGivenAndStaysPut) {
  make(6);
  holder->setEulerAngles({0, 30, 0});
  ParticlePool::Burst b;
  b.at = {3, 4, 5};
  b.count = 3;
  b.life = 2.0f;
  pool->emit(b);
  pool->advance(0.1f);
  std::vector<Vec3> before;
  for (const SceneNode* n : visible()) before.push_back(n->position());
  const Quat facing = Quat::euler({-60, 45, 0});
  pool->setFacing(facing);
  ASSERT_EQ(visible().size(), 3u);
  for (size_t i = 0; i < visible().size(); ++i) {
    EXPECT_LT(Quat::angle(visible()[i]->rotation(), facing), 0.01f);
    EXPECT_NEAR((visible()[i]->position() - before[i]).magnitude(), 0.0f, 1e-4);
  }
  pool->emit(b);
  pool->advance(0.1f);
  EXPECT_EQ(visible().size(), 6u);
  for (const SceneNode* n : visible()) EXPECT_LT(Quat::angle(n->rotation(), facing), 0.01f);
}

TEST_F(ParticlePoolTest, GravityPullsParticlesDown) {
  make(4);
  ParticlePool::Burst b;
  b.at = {0, 5, 0};
  b.count = 1;
  b.speed = 0.0f;
  b.gravity = 10.0f;
  b.life = 2.0f;
  pool->emit(b);
  for (int i = 0; i < 10; ++i) pool->advance(0.05f);
  // Stepped integration: v grows first, then moves; 0.05 · 10 · (1 + ... + 10) · 0.05.
  ASSERT_EQ(visible().size(), 1u);
  EXPECT_NEAR(visible()[0]->position().y, 5.0f - 1.375f, 1e-3);
}

TEST_F(ParticlePoolTest, AFullPoolGivesTheOldestParticlesToTheNewBurst) {
  make(4);
  ParticlePool::Burst old;
  old.at = {0, 0, 0};
  old.count = 3;
  old.speed = 0.0f;
  old.life = 1.0f;
  pool->emit(old);
  pool->advance(0.5f);
  ParticlePool::Burst fresh = old;
  fresh.at = {50, 0, 0};
  fresh.count = 3;  // one free particle, then two of the old ones
  pool->emit(fresh);
  EXPECT_EQ(pool->live(), 4);
  int atFresh = 0, atOld = 0;
  for (const SceneNode* n : visible()) (n->position().x > 25 ? atFresh : atOld)++;
  EXPECT_EQ(atFresh, 3);
  EXPECT_EQ(atOld, 1);
  // The old one still ends at its own time, the fresh ones later.
  pool->advance(0.6f);
  EXPECT_EQ(pool->live(), 3);
}

TEST_F(ParticlePoolTest, NothingIsSentOutWhileNothingIsDrawn) {
  make(8);
  ParticlePool::Burst b;
  b.count = 3;
  e.renderSettings().posesShown = false;
  pool->emit(b);
  EXPECT_EQ(pool->live(), 0);
  EXPECT_TRUE(visible().empty());
  e.renderSettings().posesShown = true;
  pool->emit(b);
  EXPECT_EQ(pool->live(), 3);
}

}  // namespace
}  // namespace engine
