// Each scene keeps its own change counters: two engines side by side, one busy moving,
// switching and adding nodes and components, leave the other's clock and epochs, and the
// answers it caches on them, exactly as they were.
#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "support/EngineFixture.h"

namespace {

using engine::SceneCounters;
using testing_support::Probe;

struct World {
  engine::Engine engine;
  engine::SceneNode* runner = nullptr;
  engine::SceneNode* legs = nullptr;
  Probe* probe = nullptr;

  World() {
    runner = &engine.scene().createNode("Runner");
    legs = &engine.scene().createNode("Legs", runner);
    legs->setLocalPosition({0, 1, 0});
    probe = &legs->addComponent<Probe>();
    engine.runFrame(1.0 / 60.0);
  }
};

bool same(const SceneCounters& x, const SceneCounters& y) {
  return x.transformClock == y.transformClock && x.activityEpoch == y.activityEpoch &&
         x.wakeEpoch == y.wakeEpoch && x.enabledEpoch == y.enabledEpoch &&
         x.startableEpoch == y.startableEpoch;
}

TEST(SceneCounters, OneSceneAtWorkLeavesTheOthersCountersAndCachesAlone) {
  World quiet, busy;
  // Settle the quiet scene's caches: world position, activity, the runnable lists.
  EXPECT_EQ(quiet.legs->position().y, 1.0f);
  EXPECT_TRUE(quiet.legs->activeInHierarchy());
  const SceneCounters before = quiet.engine.scene().counters();
  const uint64_t stamp = quiet.legs->worldStamp();
  const int quietFrames = quiet.probe->frames;
  const SceneCounters busyBefore = busy.engine.scene().counters();

  Probe* waiting = nullptr;  // added switched off, so it has not started
  for (int i = 0; i < 5; ++i) {
    if (waiting) waiting->setEnabled(true);
    busy.runner->setLocalPosition({static_cast<float>(i), 0, 0});
    busy.legs->setActive(i % 2 == 0);
    busy.probe->setEnabled(i % 2 == 1);
    engine::SceneNode& extra = busy.engine.scene().createNode("Extra", busy.runner);
    waiting = &extra.addComponent<Probe>();
    waiting->setEnabled(false);
    extra.setParent(nullptr);
    busy.engine.runFrame(1.0 / 60.0);
  }

  const SceneCounters& after = busy.engine.scene().counters();
  EXPECT_GT(after.transformClock, busyBefore.transformClock);
  EXPECT_GT(after.activityEpoch, busyBefore.activityEpoch);
  EXPECT_GT(after.wakeEpoch, busyBefore.wakeEpoch);
  EXPECT_GT(after.enabledEpoch, busyBefore.enabledEpoch);
  EXPECT_GT(after.startableEpoch, busyBefore.startableEpoch);
  EXPECT_TRUE(same(quiet.engine.scene().counters(), before));
  EXPECT_EQ(quiet.legs->worldStamp(), stamp);

  // The quiet scene's own changes still show through its caches.
  quiet.engine.runFrame(1.0 / 60.0);
  EXPECT_EQ(quiet.probe->frames, quietFrames + 1);
  quiet.runner->setLocalPosition({0, 2, 0});
  EXPECT_EQ(quiet.legs->position().y, 3.0f);
  EXPECT_GT(quiet.legs->worldStamp(), stamp);
  quiet.runner->setActive(false);
  EXPECT_FALSE(quiet.legs->activeInHierarchy());
  quiet.engine.runFrame(1.0 / 60.0);
  EXPECT_EQ(quiet.probe->frames, quietFrames + 1);
}

TEST(SceneCounters, ANodeEnteringASceneIsStampedOnThatScenesClock) {
  World w;
  const uint64_t clock = w.engine.scene().counters().transformClock;
  engine::SceneNode& added = w.engine.scene().createNode("Added");
  EXPECT_GT(added.worldStamp(), clock);
  EXPECT_EQ(&added.counters(), &w.engine.scene().counters());
  EXPECT_EQ(w.engine.scene().counters().transformClock, added.worldStamp());
}

}  // namespace
