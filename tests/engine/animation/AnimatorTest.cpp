// Animator behaviour driven through a real Engine, frame by frame: looping and one-shot
// states, next states, cross-fades, triggers, freezing, template copies, and bad controller
// content reported with its JSON path.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/AnimationComponents.h"
#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentLibrary.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The fixed step most tests give to runFrame. Sixty frames make a second, so frame counts
// translate directly into clip time: 15 frames are 0.25 s and 30 are 0.5 s.
constexpr double kFrame = 1.0 / 60.0;

// One key is [time, [x, y, z]] with the time in seconds. The pointers in the bad-content table
// rely on this shape: /keys/2/0 is the third key's time and /keys/1/1 is the second key's value.
json key(float time, Vec3 v) {
  return json::array({time, json::array({v.x, v.y, v.z})});
}

// The node is looked up from the node that holds the Animator, so "LegL" reaches the runner's own
// child. Rotation keys are Euler angles in degrees, position keys are local positions.
json track(const char* node, const char* property, std::vector<json> keys) {
  return {{"node", node}, {"property", property}, {"keys", keys}};
}

json clip(const char* name, float length, std::vector<json> tracks) {
  return {{"name", name}, {"length", length}, {"tracks", tracks}};
}

json state(const char* name, const char* clipName, bool loop, const char* next = nullptr) {
  json s = {{"name", name}, {"clip", clipName}, {"loop", loop}};
  // Without a next state the key is left out altogether rather than written as null.
  if (next) s["next"] = next;
  return s;
}

// Degrees between the node's local rotation and the given Euler angles.
float degreesFrom(const SceneNode& n, Vec3 euler) {
  return Quat::angle(n.localRotation(), Quat::euler(euler));
}

// Gives each test its own Engine and its own folder of content. A test writes files, loads a scene
// from them and steps frames by hand, so the clock is the frame count and never real time. Loading
// again within one test is allowed and starts over with new nodes.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before any scene is loaded, since the scenes name the component type "Animator".
    // It runs once per test, so it is called repeatedly when several tests share a process.
    registerAnimationComponents();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterised tests contain a slash, as in
    // "IsReportedWithItsJsonPath/negative_length". Left in, it would be read as a folder separator
    // and split the name into nested folders.
    for (char& c : name)
      if (c == '/') c = '_';
    // The process id keeps test processes running side by side apart, and the test name keeps
    // tests within one process apart.
    dir_ = fs::temp_directory_path() /
           ("getaway_animation_" + std::to_string(::getpid()) + "_" + name);
    // Clears what an earlier run with the same process id and test name may have left when it
    // ended before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    fs::create_directories(dir_ / "animations");
    engine_ = std::make_unique<Engine>(std::make_unique<ContentLibrary>(dir_ / "templates"));
  }
  void TearDown() override {
    // The engine and its content library go first, so neither exists any more when the files they
    // were loaded from are deleted.
    engine_.reset();
    fs::remove_all(dir_);
  }

  void writeFile(const std::string& relative, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line can load it. An existing file is replaced. Folders are not created: only templates
    // and animations exist below dir_.
    std::ofstream(dir_ / relative) << text;
  }

  // A runner with two legs; the Animator on the runner has the given controller field.
  static json runnerNode(const json& controller) {
    // The controller goes in as given, so it may be a whole object, a file path or null. LegL is
    // child 0, which the template test relies on when it sets that leg's rotation by index.
    return {{"name", "Runner"},
            {"components", json::array({{{"type", "Animator"}, {"controller", controller}}})},
            {"children", json::array({{{"name", "LegL"}}, {{"name", "LegR"}}})}};
  }

  void loadRunner(const json& controller) {
    // The runner is the first node and the Animator its first component, so problems in the
    // controller are reported below /nodes/0/components/0/controller. Changing this layout means
    // changing the path that the bad-content test expects.
    writeFile("scene.json", json{{"nodes", json::array({runnerNode(controller)})}}.dump());
    engine_->loadScene(dir_ / "scene.json");
  }

  // These accessors look the node up on every call, so they reach the current nodes after another
  // loadRunner, where a kept reference would still mean the old ones. A runner scene has to be
  // loaded first.
  SceneNode& runner() { return *engine_->scene().findPath("Runner"); }
  SceneNode& legL() { return *engine_->scene().findPath("Runner/LegL"); }
  SceneNode& legR() { return *engine_->scene().findPath("Runner/LegR"); }
  Animator& animator() { return *runner().getComponent<Animator>(); }

  void runFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine_->runFrame(kFrame);
  }

  fs::path dir_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(AnimatorTest, LoopingStateWrapsAroundItsClip) {
  loadRunner({{"clips",
               {clip("swing", 1.0f,
                     {track("", "position", {key(0, {0, 0, 0}), key(1, {10, 0, 0})}),
                      track("LegL", "rotation", {key(0, {0, 0, 0}), key(1, {0, 90, 0})})})}},
              {"states", {state("swing", "swing", true)}},
              {"default", "swing"}});
  // The default state is current as soon as the scene is loaded, before any frame has run.
  EXPECT_TRUE(animator().isInState("swing"));

  runFrames(1);  // the first update already applies the default state
  // One frame is 1/60 s of a slide covering 10 units in 1 s, so x is about 0.167. The first frame
  // therefore advances the clip as well as posing the node; it does not just show time 0.
  EXPECT_NEAR(runner().localPosition().x, 10.0f / 60.0f, 1e-3f);

  runFrames(74);  // 1.25 s in all: a quarter into the second pass
  EXPECT_TRUE(animator().isInState("swing"));
  EXPECT_NEAR(animator().normalizedTime(), 0.25f, 1e-3f);
  // Both tracks are read at the same clip time: a quarter of 10 units is 2.5, and a quarter of 90
  // degrees is 22.5.
  EXPECT_NEAR(runner().localPosition().x, 2.5f, 1e-2f);
  EXPECT_LT(degreesFrom(legL(), {0, 22.5f, 0}), 0.1f);
}

// A copy can be moved to any place in its clip: a looping state wraps the place, a one-shot
// state holds at its ends; the state stays the same and its pose is drawn from there.
TEST_F(AnimatorTest, APlaceInTheClipIsWrappedWhenLoopingAndClampedOtherwise) {
  struct Case {
    bool loop;
    float place;
    float expectedPlace;
  };
  // Wrapping a negative place counts back from the end, so -0.25 becomes 0.75. Clamping turns 1.5
  // into 1 and -0.5 into 0, and leaves 0.4 alone.
  const Case cases[] = {{true, 1.25f, 0.25f},
                        {true, -0.25f, 0.75f},
                        {false, 1.5f, 1.0f},
                        {false, -0.5f, 0.0f},
                        {false, 0.4f, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.place) + (c.loop ? " looping" : " one-shot"));
    loadRunner(
        {{"clips",
          {clip("slide", 1.0f, {track("", "position", {key(0, {0, 0, 0}), key(1, {10, 0, 0})})})}},
         {"states", {state("slide", "slide", c.loop)}},
         {"default", "slide"}});
    // Frames played unseen before the move must not be added to the new place.
    engine_->renderSettings().posesShown = false;
    runFrames(5);
    animator().setNormalizedTime(c.place);
    EXPECT_TRUE(animator().isInState("slide"));
    EXPECT_NEAR(animator().normalizedTime(), c.expectedPlace, 1e-5f);
    engine_->renderSettings().posesShown = true;
    // Speed 0 lets the next frame draw the pose without moving on. At normal speed that frame
    // would add 10/60 to x, far outside the tolerance of 0.001.
    animator().setSpeed(0.0f);
    runFrames(1);
    EXPECT_NEAR(runner().localPosition().x, 10.0f * c.expectedPlace, 1e-3f);
  }
}

// Two looping states of different lengths, the first the default.
json twoLoops() {
  // The two clips cover separate ranges of x, 0 to 10 and 20 to 30, so a final x shows which clip,
  // or what blend of the two, produced it.
  return {
      {"clips",
       {clip("swing", 0.7f, {track("", "position", {key(0, {0, 0, 0}), key(0.7f, {10, 0, 0})})}),
        clip("move", 1.3f, {track("", "position", {key(0, {20, 0, 0}), key(1.3f, {30, 0, 0})})})}},
      {"states", {state("swing", "swing", true), state("move", "move", true)}},
      {"default", "swing"}};
}

// With nothing drawn, a looping state's frames may be played only when asked for; whatever is
// asked (the place in the clip, a fade taking over from it, the pose once drawn again) must come
// out to the bit as if every frame had been played, through changes of speed and frame length.
TEST_F(AnimatorTest, UndrawnLoopsAnswerAsIfEveryFrameWerePlayed) {
  const json controller = twoLoops();
  // Runs one fixed script from a fresh load, either drawn or undrawn throughout its first part,
  // and returns the answers in order. Both runs must ask the same questions at the same frames, or
  // the lists could not be compared.
  const auto play = [&](bool drawn) {
    engine_->renderSettings().posesShown = drawn;
    loadRunner(controller);
    std::vector<float> seen;
    // With ask false the frames run without any question about the clip, so an undrawn animator
    // reaches the next call with those frames still to account for.
    const auto frames = [&](int n, double seconds, bool ask = true) {
      for (int i = 0; i < n; ++i) engine_->runFrame(seconds);
      if (ask) seen.push_back(animator().normalizedTime());
    };
    // 137 frames are about 2.28 s, so the 0.7 s clip has wrapped three times before the first
    // answer, and rounding from each wrap is part of what is compared.
    frames(137, kFrame);
    animator().setSpeed(1.7f);
    frames(23, kFrame);
    // These frames are twice as long as the ones before, so frames of different lengths have to be
    // accounted for in the right order and at the right length.
    frames(11, 1.0 / 30.0, false);
    // The fade starts from where the unasked frames left the clip.
    animator().crossFade("move", 0.5f);
    frames(5, kFrame);
    // Drawing is switched on only for the last three frames, since the runner's position shows the
    // clip only once poses are drawn. The fade is then eight frames old and still running, so x
    // depends on the times of both clips.
    engine_->renderSettings().posesShown = true;
    frames(3, kFrame);
    seen.push_back(runner().localPosition().x);
    return seen;
  };
  const std::vector<float> everyFrame = play(true);
  const std::vector<float> counted = play(false);
  // Stops here when the lengths differ, because the loop below indexes both lists with one
  // counter.
  ASSERT_EQ(counted.size(), everyFrame.size());
  // Compared exactly on purpose. Advancing by one large step instead of many small ones rounds
  // differently, and a tolerance would hide that.
  for (size_t i = 0; i < counted.size(); ++i)
    EXPECT_EQ(counted[i], everyFrame[i]) << "answer " << i;
}

// An undrawn looping animator stays out of the frame loop while it only counts frames. Whatever
// happens to it while it is out (switched off, its node put away, a new speed, a pose put back,
// a move in its clip, a longer frame) must leave it answering exactly as one played every frame.
TEST_F(AnimatorTest, UndrawnLoopsStayExactThroughChangesWhileTheyAreNotCalled) {
  const json controller = twoLoops();
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // Declared before the table because the save-and-restore case holds a reference to it. It is
  // filled anew in each run before it is restored, so nothing passes from the drawn run to the
  // undrawn one.
  Animator::Snapshot snapshot;
  const Case cases[] = {
      {"switched off a while",
       [this] {
         // The seven frames spent switched off must not be added to the clip when it is switched
         // on again, even though no pose is drawn in either stretch.
         animator().setEnabled(false);
         runFrames(7);
         animator().setEnabled(true);
       }},
      {"node put away a while",
       [this] {
         runner().setActive(false);
         runFrames(9);
         runner().setActive(true);
       }},
      {"a new speed", [this] { animator().setSpeed(0.45f); }},
      {"the same speed again", [this] { animator().setSpeed(1.0f); }},
      {"a pose saved and put back",
       [this, &snapshot] {
         // The frames between saving and restoring run at another speed, so any of them still
         // counted after the restore would move the clip away from the saved place.
         animator().save(snapshot);
         animator().setSpeed(2.5f);
         runFrames(4);
         animator().restore(snapshot);
       }},
      {"moved in its clip", [this] { animator().setNormalizedTime(0.3f); }},
      {"played afresh", [this] { animator().play("move"); }},
      {"longer frames",
       [this] {
         // Six frames of 1/24 s are 0.25 s, as much as fifteen ordinary frames. Counting frames
         // without their lengths would come out short.
         for (int i = 0; i < 6; ++i) engine_->runFrame(1.0 / 24.0);
       }},
  };
  for (const Case& c : cases) {
    // The change is made after 41 frames, about 0.683 s, just before the 0.7 s clip wraps for the
    // first time. A frame lost or counted twice around the change therefore shifts the wrap and
    // shows in the answers.
    const auto play = [&](bool drawn) {
      engine_->renderSettings().posesShown = drawn;
      loadRunner(controller);
      runFrames(41);
      c.change();
      runFrames(29);
      std::vector<float> seen{animator().normalizedTime()};
      // Asking for the place may bring the animator up to date, so more frames follow before
      // drawing resumes. The pose read at the end has to account for those as well.
      runFrames(13);
      engine_->renderSettings().posesShown = true;
      runFrames(1);
      seen.push_back(runner().localPosition().x);
      return seen;
    };
    const std::vector<float> everyFrame = play(true);
    const std::vector<float> counted = play(false);
    EXPECT_EQ(counted, everyFrame) << c.what;
  }
}

// Halfway between two keys a rotation lies equally far from both, on the shorter arc; a
// blend of the Euler angles would miss on both counts.
TEST_F(AnimatorTest, RotationKeysBlendAlongTheShorterArc) {
  // From no rotation, [0, 270, 0] is only 90 degrees away the other way round, so halfway is 45
  // degrees from each end; blending the angles would give 135. With [90, 90, 0] two axes turn at
  // once, and [45, 45, 0] is not on the arc.
  const Vec3 ends[] = {{90, 90, 0}, {0, 270, 0}};
  for (Vec3 end : ends) {
    SCOPED_TRACE(testing::Message() << "to [" << end.x << ", " << end.y << ", " << end.z << "]");
    loadRunner(
        {{"clips",
          {clip("turn", 1.0f, {track("LegR", "rotation", {key(0, {0, 0, 0}), key(1, end)})})}},
         {"states", {state("turn", "turn", false)}},
         {"default", "turn"}});
    runFrames(30);
    const Quat start = Quat::euler({0, 0, 0});
    const Quat finish = Quat::euler(end);
    const float half = Quat::angle(start, finish) / 2.0f;
    // Both distances are needed. Many rotations lie half the angle from the start, but only the
    // midpoint of the arc is that close to both ends.
    EXPECT_NEAR(Quat::angle(legR().localRotation(), start), half, 0.1f);
    EXPECT_NEAR(Quat::angle(legR().localRotation(), finish), half, 0.1f);
  }
}

TEST_F(AnimatorTest, OneShotStateGoesOnToItsNextStateCarryingTheRest) {
  loadRunner(
      {{"clips",
        {clip("jump", 0.5f, {track("", "position", {key(0, {0, 0, 0}), key(0.5f, {0, 2, 0})})}),
         clip("run", 1.0f, {track("LegL", "rotation", {key(0, {0, 0, 0}), key(1, {0, 90, 0})})})}},
       {"states", {state("jump", "jump", false, "run"), state("run", "run", true)}},
       {"default", "jump"}});

  runFrames(24);  // 0.4 s
  EXPECT_TRUE(animator().isInState("jump"));
  // 0.4 s of a 0.5 s jump is four fifths of the way, and four fifths of 2 is 1.6.
  EXPECT_NEAR(runner().localPosition().y, 1.6f, 1e-2f);

  runFrames(12);  // 0.6 s: 0.1 s into run
  EXPECT_TRUE(animator().isInState("run"));
  EXPECT_FALSE(animator().isInState("jump"));
  EXPECT_EQ(animator().currentStateName(), "run");
  // 0.6 s less the 0.5 s jump leaves 0.1 s, a tenth of the one-second run clip. The leg is then a
  // tenth of the way to 90 degrees, which is 9.
  EXPECT_NEAR(animator().normalizedTime(), 0.1f, 1e-3f);
  EXPECT_LT(degreesFrom(legL(), {0, 9, 0}), 0.1f);
  // Run does not move the runner: the jump's last pose stays.
  EXPECT_NEAR(runner().localPosition().y, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, OneShotStateWithoutNextHoldsItsLastPose) {
  loadRunner(
      {{"clips",
        {clip("fall", 0.5f, {track("", "position", {key(0, {0, 0, 0}), key(0.5f, {0, -2, 0})})})}},
       {"states", {state("fall", "fall", false)}},
       {"default", "fall"}});
  // One second is twice the length of the clip. The time must stop at 1 instead of growing to 2 or
  // wrapping to 0.
  runFrames(60);
  EXPECT_TRUE(animator().isInState("fall"));
  EXPECT_FLOAT_EQ(animator().normalizedTime(), 1.0f);
  EXPECT_FLOAT_EQ(runner().localPosition().y, -2.0f);
}

TEST_F(AnimatorTest, CrossFadeBlendsHalfwayThenOnlyTheTargetDrives) {
  loadRunner({{"clips",
               {clip("still", 1.0f,
                     {track("", "position", {key(0, {0, 0, 0})}),
                      track("LegL", "rotation", {key(0, {0, 0, 0})})}),
                clip("move", 1.0f,
                     {track("", "position", {key(0, {10, 0, 0}), key(1, {20, 0, 0})}),
                      track("LegL", "rotation", {key(0, {0, 90, 0})})})}},
              {"states", {state("still", "still", true), state("move", "move", true)}},
              {"default", "still"}});
  runFrames(10);
  animator().crossFade("move", 0.5f);  // over 0.5 s of the target's 1 s
  // The target counts as the current state from the moment the fade begins, although the old state
  // still shares in the pose.
  EXPECT_TRUE(animator().isInState("move"));
  EXPECT_TRUE(animator().inTransition());

  runFrames(15);  // halfway: target at 12.5, weighted 0.5 against 0
  EXPECT_TRUE(animator().inTransition());
  // The target plays from its start during the fade: 0.25 s in, it stands at 10 + 2.5 = 12.5, and
  // half of that blended with 0 is 6.25.
  EXPECT_NEAR(runner().localPosition().x, 6.25f, 2e-2f);
  EXPECT_LT(degreesFrom(legL(), {0, 45, 0}), 0.2f);

  runFrames(30);  // 0.75 s after the fade began
  EXPECT_FALSE(animator().inTransition());
  EXPECT_TRUE(animator().isInState("move"));
  // The target clip has played for 0.75 s, so x is 10 + 7.5. Any weight left on the old state,
  // which sits at 0, would pull the value down.
  EXPECT_NEAR(runner().localPosition().x, 17.5f, 2e-2f);
  EXPECT_LT(degreesFrom(legL(), {0, 90, 0}), 0.05f);
}

TEST_F(AnimatorTest, SpeedZeroAndSwitchingOffFreezeThePose) {
  struct Freeze {
    const char* label;
    std::function<void(Animator&)> stop, resume;
  };
  const Freeze ways[] = {
      {"speed 0", [](Animator& a) { a.setSpeed(0.0f); }, [](Animator& a) { a.setSpeed(1.0f); }},
      {"switched off", [](Animator& a) { a.setEnabled(false); },
       [](Animator& a) { a.setEnabled(true); }},
  };
  for (const Freeze& way : ways) {
    SCOPED_TRACE(way.label);
    loadRunner(
        {{"clips",
          {clip("swing", 2.0f, {track("", "position", {key(0, {0, 0, 0}), key(2, {20, 0, 0})})})}},
         {"states", {state("swing", "swing", true)}},
         {"default", "swing"}});
    // Twenty frames are a third of a second at 10 units per second, so the runner is well away
    // from its start. The clip lasts 2 s so that it does not wrap anywhere in this test.
    runFrames(20);
    const float x = runner().localPosition().x;
    const float t = animator().normalizedTime();
    way.stop(animator());
    // Half a second would carry a running clip 5 units further, so a freeze that leaks time cannot
    // pass.
    runFrames(30);
    EXPECT_FLOAT_EQ(runner().localPosition().x, x);
    EXPECT_FLOAT_EQ(animator().normalizedTime(), t);
    way.resume(animator());
    runFrames(6);  // picks up where it stopped
    // Six frames are 0.1 s, or 1 unit at 10 units per second. The frozen half second must not be
    // caught up on resuming.
    EXPECT_NEAR(runner().localPosition().x, x + 1.0f, 1e-2f);
  }
}

TEST_F(AnimatorTest, TriggerMovesToItsStateOnlyFromItsFromStates) {
  loadRunner(
      {{"clips",
        {clip("idle", 1.0f, {track("", "position", {key(0, {0, 0, 0})})}),
         clip("run", 1.0f, {track("", "position", {key(0, {1, 0, 0})})}),
         clip("attack", 0.5f, {track("", "position", {key(0, {0, 0, 0}), key(0.5f, {0, 0, 5})})})}},
       {"states",
        {state("idle", "idle", true), state("run", "run", true),
         state("attack", "attack", false, "run")}},
       {"default", "idle"},
       {"triggers",
        {{{"name", "go"}, {"state", "run"}},
         {{"name", "attack"}, {"state", "attack"}, {"from", {"run"}}}}}});
  runFrames(3);
  animator().setTrigger("attack");  // not from idle: ignored, not kept for later
  EXPECT_TRUE(animator().isInState("idle"));
  // This trigger has no from list and so works from idle. The state changes within the call, with
  // no frame needed in between.
  animator().setTrigger("go");
  EXPECT_TRUE(animator().isInState("run"));
  // The run state is one the attack trigger accepts, so an earlier attack kept waiting would fire
  // during these frames and take x away from 1.
  runFrames(3);
  EXPECT_FLOAT_EQ(runner().localPosition().x, 1.0f);

  animator().setTrigger("attack");
  EXPECT_TRUE(animator().isInState("attack"));
  runFrames(15);  // 0.25 s into the attack, from its beginning
  EXPECT_NEAR(runner().localPosition().z, 2.5f, 1e-2f);
  // By now 0.75 s have passed since the attack began. It lasts 0.5 s and names run as its next
  // state, so control has gone back there.
  runFrames(30);
  EXPECT_TRUE(animator().isInState("run"));
}

TEST_F(AnimatorTest, MissingNodeIsLoggedOnceAndItsTracksIgnored) {
  // Capturing starts before the load, so the line is caught whether it is logged on loading or on
  // a later frame.
  CaptureLog log;
  loadRunner({{"clips",
               {clip("a", 1.0f,
                     {track("Ghost", "position", {key(0, {1, 1, 1})}),
                      track("LegL", "position", {key(0, {0, 3, 0})})}),
                clip("b", 1.0f, {track("Ghost", "rotation", {key(0, {0, 90, 0})})})}},
              {"states", {state("a", "a", true), state("b", "b", true)}},
              {"default", "a"}});
  runFrames(5);
  int ghostLines = 0;
  for (const std::string& line : log.lines())
    if (line.find("\"Ghost\"") != std::string::npos) ++ghostLines;
  // Both clips name the missing node and five frames have run, yet there is one line: neither a
  // second track nor each new frame may repeat it.
  EXPECT_EQ(ghostLines, 1);
  EXPECT_FLOAT_EQ(legL().localPosition().y, 3.0f);
  // The only track of this clip belongs to the missing node, so the state has nothing to drive. It
  // must still become current and keep playing.
  animator().play("b");
  runFrames(5);
  EXPECT_TRUE(animator().isInState("b"));
}

// Ids found once name the same states as the names do, and a name the controller lacks gives
// an id that plays nothing and logs as the missing name does.
TEST_F(AnimatorTest, StateIdsPlayFadeAndTestLikeTheirNames) {
  loadRunner({{"clips",
               {clip("idle", 1.0f, {track("", "position", {key(0, {0, 0, 0})})}),
                clip("run", 1.0f, {track("", "position", {key(0, {1, 0, 0})})})}},
              {"states", {state("idle", "idle", true), state("run", "run", true)}},
              {"default", "idle"}});
  const AnimatorStateId idle = animator().stateId("idle");
  const AnimatorStateId run = animator().stateId("run");
  const AnimatorStateId ghost = animator().stateId("ghost");
  // The rest of the test plays by these ids, so it stops here if either was not found.
  ASSERT_TRUE(idle.found() && run.found());
  EXPECT_NE(idle.index, run.index);
  EXPECT_FALSE(ghost.found());

  runFrames(2);
  EXPECT_TRUE(animator().isInState(idle));
  EXPECT_FALSE(animator().isInState(run));
  animator().play(run);
  EXPECT_TRUE(animator().isInState(run));
  EXPECT_TRUE(animator().isInState("run"));
  runFrames(2);
  EXPECT_FLOAT_EQ(runner().localPosition().x, 1.0f);

  animator().crossFade(idle, 0.5f);
  EXPECT_TRUE(animator().isInState(idle));
  EXPECT_TRUE(animator().inTransition());
  runFrames(15);  // a quarter second into a half-second fade
  EXPECT_NEAR(runner().localPosition().x, 0.5f, 0.05f);

  // Capturing starts only now, so the exact count of two below covers just the two calls made with
  // the missing id.
  CaptureLog log;
  animator().play(ghost);
  animator().crossFade(ghost, 0.1f);
  // A call with a missing state leaves the current one in place.
  EXPECT_TRUE(animator().isInState(idle));
  EXPECT_FALSE(animator().isInState(ghost));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("no state \"ghost\" to play"), std::string::npos);
  EXPECT_NE(log.lines()[1].find("no state \"ghost\" to fade to"), std::string::npos);
}

// Every copy resolves its tracks against its own nodes; the template's nodes never move.
TEST_F(AnimatorTest, TemplateCopyDrivesItsOwnNodes) {
  writeFile("animations/runner.json",
            json{{"clips",
                  {clip("run", 1.0f,
                        {track("LegL", "rotation", {key(0, {0, 0, 0}), key(1, {0, 90, 0})})})}},
                 {"states", {state("run", "run", true)}},
                 {"default", "run"}}
                .dump());
  json legs = runnerNode("animations/runner.json");
  // The leg gets an authored rotation that the clip never produces, so an untouched leg can be
  // told from one that was animated.
  legs["children"][0]["euler"] = {0, 0, 45};
  writeFile("templates/Runner.json", legs.dump());

  const Template& source = engine_->content().getTemplate("Runner");
  SceneNode& first = engine_->scene().instantiate(source);
  SceneNode& second = engine_->scene().instantiate(source, {5, 0, 0}, Quat{});
  Animator& firstAnimator = *first.getComponent<Animator>();
  Animator& secondAnimator = *second.getComponent<Animator>();
  // Both copies point to one controller object read from the same file. Playing time and resolved
  // nodes must therefore live in each Animator, or the copies would disturb each other.
  EXPECT_EQ(firstAnimator.controller().get(), secondAnimator.controller().get());
  // Only the first copy plays. A track bound to the wrong copy or to the template would turn a leg
  // that should stay at 45 degrees about z.
  secondAnimator.setEnabled(false);

  runFrames(30);
  // Half of the one-second clip gives 45 degrees about y. The authored 45 degrees about z are
  // gone, because a track replaces the node's rotation instead of adding to it.
  EXPECT_LT(degreesFrom(*first.find("LegL"), {0, 45, 0}), 0.1f);
  EXPECT_LT(degreesFrom(*second.find("LegL"), {0, 0, 45}), 0.01f);
  EXPECT_LT(degreesFrom(*source.root().find("LegL"), {0, 0, 45}), 0.01f);
}

TEST_F(AnimatorTest, ControllerWritesBackAsItsPathOrAsAnObject) {
  const json inline_ = {
      {"clips",
       {clip("run", 0.8f,
             {track("LegL", "rotation", {key(0, {0, 0, 0}), key(0.4f, {30, 0, 0})})})}},
      {"states", {state("run", "run", true)}},
      {"default", "run"},
      {"triggers", {{{"name", "go"}, {"state", "run"}, {"from", {"run"}}}}}};
  writeFile("animations/runner.json", inline_.dump());
  // The field is found by name in the type's description and written through its codec, without
  // any call on the Animator itself.
  const FieldInfo& field = *Animator::staticType().findField("controller");

  loadRunner("animations/runner.json");
  json written;
  field.codec->write(field.constAddress(animator()), written);
  // A controller that came from a file is written back as its path and not expanded into its
  // contents.
  EXPECT_EQ(written, "animations/runner.json");

  loadRunner(inline_);
  field.codec->write(field.constAddress(animator()), written);
  ASSERT_TRUE(written.is_object());
  // What was written reads back into a controller that writes the same again.
  std::vector<std::string> problems;
  auto again = AnimatorController::parse(
      written, [&](const std::string& at, const std::string& m) { problems.push_back(at + m); });
  // Reading the first problem assumes that a failed parse has reported at least one. The message
  // is built only on failure, so the empty list after a good parse is not touched.
  ASSERT_TRUE(again) << problems.front();
  json rewritten;
  again->toJson(rewritten);
  EXPECT_EQ(rewritten, written);
  EXPECT_EQ(written["states"][0]["clip"], "run");
  EXPECT_EQ(written["triggers"][0]["from"], json::array({"run"}));
}

// --- bad content --------------------------------------------------------------------------

json goodController() {
  // The sound controller from which the bad cases are made. The table addresses it by position:
  // run is clip and state 0, jump is clip and state 1, and the run track's third key is index 2.
  // Reordering anything here redirects those changes.
  return {
      {"clips",
       {clip("run", 0.8f,
             {track("LegL", "rotation",
                    {key(0, {0, 0, 0}), key(0.4f, {30, 0, 0}), key(0.8f, {0, 0, 0})})}),
        clip("jump", 0.5f, {track("", "position", {key(0, {0, 0, 0}), key(0.5f, {0, 2, 0})})})}},
      {"states", {state("run", "run", true), state("jump", "jump", false, "run")}},
      {"default", "run"},
      {"triggers", {{{"name", "jump"}, {"state", "jump"}, {"from", {"run"}}}}}};
}

// The controller field's value as content gives it.
json withChange(const char* pointer, json value) {
  json c = goodController();
  // Assigning through a pointer replaces a value that is there and adds a last key that is not,
  // which is how the unknown key "looping" gets in. Each call starts from a fresh copy, so cases
  // do not affect each other.
  c[json::json_pointer(pointer)] = std::move(value);
  return c;
}

struct BadCase {
  // Also becomes part of the test's name and so of its folder. It must be unique within the table
  // and hold only letters, digits and underscores.
  std::string label;
  std::function<json()> field;
  std::string fileText;  // written to animations/bad.json when not empty
  std::string expected;  // after the field's own path, /nodes/0/components/0/controller
};

// GoogleTest finds this overload through the namespace of BadCase and uses it to show the
// parameter, which would otherwise appear as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.label;
}

class BadControllerTest : public AnimatorTest, public ::testing::WithParamInterface<BadCase> {};

TEST_F(AnimatorTest, GoodControllerLoadsInlineAndFromAFile) {
  writeFile("animations/good.json", goodController().dump());
  // Shows that the unchanged controller loads, so a problem reported in the table below comes from
  // the change made there. Null is accepted too and leaves the Animator without a controller.
  EXPECT_NO_THROW(loadRunner(goodController()));
  EXPECT_NO_THROW(loadRunner("animations/good.json"));
  EXPECT_NO_THROW(loadRunner(nullptr));
}

TEST_F(AnimatorTest, ControllerFileIsReadOncePerPathAndAfreshWhenEdited) {
  writeFile("animations/good.json", goodController().dump());
  json chaser = runnerNode("animations/good.json");
  chaser["name"] = "Chaser";
  json scene = {{"nodes", json::array({runnerNode("animations/good.json"), chaser})}};
  writeFile("scene.json", scene.dump());
  engine_->loadScene(dir_ / "scene.json");
  const Animator& chaserAnimator = *engine_->scene().findPath("Chaser")->getComponent<Animator>();
  // The same object, not just equal content: the second use of the path did not read the file
  // again.
  EXPECT_EQ(animator().controller().get(), chaserAnimator.controller().get());
  EXPECT_TRUE(animator().isInState("run"));

  // The scene still holds the first version while the edited file is read.
  json edited = goodController();
  edited["default"] = "jump";
  writeFile("animations/good.json", edited.dump());
  // Two writes in quick succession can carry the same modification time on file systems with
  // coarse clocks. Moving it two seconds on makes the edit visible to a check by time.
  fs::last_write_time(dir_ / "animations/good.json",
                      fs::last_write_time(dir_ / "animations/good.json") + std::chrono::seconds(2));
  engine_->loadScene(dir_ / "scene.json");
  EXPECT_TRUE(animator().isInState("jump"));
}

TEST_P(BadControllerTest, IsReportedWithItsJsonPath) {
  const BadCase& c = GetParam();
  if (!c.fileText.empty()) writeFile("animations/bad.json", c.fileText);
  const std::string expected = "/nodes/0/components/0/controller" + c.expected;
  try {
    loadRunner(c.field());
    // Records the failure without leaving the test, so the frames at the end still run.
    ADD_FAILURE() << "loaded without a problem";
  } catch (const ContentError& e) {
    bool found = false;
    // One change can cause several problems, so it is enough that one of them contains the
    // expected path and message.
    for (const std::string& p : e.problems()) found = found || p.find(expected) != p.npos;
    EXPECT_TRUE(found) << "wanted \"" << expected << "\" in:\n" << e.what();
  }
  runFrames(2);  // the engine goes on without the scene
}

json fileField() {
  return "animations/bad.json";
}

// Each row spoils one thing and names the path and message it must lead to. Key 2 moved to 0.3 s
// falls behind key 1 at 0.4, and moved to 0.9 it lies past the 0.8 s clip. An expected text
// starting with a colon blames the field itself; for a file, its path follows, then the place
// inside it.
INSTANTIATE_TEST_SUITE_P(
    Table, BadControllerTest,
    ::testing::Values(
        BadCase{"negative_length", [] { return withChange("/clips/0/length", -1); }, "",
                "/clips/0/length: length must be above 0 seconds, got -1"},
        BadCase{"keys_out_of_order", [] { return withChange("/clips/0/tracks/0/keys/2/0", 0.3); },
                "", "/clips/0/tracks/0/keys/2/0: key times must increase"},
        BadCase{"key_after_clip_end", [] { return withChange("/clips/0/tracks/0/keys/2/0", 0.9); },
                "", "/clips/0/tracks/0/keys/2/0: key time 0.9 lies outside the clip"},
        BadCase{"key_value_not_a_vector",
                [] {
                  return withChange("/clips/0/tracks/0/keys/1/1", {30, 0});
                },
                "", "/clips/0/tracks/0/keys/1/1: expected [x, y, z]"},
        BadCase{"track_without_keys",
                [] { return withChange("/clips/0/tracks/0/keys", json::array()); }, "",
                "/clips/0/tracks/0/keys: a track needs at least one key"},
        BadCase{"bad_property", [] { return withChange("/clips/0/tracks/0/property", "rot"); }, "",
                "/clips/0/tracks/0/property: unknown property \"rot\""},
        BadCase{"unknown_clip", [] { return withChange("/states/0/clip", "walk"); }, "",
                "/states/0/clip: no clip named \"walk\""},
        BadCase{"duplicate_state", [] { return withChange("/states/1/name", "run"); }, "",
                "/states/1/name: state name \"run\" is used twice"},
        BadCase{"unknown_next", [] { return withChange("/states/1/next", "fall"); }, "",
                "/states/1/next: no state named \"fall\""},
        BadCase{"unknown_state_key", [] { return withChange("/states/0/looping", true); }, "",
                "/states/0/looping: unknown state key"},
        BadCase{"missing_default",
                [] {
                  // Removing a key needs its own steps, since withChange can only set a value.
                  json c = goodController();
                  c.erase("default");
                  return c;
                },
                "", "/default: missing default"},
        BadCase{"unknown_default", [] { return withChange("/default", "fly"); }, "",
                "/default: no state named \"fly\""},
        BadCase{"trigger_to_unknown_state",
                [] { return withChange("/triggers/0/state", "attack"); }, "",
                "/triggers/0/state: no state named \"attack\""},
        BadCase{"trigger_from_unknown_state",
                [] { return withChange("/triggers/0/from/0", "idle"); }, "",
                "/triggers/0/from/0: no state named \"idle\""},
        BadCase{"not_a_controller", [] { return json(5); }, "",
                ": expected animator controller (object, animation file path or null), got "
                "integer"},
        BadCase{"missing_file", [] { return json("animations/none.json"); }, "",
                ": animation file \"animations/none.json\" not found"},
        BadCase{"path_outside_assets", [] { return json("../secret.json"); }, "",
                ": \"../secret.json\" is not an animation file path"},
        BadCase{"file_not_json", fileField, "{\"clips\": [",
                ": animations/bad.json: /clips/0: parse error"},
        BadCase{"file_with_bad_content", fileField, withChange("/clips/1/length", 0).dump(),
                ": animations/bad.json: /clips/1/length: length must be above 0 seconds, got 0"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.label; });

}  // namespace
}  // namespace engine
