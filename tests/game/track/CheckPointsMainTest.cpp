// The path geometry on a live track: shifts of 3000·k, the step that crosses a patch end, the
// 90 before the first advance, directions at the clamped start and on the extension past
// the end, point queries and the choice of the control-point group.
#include <gtest/gtest.h>

#include "game/track/TrackFixtures.h"

namespace {

using engine::Vec3;
using track_test::patchTemplate;
using track_test::straightRecord;
using track_test::TrackFixture;

struct Geometry : TrackFixture {
  void SetUp() override {
    TrackFixture::SetUp();
    writeTemplate("patches/Straight", patchTemplate(straightRecord(), 3000.0f));
    loadTrack({"patches/Straight"});
  }
  game::PathLineDrawer* recordOf(engine::SceneNode* patch) {
    return patch->child("CheckPoints")->getComponent<game::PathLineDrawer>();
  }
};

TEST_F(Geometry, StartLoadsTheFirstPatchUnshiftedAndTheNextOneAt3000) {
  ASSERT_EQ(geometry->CPPositions.size(), 53u);
  EXPECT_EQ(geometry->CPPositions[1], (Vec3{0, 0, 0}));
  EXPECT_EQ(geometry->CPPositions[51], (Vec3{3000, 0, 0}));
  EXPECT_EQ(geometry->NextCPPositions[1], (Vec3{3000, 0, 0}));
  EXPECT_EQ(geometry->PatchNumber, 1);
  EXPECT_EQ(game::CheckPointsMain::fPathLength, 3000.0f);
  EXPECT_EQ(geometry->getCurrentAngle(), 90.0f);
  // The record itself is not shifted.
  EXPECT_EQ(recordOf(sequencer->getNextPatch())->Parameterized_CPPositions[1], (Vec3{0, 0, 0}));
}

TEST_F(Geometry, TheStepAcrossAPatchEndHandsOverTheOvershootAndAppliesTheStepAgain) {
  recordOf(sequencer->getNextPatch())->fPathLength = 2400.0f;
  const float returned = geometry->SetNextMidPointandRotation(2990.0f, 15.0f);
  EXPECT_EQ(returned, 20.0f);
  ASSERT_EQ(geometry->handedOver.size(), 1u);
  EXPECT_EQ(geometry->handedOver[0], 5.0f);
  EXPECT_EQ(game::CheckPointsMain::fPathLength, 2400.0f);
  EXPECT_FLOAT_EQ(geometry->CurrentPercent, 20.0f / 2400.0f);
  EXPECT_EQ(sequencer->getCoveredDistance(), 3000.0f);  // the finished patch's length
  EXPECT_EQ(geometry->CPPositions[1], (Vec3{3000, 0, 0}));
  EXPECT_EQ(geometry->NextCPPositions[1], (Vec3{6000, 0, 0}));
  EXPECT_NEAR(geometry->getCurrentMidPoint().x, 3000.0f + 20.0f * 3000.0f / 2400.0f, 0.05f);
}

TEST_F(Geometry, ReachingExactlyTheEndChangesThePatch) {
  EXPECT_EQ(geometry->SetNextMidPointandRotation(2984.0f, 15.0f), 2999.0f);
  EXPECT_TRUE(geometry->handedOver.empty());
  EXPECT_EQ(geometry->SetNextMidPointandRotation(2985.0f, 15.0f), 15.0f);
  ASSERT_EQ(geometry->handedOver.size(), 1u);
  EXPECT_EQ(geometry->handedOver[0], 0.0f);
}

TEST_F(Geometry, AfterNChangesTheCurrentPatchIsShiftedBy3000N) {
  for (int n = 1; n <= 4; ++n) {
    geometry->SetNextMidPointandRotation(2999.0f, 3.0f);
    EXPECT_EQ(geometry->PatchNumber, n + 1);
    EXPECT_EQ(geometry->CPPositions[1].x, 3000.0f * n);
    EXPECT_EQ(geometry->NextCPPositions[1].x, 3000.0f * (n + 1));
  }
}

TEST_F(Geometry, TheDirectionIsHalvedAtTheStartAndNotCutAtTheEnd) {
  // Mid-path the two evaluations lie 0.002 of 3000 apart.
  geometry->SetNextMidPointandRotation(1000.0f, 0.0f);
  EXPECT_NEAR(geometry->getCurrentDirection().x, 6.0f, 1e-3f);
  // At 0 the point behind is clamped to the start.
  geometry->SetNextMidPointandRotation(0.0f, 0.0f);
  EXPECT_NEAR(geometry->getCurrentDirection().x, 3.0f, 1e-3f);
  EXPECT_EQ(geometry->getCurrentAngle(), 0.0f);
  // Near the end the point ahead lies on the extension beyond parameter 1.
  geometry->SetNextMidPointandRotation(2998.5f, 0.0f);
  EXPECT_NEAR(geometry->getCurrentDirection().x, 6.0f, 1e-3f);
}

TEST_F(Geometry, PointQueriesReachBeyondTheEndAndSetTheWaypointAngle) {
  EXPECT_EQ(geometry->getWaypointAngle(), 0.0f);
  const Vec3 beyond = geometry->getCurrentWSPointBasedOnPercent(1.05f);
  EXPECT_NEAR(beyond.x, 3150.0f, 0.05f);
  EXPECT_EQ(beyond.y, 0.0f);
  const Vec3 next = geometry->getNextWSPointBasedOnPercent(0.5f);
  EXPECT_NEAR(next.x, 4500.0f, 0.05f);
}

struct AngledGeometry : TrackFixture {};

TEST_F(AngledGeometry, HeadingsFollowThePathWithTheGamesDegreeFactor) {
  writeTemplate("patches/Angled", patchTemplate(straightRecord(20.0f), 3000.0f));
  loadTrack({"patches/Angled"});
  geometry->SetNextMidPointandRotation(100.0f, 10.0f);
  EXPECT_NEAR(geometry->getCurrentAngle(), 20.0f, 1e-3f);
  geometry->getNextWSPointBasedOnPercent(0.3f);
  EXPECT_NEAR(geometry->getWaypointAngle(), 20.0f, 5e-3f);
}

TEST_F(AngledGeometry, HeadingsPastPlusOrMinus180ComeBackNegative) {
  writeTemplate("patches/Back", patchTemplate(straightRecord(-150.0f), 3000.0f));
  loadTrack({"patches/Back"});
  geometry->SetNextMidPointandRotation(100.0f, 10.0f);
  EXPECT_NEAR(geometry->getCurrentAngle(), -150.0f, 1e-3f);
}

TEST_F(TrackFixture, TheLastChildNamedCheckPointsIsTheGroup) {
  nlohmann::json patch = patchTemplate(straightRecord(), 3000.0f, "CheckPoints_Old");
  nlohmann::json second = patchTemplate(straightRecord(0.0f, 50.0f), 2500.0f, "NewCheckPoints");
  patch["children"].push_back(second["children"][1]);
  writeTemplate("patches/Two", patch);
  loadTrack({"patches/Two"});
  EXPECT_EQ(geometry->goCPsGroup->name(), "NewCheckPoints");
  EXPECT_EQ(game::CheckPointsMain::fPathLength, 2500.0f);
  EXPECT_EQ(geometry->CPPositions[51].x, 2500.0f);
}

// A sequencer whose patches the test sets by hand.
class HandSequencer : public game::PatchesRandomizer {
  ENGINE_COMPONENT_INLINE(HandSequencer)

 public:
  engine::SceneNode* current = nullptr;
  engine::SceneNode* next = nullptr;
  void start() override {}
  void update() override {}
  engine::SceneNode* getCurrentPatch() override { return current; }
  engine::SceneNode* getNextPatch() override { return next; }
};

TEST_F(TrackFixture, APatchWithoutAGroupLeavesTheHandleAsItWas) {
  engine::SceneNode& player = scene().createNode("Player");
  auto& hand = player.addComponent<HandSequencer>();
  auto& cpm = player.addComponent<game::CheckPointsMain>();
  frames(1);
  engine::SceneNode& a = scene().createNode("A");
  engine::SceneNode& groupA = scene().createNode("CheckPoints", &a);
  engine::SceneNode& bare = scene().createNode("Bare");
  scene().createNode("Ground", &bare);
  hand.current = &a;
  hand.next = &a;
  cpm.setChildGroups();
  EXPECT_EQ(cpm.goCPsGroup, &groupA);
  hand.next = &bare;
  cpm.setChildGroups();
  EXPECT_EQ(cpm.goNextCPsGroup, &groupA);

  // Neither group has a record here: no points, one line each, and the counting goes on.
  engine::CaptureLog log;
  cpm.SetCurrentPatchCPs();
  cpm.SetNextPatchCPs();
  EXPECT_TRUE(cpm.CPPositions.empty());
  EXPECT_EQ(cpm.PatchNumber, 1);
  EXPECT_EQ(log.lines().size(), 2u);
  // An empty table gives the origin, not a read past its end.
  EXPECT_EQ(cpm.SetNextMidPointandRotation(10.0f, 5.0f), 15.0f);
  EXPECT_EQ(cpm.getCurrentMidPoint(), (engine::Vec2{0, 0}));
}

}  // namespace
