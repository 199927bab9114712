// The chain of patches: previous, current and next through the first changes, the clean-up
// threshold 3000·N + 100 (strictly beyond), the covered distance as the sum of the loaded
// lengths, the element generator's requests, and the template list's load checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/Random.h"
#include "game/track/TrackFixtures.h"

namespace {

using track_test::patchTemplate;
using track_test::straightRecord;
using track_test::TrackFixture;

struct Chain : TrackFixture {
  void SetUp() override {
    TrackFixture::SetUp();
    writeTemplate("patches/Straight", patchTemplate(straightRecord(), 3000.0f));
    loadTrack({"patches/Straight"});
  }
  // Runs the current patch to its end in one step, as the runner's last step on it.
  void finishPatch() {
    geometry->SetNextMidPointandRotation(game::CheckPointsMain::fPathLength - 1.0f, 3.0f);
  }
  void standAt(float x) {
    player->setPosition({x, 0.6f, 15.0f});
    frames(1);
  }
  std::vector<float> origins() {
    auto xs = patchOrigins();
    std::sort(xs.begin(), xs.end());
    return xs;
  }
  float x(engine::SceneNode* patch) { return patch->position().x; }
};

TEST_F(Chain, FollowsTheTableOfTheFirstPatches) {
  // Start: previous and current are the same instance.
  EXPECT_EQ(sequencer->goPreviousPatch, sequencer->goCurrentPatch);
  EXPECT_EQ(x(sequencer->goCurrentPatch), 0.0f);
  EXPECT_EQ(x(sequencer->goNextPatch), 3000.0f);
  EXPECT_EQ(sequencer->iCurrentPNum, 1);
  EXPECT_EQ(origins(), (std::vector<float>{0, 3000}));
  standAt(2999.0f);  // nothing can go while the runner is on patch 0
  EXPECT_EQ(origins(), (std::vector<float>{0, 3000}));

  finishPatch();
  EXPECT_EQ(x(sequencer->goPreviousPatch), 0.0f);
  EXPECT_EQ(x(sequencer->goCurrentPatch), 3000.0f);
  EXPECT_EQ(x(sequencer->goNextPatch), 6000.0f);
  EXPECT_EQ(sequencer->iCurrentPNum, 1);

  standAt(3100.0f);  // exactly at the threshold: stays
  EXPECT_EQ(origins(), (std::vector<float>{0, 3000, 6000}));
  EXPECT_EQ(sequencer->iCurrentPNum, 1);
  standAt(3100.01f);
  EXPECT_EQ(origins(), (std::vector<float>{3000, 6000}));
  EXPECT_EQ(sequencer->iCurrentPNum, 2);
  EXPECT_EQ(sequencer->goPreviousPatch, nullptr);
  standAt(5000.0f);
  EXPECT_EQ(sequencer->iCurrentPNum, 2);

  finishPatch();
  EXPECT_EQ(x(sequencer->goPreviousPatch), 3000.0f);
  EXPECT_EQ(x(sequencer->goCurrentPatch), 6000.0f);
  EXPECT_EQ(x(sequencer->goNextPatch), 9000.0f);
  standAt(6100.0f);
  EXPECT_EQ(origins(), (std::vector<float>{3000, 6000, 9000}));
  standAt(6100.5f);
  EXPECT_EQ(origins(), (std::vector<float>{6000, 9000}));
  EXPECT_EQ(sequencer->iCurrentPNum, 3);
}

TEST_F(Chain, ChangesFasterThanTheRunnerPassesKeepThreePatchesOut) {
  // The runner never gets past the clean-up threshold between changes (a runner far out,
  // where the threshold's sum rounds, or a jump through a whole patch): every change still
  // drops the patch two behind, and the pool keeps reusing its copies.
  for (int change = 1; change <= 6; ++change) {
    finishPatch();
    EXPECT_EQ(origins().size(), 3u) << "change " << change;
  }
  standAt(3100.01f);
  EXPECT_EQ(origins().size(), 2u);
  for (int change = 0; change < 50; ++change) finishPatch();
  EXPECT_LE(scene().rootCount(), 8u) << "the pool grew with the changes";
}

TEST_F(Chain, AsksTheElementGeneratorOncePerPatchChange) {
  EXPECT_EQ(generator->requests, 0);
  finishPatch();
  EXPECT_EQ(generator->requests, 1);
  standAt(3200.0f);
  finishPatch();
  EXPECT_EQ(generator->requests, 2);
}

// A patch with a start street: the prison stands in its place on the patch a run starts on,
// and every later patch shows it, the first patch's copy too when the pool hands it out again.
struct StartStreets : Chain {
  void SetUp() override {
    TrackFixture::SetUp();
    nlohmann::json patch = patchTemplate(straightRecord(), 3000.0f);
    patch["children"].push_back(
        {{"name", "Scenery"},
         {"children",
          {{{"name", "Block_01"}},
           {{"name", "StartStreet"}, {"children", {{{"name", "Block_01"}}}}}}}});
    writeTemplate("patches/Straight", patch);
    loadTrack({"patches/Straight"});
  }
  static bool shown(engine::SceneNode* patch) {
    engine::SceneNode* street = patch->find("Scenery/StartStreet");
    return street && street->activeInHierarchy();
  }
};

TEST_F(StartStreets, HiddenOnTheFirstPatchOnlyAndShownAgainOnItsReusedCopy) {
  engine::SceneNode* first = sequencer->goCurrentPatch;
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(shown(first));
  EXPECT_TRUE(shown(sequencer->goNextPatch));
  bool firstCopyReused = false;
  for (int change = 1; change <= 8; ++change) {
    SCOPED_TRACE(change);
    finishPatch();
    standAt(x(sequencer->goCurrentPatch) + 150.0f);
    // Patches behind the runner are put away; those he runs through show their street.
    EXPECT_TRUE(shown(sequencer->goCurrentPatch));
    EXPECT_TRUE(shown(sequencer->goNextPatch));
    firstCopyReused = firstCopyReused || sequencer->goNextPatch == first;
  }
  EXPECT_TRUE(firstCopyReused) << "the pool never handed the first patch's copy out again";
}

TEST_F(TrackFixture, CoveredDistanceIsTheSumOfTheLoadedLengths) {
  // Same geometry, different stored lengths: the sum shows which records were loaded.
  writeTemplate("patches/A", patchTemplate(straightRecord(), 3000.0f));
  writeTemplate("patches/B", patchTemplate(straightRecord(), 2950.5f));
  engine::Random::setSeed(7);
  loadTrack({"patches/A", "patches/B"});
  float expected = 0.0f;
  std::vector<float> seen;
  for (int n = 1; n <= 8; ++n) {
    const float length = game::CheckPointsMain::fPathLength;
    seen.push_back(length);
    expected += length;
    geometry->SetNextMidPointandRotation(length - 1.0f, 2.0f);
    player->setPosition({3000.0f * n + 150.0f, 0, 0});
    frames(1);
    EXPECT_FLOAT_EQ(sequencer->getCoveredDistance(), expected) << n;
  }
  EXPECT_NE(std::count(seen.begin(), seen.end(), 2950.5f), 0) << "draw both templates";
  EXPECT_NE(std::count(seen.begin(), seen.end(), 3000.0f), 0) << "draw both templates";
}

struct BadList {
  const char* name;
  nlohmann::json list;
  const char* message;
};

class PatchListLoadCheck : public TrackFixture, public ::testing::WithParamInterface<BadList> {};

TEST_P(PatchListLoadCheck, RejectsTheSceneWithOneClearMessage) {
  writeTemplate("patches/NoGroup", {{"name", "Patch"}, {"children", {{{"name", "Ground"}}}}});
  writeTemplate("patches/NoRecord",
                {{"name", "Patch"}, {"children", {{{"name", "MainCheckPoints"}}}}});
  const BadList& c = GetParam();
  nlohmann::json content = {
      {"nodes",
       {{{"name", "Player"},
         {"components", {{{"type", "PatchesRandomizer"}, {"patchesPrefabs", c.list}}}}}}}};
  try {
    loadScene(content.dump());
    FAIL() << "loaded";
  } catch (const engine::ContentError& e) {
    ASSERT_EQ(e.problems().size(), 1u) << e.what();
    EXPECT_NE(e.problems()[0].find("/nodes/0/components/0/patchesPrefabs"), std::string::npos)
        << e.what();
    EXPECT_NE(e.problems()[0].find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Track, PatchListLoadCheck,
    ::testing::Values(
        BadList{"Empty", nlohmann::json::array(), "at least one patch template"},
        BadList{"NoGroup",
                {"patches/NoGroup"},
                "\"patches/NoGroup\" has no direct child whose name contains \"CheckPoints\""},
        BadList{"NoRecord",
                {"patches/NoRecord"},
                "\"MainCheckPoints\" has no PathLineDrawer path record"},
        BadList{"NullEntry", {nullptr}, "entry 0 names no template"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
