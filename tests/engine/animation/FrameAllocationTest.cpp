// Counts heap allocations while a running animator plays, fades, follows triggers and next
// states: once the scene runs, a frame must allocate nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationComponents.h"
#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/scene/ContentLibrary.h"

#include "support/CountAllocations.h"

using testing_support::allocations;
using testing_support::counting;

namespace engine {
namespace {

using nlohmann::json;

TEST(AnimatorFrameTest, PlayingFadingAndTriggersAllocateNothing) {
  registerAnimationComponents();
  Engine engine(std::make_unique<ContentLibrary>("templates"));
  SceneNode& runner = engine.scene().createNode("Runner");
  engine.scene().createNode("LegL", &runner);
  // Each key is [time, [x, y, z]]. This one pair of keys feeds the rotation, position and scale
  // tracks below.
  json keys = json::array(
      {json::array({0, json::array({0, 0, 0})}), json::array({0.5, json::array({30, 10, 0})})});
  json content = {{"clips",
                   {{{"name", "run"},
                     {"length", 0.5},
                     {"tracks",
                      {{{"node", "LegL"}, {"property", "rotation"}, {"keys", keys}},
                       {{"node", ""}, {"property", "position"}, {"keys", keys}}}}},
                    {{"name", "jump"},
                     {"length", 0.5},
                     {"tracks", {{{"node", "LegL"}, {"property", "scale"}, {"keys", keys}}}}}}},
                  {"states",
                   {{{"name", "run"}, {"clip", "run"}, {"loop", true}},
                    {{"name", "jump"}, {"clip", "jump"}, {"next", "run"}}}},
                  {"default", "run"},
                  {"triggers", {{{"name", "jump"}, {"state", "jump"}, {"fade", 0.2}}}}};
  // The parser's complaints are gathered here, so a failed parse prints each place and message
  // through the assertion.
  std::string problems;
  auto controller = AnimatorController::parse(
      content, [&](const std::string& at, const std::string& m) { problems += at + ": " + m; });
  ASSERT_TRUE(controller) << problems;
  Animator& animator = runner.addComponent<Animator>();
  animator.setController(controller);
  engine.runFrame(1.0 / 60);  // start: node paths resolved, buffers sized

  counting = true;
  // 240 frames of 1/60 s make 4 s. In each cycle of 50 frames the trigger falls on frame 10, the
  // fade to jump on 30 and the fade back to run on 35: i = 10, 30, 35, then 60, 80, 85, and so on
  // up to 235.
  for (int i = 0; i < 240; ++i) {
    if (i % 50 == 10) animator.setTrigger("jump");
    if (i % 50 == 30) animator.crossFade("jump", 0.5f);
    if (i % 50 == 35) animator.crossFade("run", 0.5f);  // cuts the running fade short
    engine.runFrame(1.0 / 60);
  }
  // Counting stops before the checks, since the test framework may allocate for its own work.
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  // The last fade to run begins at i = 235, with only five frames left to run, so it may still be
  // under way here; either state is accepted.
  EXPECT_TRUE(animator.isInState("run") || animator.isInState("jump"));
}

}  // namespace
}  // namespace engine
