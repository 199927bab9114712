// The bake through the component: control points as children, sorted by name as text, y
// dropped; the never-baked record; the preview's own naming; and the load checks that keep a
// record the geometry cannot use out of the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/scene/ContentLibrary.h"
#include "game/track/PathLineDrawer.h"
#include "game/track/TrackFixtures.h"

namespace {

using engine::Vec3;
using track_test::TrackFixture;

// Builds a patch with one control point group, hangs named nodes under it, then calls SetCPValues
// and reads the baked table and length back from the component. The nodes must be in place before
// that call, because the bake works from the children present at that moment. In the 53-slot
// table, slots 1 to 51 carry the path and slots 0 and 52 are the guides beyond its ends. The later
// tests skip the bake and write records straight into JSON templates, so that loading them either
// throws or passes.
struct Bake : TrackFixture {
  engine::SceneNode* group = nullptr;
  game::PathLineDrawer* drawer = nullptr;

  void SetUp() override {
    TrackFixture::SetUp();
    engine::SceneNode& patch = scene().createNode("Patch");
    group = &scene().createNode("CheckPoints", &patch);
    drawer = &group->addComponent<game::PathLineDrawer>();
  }
  // The position is in world space, so moving the group beforehand changes the node's local
  // position, not where it stands.
  void addCP(const char* name, Vec3 position) {
    scene().createNode(name, group).setPosition(position);
  }
};

TEST_F(Bake, ANeverBakedRecordHoldsFiftyThreeZeroPointsAndLength3000) {
  EXPECT_EQ(drawer->Parameterized_CPPositions.size(), 53u);
  for (const Vec3& p : drawer->Parameterized_CPPositions) EXPECT_EQ(p, Vec3{});
  EXPECT_EQ(static_cast<float>(drawer->fPathLength), 3000.0f);

  // Content that names the component without a record gets the same.
  writeTemplate(
      "patches/Unbaked",
      {{"name", "Patch"},
       {"children", {{{"name", "CheckPoints"}, {"components", {{{"type", "PathLineDrawer"}}}}}}}});
  const auto& t = engine->content().getTemplate("patches/Unbaked");
  // Reads the component in the stored template itself, so the defaults must be there after
  // loading, before any copy is made.
  const auto* stored = t.root().child("CheckPoints")->getComponent<game::PathLineDrawer>();
  EXPECT_EQ(stored->Parameterized_CPPositions.size(), 53u);
  EXPECT_EQ(static_cast<float>(stored->fPathLength), 3000.0f);
}

TEST_F(Bake, AStraightLineBakesToFiftyOneEvenPointsWithGuides) {
  addCP("CP_01", {0, 0, 0});
  // The control points are unevenly spaced, 1200 then 1800, so equal steps can only come from
  // resampling by distance.
  addCP("CP_02", {1200, 0, 0});
  addCP("CP_03", {3000, 0, 0});
  drawer->SetCPValues();
  const auto& pts = drawer->Parameterized_CPPositions;
  ASSERT_EQ(pts.size(), 53u);
  EXPECT_EQ(pts[1], (Vec3{0, 0, 0}));
  EXPECT_EQ(pts[51], (Vec3{3000, 0, 0}));
  // Fifty gaps between slots 1 and 51 share 3000, which makes 60 each; the guide slots are left
  // out.
  for (int i = 1; i < 51; ++i) EXPECT_NEAR(pts[i + 1].x - pts[i].x, 60.0f, 0.5f) << i;
  EXPECT_NEAR(drawer->fPathLength, 3000.0f, 0.5f);
}

TEST_F(Bake, NamesSortAsTextSoCP10ComesBeforeCP2) {
  // Numeric order would run 0 -> 3000 -> 1000 and end at 1000.
  addCP("CP_1", {0, 0, 0});
  addCP("CP_2", {1000, 0, 0});
  addCP("CP_10", {3000, 0, 0});
  drawer->SetCPValues();
  // Text order compares '1' with '2' at the fourth character, so the path visits CP_1, CP_10,
  // CP_2, at x = 0, 3000, 1000, and ends at 1000.
  EXPECT_EQ(drawer->Parameterized_CPPositions[51], (Vec3{1000, 0, 0}));
  float farthest = 0.0f;
  // The end slot alone would not show that CP_10 was visited. Samples need not land exactly on
  // 3000, hence the limit of 2990.
  for (const Vec3& p : drawer->Parameterized_CPPositions) farthest = std::max(farthest, p.x);
  EXPECT_GT(farthest, 2990.0f);
}

TEST_F(Bake, ADuplicateNameDropsTheSecondNode) {
  addCP("CP_01", {0, 0, 0});
  addCP("CP_02", {1500, 0, 0});
  addCP("CP_02", {1500, 0, 400});  // lost: both CP_02 slots get the first node
  addCP("CP_03", {3000, 0, 0});
  drawer->SetCPValues();
  // If the second CP_02 took part, its z of 400 would bend the path away from z = 0.
  for (const Vec3& p : drawer->Parameterized_CPPositions) EXPECT_EQ(p.z, 0.0f);
  EXPECT_EQ(drawer->Parameterized_CPPositions[51], (Vec3{3000, 0, 0}));
}

TEST_F(Bake, HeightsAreDroppedFromThePathButKeptInThePreview) {
  addCP("CP_01", {0, 50, 0});
  addCP("CP_02", {1500, -20, 100});
  addCP("CP_03", {3000, 80, 0});
  drawer->SetCPValues();
  for (const Vec3& p : drawer->Parameterized_CPPositions) EXPECT_EQ(p.y, 0.0f);
  const auto preview = drawer->previewPoints();
  ASSERT_EQ(preview.size(), 3u);
  EXPECT_EQ(preview[1], (Vec3{1500, -20, 100}));
}

TEST_F(Bake, WorldPositionsOfTheControlPointsAreBaked) {
  group->setLocalPosition({0, 0, 40});
  addCP("CP_01", {0, 0, 40});
  addCP("CP_02", {3000, 0, 40});
  drawer->SetCPValues();
  // The node's local z is 0 here, so a bake from local positions would give 0 instead of 40.
  EXPECT_EQ(drawer->Parameterized_CPPositions[1], (Vec3{0, 0, 40}));
  EXPECT_EQ(group->child("CP_02")->localPosition(), (Vec3{3000, 0, 0}));
}

TEST_F(Bake, AClosedLoopBakesWithGuidesAcrossTheSeam) {
  addCP("CP_01", {0, 0, 0});
  addCP("CP_02", {1000, 0, 0});
  addCP("CP_03", {1000, 0, 1000});
  addCP("CP_04", {0, 0, 1000});
  addCP("CP_05", {0, 0, 0});
  drawer->SetCPValues();
  const auto& pts = drawer->Parameterized_CPPositions;
  EXPECT_EQ(pts[1], pts[51]);
  // Slots 1 and 51 are the same place, so the guide before the start is the last point before the
  // seam, and the guide after the end is the first point past it.
  EXPECT_EQ(pts[0], pts[50]);
  EXPECT_EQ(pts[52], pts[2]);
}

TEST_F(Bake, FewerThanTwoControlPointsLeaveTheRecordAsItWas) {
  addCP("CP_01", {10, 0, 0});
  // A value other than the default 3000 tells an untouched record from one reset to its defaults.
  drawer->fPathLength = 1234.0f;
  engine::CaptureLog log;
  drawer->SetCPValues();
  EXPECT_EQ(static_cast<float>(drawer->fPathLength), 1234.0f);
  EXPECT_EQ(drawer->Parameterized_CPPositions.size(), 53u);
  EXPECT_TRUE(log.contains("needs at least 2")) << (log.lines().empty() ? "" : log.lines()[0]);
}

TEST_F(Bake, ThePreviewReadsCP01UpToTheChildCountAndStopsAtAGap) {
  EXPECT_TRUE(drawer->previewPoints().empty());
  addCP("CP_02", {1, 0, 0});
  EXPECT_TRUE(drawer->previewPoints().empty()) << "no CP_01";
  addCP("CP_01", {0, 0, 0});
  addCP("CP_04", {3, 0, 0});
  // Three children allow up to CP_03, but that name is missing, so CP_04 is not reached.
  EXPECT_EQ(drawer->previewPoints().size(), 2u);
  for (int i = 5; i <= 11; ++i)
    addCP(("CP_" + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str(), {});
  // Filling the gap makes eleven children, CP_01 to CP_11, and the preview now runs through them
  // all.
  addCP("CP_03", {2, 0, 0});
  EXPECT_EQ(drawer->previewPoints().size(), 11u);
}

// A null points or length leaves that key out of the JSON, so each case breaks one field only;
// name becomes part of the test's name and must be unique and alphanumeric.
struct BadRecord {
  const char* name;
  nlohmann::json points;
  nlohmann::json length;
  const char* field;
};

class RecordLoadCheck : public TrackFixture, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(RecordLoadCheck, RejectsTheTemplateNamingTheField) {
  const BadRecord& c = GetParam();
  nlohmann::json drawerJson = {{"type", "PathLineDrawer"}};
  if (!c.points.is_null()) drawerJson["Parameterized_CPPositions"] = c.points;
  if (!c.length.is_null()) drawerJson["fPathLength"] = c.length;
  writeTemplate(
      "patches/Bad",
      {{"name", "Patch"}, {"children", {{{"name", "CheckPoints"}, {"components", {drawerJson}}}}}});
  try {
    engine->content().getTemplate("patches/Bad");
    FAIL() << "loaded";
  } catch (const engine::ContentError& e) {
    const std::string text = e.what();
    // The message has to lead to the file, the place inside its JSON and the component's field.
    EXPECT_NE(text.find("Bad.json"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("/components/0/") + c.field), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("PathLineDrawer.") + c.field), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Track, RecordLoadCheck,
    ::testing::Values(
        BadRecord{
            "ThreePoints", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr, "Parameterized_CPPositions"},
        BadRecord{"NoPoints", nlohmann::json::array(), nullptr, "Parameterized_CPPositions"},
        BadRecord{"ZeroLength", nullptr, 0, "fPathLength"},
        BadRecord{"NegativeLength", nullptr, -5.5, "fPathLength"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sections number the points less three, so four points give one, from x = 0 to 3000 with a guide
// on either side; three would give none.
TEST_F(TrackFixture, AFourPointRecordIsTheSmallestThatLoads) {
  writeTemplate("patches/Small", track_test::patchTemplate(
                                     {{-1, 0, 0}, {0, 0, 0}, {3000, 0, 0}, {3001, 0, 0}}, 3000.0f));
  EXPECT_NO_THROW(engine->content().getTemplate("patches/Small"));
}

}  // namespace
