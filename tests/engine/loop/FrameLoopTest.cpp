// The frame loop as components see it: hook order, fixed steps, delayed calls, end-of-frame
// routines, deferred destroys and reloads.
#include <gtest/gtest.h>

#include <functional>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "support/EngineFixture.h"

using testing_support::EarlyProbe;
using testing_support::journal;
using testing_support::Probe;

namespace {

struct FrameLoop : testing_support::EngineFixture {
  Probe& probe(const std::string& node) { return *scene().find(node)->getComponent<Probe>(); }
};

TEST_F(FrameLoop, CreateRunsAtLoadAndStartBeforeTheFirstStepInTableOrder) {
  loadScene(R"({"nodes": [
    {"name": "A", "components": [{"type": "Probe", "tag": "a"}]},
    {"name": "B", "components": [{"type": "EarlyProbe", "tag": "b"}, {"type": "Probe", "tag": "c"}]}
  ]})");
  // On-create runs inside the load, before any frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:create", "c:create"}));
  journal().clear();
  Probe::journalFrames = true;
  frames(2);  // 1/60 s: no step in the first frame, one in the second
  EXPECT_EQ(journal(), (std::vector<std::string>{"b:start", "a:start", "c:start",  // table order
                                                 "b:frame", "a:frame", "c:frame",  // frame 0
                                                 "a:step", "c:step",               // frame 1
                                                 "b:frame", "a:frame", "c:frame"}));
}

TEST_F(FrameLoop, ComponentsAddedInARunningSceneTakeTheirPlaceInTableOrder) {
  loadScene(R"({"nodes": [
    {"name": "A", "components": [{"type": "Probe", "tag": "a"}, {"type": "EarlyProbe", "tag": "b"}]},
    {"name": "C", "components": [{"type": "Probe", "tag": "c"}]}
  ]})");
  frames(1);
  // Created later, each after the others of its own type: the early one runs before every
  // plain probe, the plain one after the plain probes already there.
  engine::SceneNode& late = scene().createNode("D");
  late.addComponent<Probe>().tag = "d";
  late.addComponent<EarlyProbe>().tag = "e";
  scene().createNode("F").addComponent<EarlyProbe>().tag = "f";
  journal().clear();
  Probe::journalFrames = true;
  frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"e:start", "f:start", "d:start",  // new ones
                                                 "a:step", "c:step", "d:step",     // no early step
                                                 "b:frame", "e:frame", "f:frame", "a:frame",
                                                 "c:frame", "d:frame"}));
}

TEST_F(FrameLoop, SixtyFramesASecondRunExactlyFiftyStepsOfTwoHundredths) {
  loadScene(R"({"nodes": [{"name": "A", "components": [{"type": "Probe"}]}]})");
  Probe& p = probe("A");
  int lastSteps = 0;
  for (int f = 0; f < 600; ++f) {
    frames(1);
    int stepsThisFrame = p.steps - lastSteps;
    lastSteps = p.steps;
    ASSERT_TRUE(stepsThisFrame == 0 || stepsThisFrame == 1) << "frame " << f;
    if ((f + 1) % 60 == 0) {
      ASSERT_EQ(p.steps, (f + 1) / 60 * 50) << "after second " << (f + 1) / 60;
    }
  }
  EXPECT_EQ(p.frames, 600);
  EXPECT_NEAR(engine->clock().time(), 10.0f, 1e-4f);
}

TEST_F(FrameLoop, ASlowFrameRunsAtMostTheCapAndDropsTheRest) {
  loadScene(R"({"nodes": [{"name": "A", "components": [{"type": "Probe"}]}]})");
  engine->clock().setMaxStepsPerFrame(8);
  frames(1, 1.0);  // a one-second hitch would want 50 steps
  EXPECT_EQ(probe("A").steps, 8);
  frames(1, 0.02);  // and the backlog does not come back
  EXPECT_EQ(probe("A").steps, 9);
}

TEST_F(FrameLoop, InsideAStepTheClockReportsTheStep) {
  struct Clocked : engine::Component {
    ENGINE_COMPONENT_INLINE(Clocked)
   public:
    float stepDt = 0, frameDt = 0;
    void fixedUpdate() override { stepDt = engine().clock().deltaTime(); }
    void update() override { frameDt = engine().clock().deltaTime(); }
  };
  auto& c = scene().createNode("C").addComponent<Clocked>();
  frames(3);
  EXPECT_FLOAT_EQ(c.stepDt, 0.02f);
  EXPECT_FLOAT_EQ(c.frameDt, 1.0f / 60.0f);
}

struct Delayed : engine::Component {
  ENGINE_COMPONENT_INLINE(Delayed)
 public:
  std::vector<std::string> calls;
  void schedule(const char* name, float delay) {
    invoke(name, delay, [this, name] {
      calls.push_back(std::string(name) + "@" + std::to_string(engine().clock().frameCount()));
    });
  }
};

TEST_F(FrameLoop, DelayedCallsRunInDueOrderOnGameTimeAndCanBeCancelled) {
  auto& d = scene().createNode("D").addComponent<Delayed>();
  frames(1);
  d.schedule("late", 0.5f);   // due at 0.5167 s: frame 30 (31/60 s) is the first at or past it
  d.schedule("early", 0.1f);  // due at 0.1167: frame 6 (7/60)
  frames(40);
  EXPECT_EQ(d.calls, (std::vector<std::string>{"early@6", "late@30"}));

  d.calls.clear();
  d.schedule("cancelled", 0.1f);
  d.schedule("also", 0.2f);
  EXPECT_EQ(engine->scheduler().pendingCount(&d), 2);
  d.cancelInvokes();
  frames(30);
  EXPECT_TRUE(d.calls.empty());
}

TEST_F(FrameLoop, DelayedCallsKeepRunningWhileTheComponentIsDisabledButDieWithIt) {
  auto& node = scene().createNode("D");
  auto& d = node.addComponent<Delayed>();
  frames(1);
  d.schedule("x", 0.05f);
  d.setEnabled(false);
  frames(5);
  EXPECT_EQ(d.calls.size(), 1u);
  d.schedule("y", 0.05f);
  scene().destroy(node);
  frames(10);  // purged with its owner: nothing runs on a dead component
  EXPECT_EQ(engine->scheduler().pendingCount(&d), 0);
}

TEST_F(FrameLoop, EndOfFrameRoutinesRunAfterTheFrameInQueueOrder) {
  struct Routines : engine::Component {
    ENGINE_COMPONENT_INLINE(Routines)
   public:
    std::vector<std::string> log;
    void update() override {
      log.push_back("frame");
      runAtEndOfFrame([this] { log.push_back("first"); });
      runAtEndOfFrame([this] {
        log.push_back("second");
        // Queued at the end of the frame: waits for the next frame's end.
        runAtEndOfFrame([this] { log.push_back("next"); });
      });
    }
  };
  auto& r = scene().createNode("R").addComponent<Routines>();
  frames(2);
  EXPECT_EQ(r.log, (std::vector<std::string>{"frame", "first", "second", "frame", "next", "first",
                                             "second"}));
}

TEST_F(FrameLoop, DestroyWaitsForTheEndOfTheFrame) {
  loadScene(R"({"nodes": [
    {"name": "Parent", "components": [{"type": "Probe", "tag": "p"}],
     "children": [{"name": "Child", "components": [{"type": "Probe", "tag": "c"}]}]},
    {"name": "Other", "components": [{"type": "Probe", "tag": "o"}]}
  ]})");
  frames(1);
  struct Destroyer : engine::Component {
    ENGINE_COMPONENT_INLINE(Destroyer)
   public:
    bool stillThere = false;
    void update() override {
      if (auto* p = scene().find("Parent")) {
        scene().destroy(*p);
        stillThere = scene().find("Parent/Child") != nullptr;
      }
    }
  };
  auto& d = scene().find("Other")->addComponent<Destroyer>();
  journal().clear();
  frames(1);  // Destroyer starts and destroys in this frame
  EXPECT_TRUE(d.stillThere);
  EXPECT_EQ(scene().find("Parent"), nullptr);
  EXPECT_EQ(scene().findPath("Parent/Child"), nullptr);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:destroy", "c:destroy"}));
  frames(3);  // the destroyed components never run again
  EXPECT_EQ(probe("Other").frames, 5);
}

TEST_F(FrameLoop, AReloadKeepsSurvivorsAndRecreatesTheRest) {
  loadScene(R"({"nodes": [
    {"name": "Services", "keepAcrossLoads": true, "components": [{"type": "Probe", "tag": "s"}]},
    {"name": "Level", "components": [{"type": "Probe", "tag": "l", "value": 1}]}
  ]})");
  frames(3);
  Probe* survivor = &probe("Services");
  probe("Level").value = 42;      // changed during the run: must not survive
  scene().createNode("Spawned");  // made at run time: gone after the reload
  journal().clear();
  scene().requestReload();
  frames(1);  // carried out after this frame
  // The kept node's twin in the file is created again, as a second load of any kept node is.
  EXPECT_EQ(journal(), (std::vector<std::string>{"l:destroy", "s:create", "l:create"}));
  EXPECT_EQ(&probe("Services"), survivor);
  EXPECT_EQ(survivor->frames, 4);
  EXPECT_FLOAT_EQ(probe("Level").value, 1.0f);
  EXPECT_EQ(scene().find("Spawned"), nullptr);
  frames(1);
  EXPECT_EQ(journal().back(), "l:start");
  EXPECT_EQ(scene().rootCount(), 3u);
}

TEST_F(FrameLoop, ApplicationPauseAndQuitReachActiveComponents) {
  loadScene(R"({"nodes": [
    {"name": "On", "components": [{"type": "Probe", "tag": "on"}]},
    {"name": "Off", "active": false, "components": [{"type": "Probe", "tag": "off"}]}
  ]})");
  frames(1);
  journal().clear();
  engine->setApplicationPaused(true);
  engine->setApplicationPaused(false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"on:pause", "on:resume"}));
  // While paused by the application, the game clock keeps running.
  engine->setApplicationPaused(true);
  float before = engine->clock().time();
  frames(6);
  EXPECT_GT(engine->clock().time(), before);
}

TEST_F(FrameLoop, InactiveAndDisabledComponentsGetNoFrameHooksAndStartOnlyWhenActive) {
  loadScene(R"({"nodes": [
    {"name": "Off", "active": false, "components": [{"type": "Probe", "tag": "off"}]},
    {"name": "Disabled", "components": [{"type": "Probe", "tag": "dis", "enabled": false}]}
  ]})");
  frames(5);
  EXPECT_EQ(scene().findPath("Off")->getComponent<Probe>()->frames, 0);
  EXPECT_EQ(probe("Disabled").frames, 0);
  EXPECT_EQ(journal(), (std::vector<std::string>{"off:create", "dis:create"}));
  scene().findPath("Off")->setActive(true);
  frames(1);
  EXPECT_EQ(journal().back(), "off:start");
  EXPECT_EQ(probe("Off").frames, 1);
}

// Components waiting for their start are looked at again only when a switch could have made
// one ready: pickups hiding their meshes every run must not cost a pass over every waiting
// pooled copy, and the switches that can wake one must still start it in the next frame.
TEST_F(FrameLoop, OnlySwitchesThatCanWakeAWaitingComponentSendTheSceneThroughItsWaitingList) {
  loadScene(R"({"nodes": [
    {"name": "Running", "components": [{"type": "Probe", "tag": "run"}]},
    {"name": "Pool", "active": false, "children": [
      {"name": "Copy", "components": [{"type": "Probe", "tag": "copy"}]}]},
    {"name": "Held", "components": [{"type": "Probe", "tag": "held", "enabled": false}]}
  ]})");
  frames(1);
  engine::SceneNode& running = *scene().findPath("Running");
  engine::SceneNode& copy = *scene().findPath("Pool/Copy");
  Probe& held = probe("Held");
  auto wakes = [&] {
    return std::pair{scene().counters().wakeEpoch, scene().counters().startableEpoch};
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    bool wakes;
    const char* starts;  // the waiting probe that starts in the next frame, or ""
  };
  const Case cases[] = {
      {"running node off", [&] { running.setActive(false); }, false, ""},
      {"running node on", [&] { running.setActive(true); }, true, ""},
      {"running component off", [&] { running.getComponent<Probe>()->setEnabled(false); }, false,
       ""},
      {"running component on", [&] { running.getComponent<Probe>()->setEnabled(true); }, false, ""},
      {"waiting node off", [&] { copy.setActive(false); }, false, ""},
      {"waiting node on again", [&] { copy.setActive(true); }, true, ""},
      {"waiting component's own flag off", [&] { copy.getComponent<Probe>()->setEnabled(false); },
       false, ""},
      {"waiting component's own flag on", [&] { copy.getComponent<Probe>()->setEnabled(true); },
       true, ""},
      {"held component on", [&] { held.setEnabled(true); }, true, "held:start"},
      {"copy hung under a running node", [&] { copy.setParent(&running, false); }, true,
       "copy:start"},
  };
  for (const Case& c : cases) {
    journal().clear();
    const auto before = wakes();
    c.act();
    EXPECT_EQ(wakes() != before, c.wakes) << c.what;
    frames(1);
    const std::vector<std::string> expected =
        *c.starts ? std::vector<std::string>{c.starts} : std::vector<std::string>{};
    EXPECT_EQ(journal(), expected) << c.what;
  }
}

// Runs its action once, in its next frame hook.
struct Switcher : engine::Component {
  ENGINE_COMPONENT_INLINE(Switcher)
 public:
  std::function<void()> action;
  void update() override {
    if (!action) return;
    action();
    action = nullptr;
  }
};

TEST_F(FrameLoop, ComponentsSwitchedOnOrOffByAnEarlierHookAreSeenSoInTheSameFrame) {
  auto& switcher = scene().createNode("S").addComponent<Switcher>();
  auto& a = scene().createNode("A").addComponent<Probe>();
  auto& b = scene().createNode("B").addComponent<Probe>();
  auto& c = scene().createNode("C").addComponent<Probe>();
  frames(2);
  b.node().setActive(false);
  frames(1);
  ASSERT_EQ((std::vector<int>{a.frames, b.frames, c.frames}), (std::vector<int>{3, 2, 3}));

  switcher.action = [&] {
    a.node().setActive(false);
    b.node().setActive(true);
    c.setEnabled(false);
  };
  frames(1);
  EXPECT_EQ((std::vector<int>{a.frames, b.frames, c.frames}), (std::vector<int>{3, 3, 3}));
  frames(1);
  EXPECT_EQ((std::vector<int>{a.frames, b.frames, c.frames}), (std::vector<int>{3, 4, 3}));
}

// A sleeping component misses exactly the frame hooks it asked to sleep through, counting
// only frames in which it would have run, and comes back at its own place in the order.
TEST_F(FrameLoop, ASleepingComponentMissesExactlyTheFramesItWouldHaveRunIn) {
  struct Step {
    std::function<void(Probe&)> act;
    int frames;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int sleeperFrames;  // frame hooks the sleeper ran after going to sleep
  };
  auto sleep = [](uint32_t n) { return [n](Probe& p) { p.sleepFrames(n); }; };
  auto enable = [](bool on) { return [on](Probe& p) { p.setEnabled(on); }; };
  auto activate = [](bool on) { return [on](Probe& p) { p.node().setActive(on); }; };
  const Case cases[] = {
      {"sleeps three then runs", {{sleep(3), 5}}, 2},
      {"no sleep", {{sleep(0), 4}}, 4},
      {"woken early", {{sleep(10), 2}, {[](Probe& p) { p.wake(); }, 3}}, 3},
      {"a new count replaces the old", {{sleep(10), 1}, {sleep(1), 3}}, 2},
      {"switched off frames do not count",
       {{sleep(2), 1}, {enable(false), 4}, {enable(true), 3}},
       2},
      {"inactive frames do not count",
       {{sleep(2), 1}, {activate(false), 4}, {activate(true), 3}},
       2},
      {"woken while switched off",
       {{sleep(50), 1},
        {enable(false), 1},
        {[](Probe& p) {
           p.wake();
           p.setEnabled(true);
         },
         2}},
       2},
      {"destroyed while asleep",
       {{sleep(3), 1}, {[this](Probe& p) { scene().destroy(p.node()); }, 5}},
       0},
  };
  for (const Case& c : cases) {
    auto& a = scene().createNode("A").addComponent<Probe>();
    auto& b = scene().createNode("B").addComponent<Probe>();
    auto& z = scene().createNode("C").addComponent<Probe>();
    a.tag = "a";
    b.tag = "b";
    z.tag = "c";
    frames(1);
    const uint64_t generation = scene().destroyGeneration();
    Probe* sleeper = &b;
    int ran = 0, total = 0;
    for (const Step& s : c.steps) {
      if (sleeper) s.act(*sleeper);
      if (scene().destroyGeneration() != generation) sleeper = nullptr;
      for (int i = 0; i < s.frames; ++i) {
        const int before = sleeper ? sleeper->frames : 0;
        frames(1);
        if (scene().destroyGeneration() != generation) sleeper = nullptr;
        if (sleeper) ran += sleeper->frames - before;
        ++total;
      }
    }
    EXPECT_EQ(ran, c.sleeperFrames) << c.what;
    EXPECT_EQ(a.frames, 1 + total) << c.what;  // the others never miss a frame
    EXPECT_EQ(z.frames, 1 + total) << c.what;
    if (sleeper) {
      journal().clear();
      Probe::journalFrames = true;
      frames(1);
      Probe::journalFrames = false;
      std::vector<std::string> hooks;
      for (const std::string& j : journal())
        if (j.find(":frame") != std::string::npos) hooks.push_back(j);
      EXPECT_EQ(hooks, (std::vector<std::string>{"a:frame", "b:frame", "c:frame"})) << c.what;
      scene().destroy(b.node());
    }
    scene().destroy(a.node());
    scene().destroy(z.node());
    frames(1);
  }
}

// A sleep while frames are alike also ends at the first frame hook pass whose duration or pose
// display differs from the pass before, even one the sleeper was not there for; that frame's
// hook runs, and the frames slept through before it are all counted.
TEST_F(FrameLoop, ASleepWhileFramesAreAlikeEndsAtTheFirstUnlikeFrame) {
  struct Step {
    int frames;
    double seconds;
    bool posesShown = true;
    bool active = true;  // the sleeper's node
  };
  struct Case {
    const char* what;
    uint32_t sleep;
    std::vector<Step> steps;
    int sleeperFrames;  // frame hooks the sleeper ran after going to sleep
    uint32_t slept;     // its count of frames slept through at the end
  };
  constexpr double k60 = 1.0 / 60.0, k30 = 1.0 / 30.0;
  const Case cases[] = {
      {"alike frames only count", 10, {{4, k60}}, 0, 4},
      {"the count runs out as any sleep's", 3, {{5, k60}}, 2, 3},
      {"a longer frame wakes it", 10, {{3, k60}, {2, k30}}, 2, 3},
      {"a frame of the same float length does not", 10, {{3, k60}, {2, k60 + 1e-12}}, 0, 5},
      {"poses shown no longer wakes it", 10, {{2, k60}, {3, k60, false}}, 3, 2},
      {"a change while its node is off still wakes it",
       10,
       {{2, k60}, {1, k30, true, false}, {2, k30}},
       2,
       2},
      {"a change and back while its node is off",
       10,
       {{2, k60}, {1, k30, true, false}, {1, k60, true, false}, {2, k60}},
       2,
       2},
  };
  for (const Case& c : cases) {
    auto& other = scene().createNode("A").addComponent<Probe>();
    auto& sleeper = scene().createNode("B").addComponent<Probe>();
    frames(1, k60);
    sleeper.sleepWhileFramesAlike(c.sleep);
    const int before = sleeper.frames, otherBefore = other.frames;
    int total = 0;
    for (const Step& s : c.steps) {
      engine->renderSettings().posesShown = s.posesShown;
      sleeper.node().setActive(s.active);
      frames(s.frames, s.seconds);
      total += s.frames;
    }
    EXPECT_EQ(sleeper.frames - before, c.sleeperFrames) << c.what;
    EXPECT_EQ(sleeper.framesSlept(), c.slept) << c.what;
    EXPECT_EQ(other.frames - otherBefore, total) << c.what;
    engine->renderSettings().posesShown = true;
    scene().destroy(other.node());
    scene().destroy(sleeper.node());
    frames(1, k60);
  }
}

TEST_F(FrameLoop, AnErrorThrownInAHookEndsThatHookOnlyWithOneLogLine) {
  struct Thrower : engine::Component {
    ENGINE_COMPONENT_INLINE(Thrower)
   public:
    int frames = 0;
    void start() override { throw std::runtime_error("Could not store preference value"); }
    void update() override {
      ++frames;
      if (frames == 2) throw std::runtime_error("boom");
    }
  };
  loadScene(R"({"nodes": [{"name": "A", "components": [{"type": "Probe"}]}]})");
  engine::CaptureLog log;
  auto& t = scene().createNode("T").addComponent<Thrower>();
  frames(4);
  EXPECT_EQ(t.frames, 4);
  EXPECT_EQ(probe("A").frames, 4);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "Thrower on 'T' stopped in start: Could not store preference value");
  EXPECT_EQ(log.lines()[1], "Thrower on 'T' stopped in frame: boom");
}

}  // namespace
