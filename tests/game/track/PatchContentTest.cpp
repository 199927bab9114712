// The shipped patch templates and the bake command: every template loads and passes
// `getaway-bake --check` and lines its street on both sides; the check names each broken rule;
// a bake rewrites only the record.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "game/track/PatchTemplateList.h"
#include "game/track/TrackFixtures.h"
#include "support/BrowserBuild.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;

const fs::path kTemplates = fs::path(GETAWAY_SOURCE_DIR) / "assets" / "templates";
const std::string kBake = std::string(GETAWAY_BUILD_DIR) + "/getaway-bake";

std::vector<fs::path> shippedPatches() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kTemplates / "patches"))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

using testing_support::ToolRun;

ToolRun run(const std::string& arguments) {
  return testing_support::runTool(kBake, arguments);
}

// Built by appending: GCC's optimiser misreads a one-letter literal before a string as an
// overlapping copy.
std::string quoted(const fs::path& p) {
  return std::string(1, '\'').append(p.string()).append(1, '\'');
}

TEST(PatchContent, EveryShippedTemplatePassesTheBakeCheck) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  const auto files = shippedPatches();
  ASSERT_GE(files.size(), 6u);
  std::string arguments = "--check";
  for (const auto& f : files) {
    arguments += ' ';
    arguments += quoted(f);
  }
  const ToolRun r = run(arguments);
  EXPECT_EQ(r.code, 0) << r.output;
}

TEST(PatchContent, EveryShippedTemplateLoadsWithGroundOnTheGroundLayers) {
  track_test::registerTrackTestTypes();
  engine::ContentLibrary library(kTemplates);
  std::vector<std::string> resources;
  bool sawLayer12 = false;
  for (const auto& f : shippedPatches()) {
    const std::string resource = "patches/" + f.stem().string();
    resources.push_back(resource);
    SCOPED_TRACE(resource);
    const engine::Template* t = nullptr;
    try {
      t = &library.getTemplate(resource);
    } catch (const engine::ContentError& e) {
      FAIL() << e.what();
    }
    ASSERT_NE(game::findCheckPointsGroup(t->root()), nullptr);
    const engine::SceneNode* ground = t->root().child("Ground");
    ASSERT_NE(ground, nullptr);
    ASSERT_GT(ground->childCount(), 0u);
    for (size_t i = 0; i < ground->childCount(); ++i) {
      const engine::SceneNode* strip = ground->childAt(i);
      EXPECT_TRUE(strip->layer() == 9 || strip->layer() == 12) << strip->name();
      sawLayer12 = sawLayer12 || strip->layer() == 12;
      const auto* mesh = strip->getComponent<engine::MeshRenderer>();
      const auto* collider = strip->getComponent<engine::MeshCollider>();
      ASSERT_NE(mesh, nullptr);
      ASSERT_NE(collider, nullptr);
      EXPECT_EQ(mesh->shape, engine::MeshShape::Triangles);
      EXPECT_EQ(mesh->vertices, collider->vertices);
      EXPECT_EQ(mesh->indices, collider->indices);
      // Pairs of vertices across world z, 48 apart.
      for (size_t v = 0; v + 1 < mesh->vertices.size(); v += 2)
        EXPECT_NEAR(mesh->vertices[v].z - mesh->vertices[v + 1].z, 48.0f, 1e-3f);
    }
  }
  EXPECT_TRUE(sawLayer12);
  // A sequencer over all of them passes its load check.
  nlohmann::json list = resources;
  testing_support::TempDir dir;
  const fs::path scene = dir.write(
      "scene.json",
      nlohmann::json{
          {"templates", kTemplates.string()},
          {"nodes",
           {{{"name", "Player"},
             {"components", {{{"type", "PatchesRandomizer"}, {"patchesPrefabs", list}}}}}}}}
          .dump());
  EXPECT_NO_THROW(library.readScene(scene));
}

// The street along every shipped patch: from the patch's start, buildings line both sides with
// no gap wider than a yard, except where the road is a bridge deck, which has water on both
// sides; every building stands on the ground and the water lies on the lots' bottom. The
// buildings along the first 170 of the road, beside the prison's walls, all belong to the start
// street, the group the game leaves out on the patch a run starts on, and that group holds
// nothing else.
TEST(PatchContent, EveryShippedTemplateLinesBothSidesOfItsStreet) {
  struct Piece {
    std::string kind;  // the name without its number
    Vec3 at, size;
    float yaw;         // degrees
    bool startStreet;  // in the start street's group
  };
  for (const auto& f : shippedPatches()) {
    SCOPED_TRACE(f.filename().string());
    std::ifstream in(f);
    const nlohmann::json t = nlohmann::json::parse(in);
    std::vector<Vec3> record;
    std::vector<std::pair<float, float>> decks;  // world x ranges of the layer-12 ground
    std::vector<Piece> pieces;
    auto vec = [](const nlohmann::json& v) {
      return Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    };
    for (const auto& part : t["children"]) {
      if (part["name"] == "CheckPoints")
        for (const auto& p : part["components"][0]["Parameterized_CPPositions"])
          record.push_back(vec(p));
      if (part["name"] == "Ground")
        for (const auto& strip : part["children"]) {
          if (strip.value("layer", 9) != 12) continue;
          float lo = 1e30f, hi = -1e30f;
          for (const auto& v : strip["components"][0]["vertices"]) {
            lo = std::min(lo, v[0].get<float>());
            hi = std::max(hi, v[0].get<float>());
          }
          decks.push_back({lo, hi});
        }
      if (part["name"] == "Scenery") {
        // Pieces are the nodes with a size, at any depth below the scenery's groups.
        std::function<void(const nlohmann::json&, bool)> collect = [&](const nlohmann::json& n,
                                                                       bool start) {
          start = start || n.value("name", "") == "StartStreet";
          if (n.contains("scale")) {
            const std::string name = n["name"];
            pieces.push_back({name.substr(0, name.find_last_of('_')), vec(n["position"]),
                              vec(n["scale"]), n.contains("euler") ? vec(n["euler"]).y : 0.0f,
                              start});
          }
          for (const auto& c : n.value("children", nlohmann::json::array())) collect(c, start);
        };
        collect(part, false);
      }
    }
    ASSERT_GE(record.size(), 2u);
    const float endX = record.back().x;
    // The path's z where it passes world x (it runs toward +x).
    auto pathZ = [&](float x) {
      for (size_t i = 1; i < record.size(); ++i)
        if (record[i].x >= x) {
          const float k = (x - record[i - 1].x) / std::max(record[i].x - record[i - 1].x, 1e-6f);
          return record[i - 1].z + (record[i].z - record[i - 1].z) * k;
        }
      return record.back().z;
    };
    auto onDeck = [&](float from, float to, float margin) {
      for (const auto& [lo, hi] : decks)
        if (from >= lo - margin && to <= hi + margin) return true;
      return false;
    };
    for (int side : {1, -1}) {
      SCOPED_TRACE(side > 0 ? "left" : "right");
      std::vector<std::pair<float, float>> fronts;  // world x ranges of the buildings
      std::vector<float> water(decks.size(), 0.0f);
      for (const Piece& p : pieces) {
        if ((p.at.z - pathZ(p.at.x)) * static_cast<float>(side) <= 0) continue;
        const float turn = std::fabs(p.yaw > 180 ? p.yaw - 360 : p.yaw) * 3.14159265f / 180;
        const float reach = 0.5f * (p.size.x * std::cos(turn) + p.size.z * std::sin(turn));
        if (p.kind == "Building") {
          EXPECT_NEAR(p.at.y - p.size.y * 0.5f, 0.0f, 0.02f) << "a building off the ground";
          fronts.push_back({p.at.x - reach, p.at.x + reach});
          if (p.at.x - reach < 169.0f && !p.startStreet)
            ADD_FAILURE() << "a building at x " << p.at.x << " beside the prison";
        }
        const bool startStreetKind = p.kind == "Building" || p.kind == "ShopFront" ||
                                     p.kind == "Awning" || p.kind == "ShopSign" ||
                                     p.kind == "Windows" || p.kind == "BillboardLeg" ||
                                     p.kind == "Billboard" || p.kind == "Fence";
        if (p.startStreet && (!startStreetKind || p.at.x + reach > 171.0f))
          ADD_FAILURE() << "a " << p.kind << " at x " << p.at.x << " in the start street";
        if (p.kind == "River") {
          EXPECT_NEAR(p.at.y - p.size.y * 0.5f, -1.0f, 0.02f) << "water off the lots' bottom";
          for (size_t d = 0; d < decks.size(); ++d)
            if (p.at.x > decks[d].first && p.at.x < decks[d].second) water[d] += p.size.x;
        }
      }
      std::sort(fronts.begin(), fronts.end());
      // From the patch's start (where the last patch's buildings ended) to near its end.
      float covered = 0.0f;
      for (const auto& [from, to] : fronts) {
        if (from - covered > 30.0f) {
          EXPECT_TRUE(onDeck(covered, from, 60.0f))
              << "no buildings from x " << covered << " to " << from;
        }
        covered = std::max(covered, to);
      }
      EXPECT_TRUE(endX - 90.0f - covered < 30.0f || onDeck(covered, endX - 90.0f, 60.0f))
          << "no buildings from x " << covered << " on";
      for (size_t d = 0; d < decks.size(); ++d)
        EXPECT_GE(water[d], 0.95f * (decks[d].second - decks[d].first)) << "water by the deck";
    }
  }
}

// The prison's walls and towers (in the game scene) stand beside the start of whichever
// template a run starts on, where the start street is left out: none of them may reach into a
// piece of the street that stays, such as the side of the first building past the walls.
TEST(PatchContent, ThePrisonStandsClearOfTheStreetOnEveryTemplate) {
  // A box turned about y: its middle, half its size and its turn, radians.
  struct Box {
    std::string name;
    Vec3 at, half;
    float yaw;
  };
  auto vec = [](const nlohmann::json& v) {
    return Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  };
  auto boxOf = [&](const nlohmann::json& n) {
    const float yaw = n.contains("euler") ? vec(n["euler"]).y * 3.14159265f / 180 : 0.0f;
    return Box{n["name"], vec(n["position"]), vec(n["scale"]) * 0.5f, yaw};
  };
  // Two boxes overlap (by more than a hair) when no axis of either footprint separates them
  // and their heights overlap.
  auto overlap = [](const Box& a, const Box& b) {
    constexpr float kHair = 0.01f;
    if (a.at.y + a.half.y <= b.at.y - b.half.y + kHair) return false;
    if (b.at.y + b.half.y <= a.at.y - a.half.y + kHair) return false;
    // A box's local x and z on the ground, where a turn by yaw about y takes them.
    auto axes = [](const Box& k) {
      const float c = std::cos(k.yaw), s = std::sin(k.yaw);
      return std::array<std::pair<float, float>, 2>{{{c, -s}, {s, c}}};
    };
    auto reach = [&](const Box& k, std::pair<float, float> axis) {
      const auto [x, z] = axes(k);
      return k.half.x * std::fabs(x.first * axis.first + x.second * axis.second) +
             k.half.z * std::fabs(z.first * axis.first + z.second * axis.second);
    };
    for (const Box* k : {&a, &b})
      for (const auto& axis : axes(*k)) {
        const float apart =
            std::fabs((b.at.x - a.at.x) * axis.first + (b.at.z - a.at.z) * axis.second);
        if (apart >= reach(a, axis) + reach(b, axis) - kHair) return false;
      }
    return true;
  };

  std::ifstream sceneFile(fs::path(GETAWAY_SOURCE_DIR) / "assets" / "scenes" / "game.json");
  const nlohmann::json scene = nlohmann::json::parse(sceneFile);
  std::vector<Box> prison;
  for (const auto& n : scene["nodes"])
    if (n["name"] == "Prison")
      for (const auto& part : n["children"]) prison.push_back(boxOf(part));
  ASSERT_GE(prison.size(), 6u) << "no prison walls in the game scene";

  for (const auto& f : shippedPatches()) {
    SCOPED_TRACE(f.filename().string());
    std::ifstream in(f);
    const nlohmann::json t = nlohmann::json::parse(in);
    std::vector<Box> street;
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& n) {
      if (n.value("name", "") == "StartStreet") return;
      if (n.contains("scale")) street.push_back(boxOf(n));
      for (const auto& c : n.value("children", nlohmann::json::array())) collect(c);
    };
    for (const auto& part : t["children"])
      if (part["name"] == "Scenery") collect(part);
    ASSERT_FALSE(street.empty());
    for (const Box& wall : prison)
      for (const Box& piece : street)
        EXPECT_FALSE(overlap(wall, piece)) << wall.name << " reaches into " << piece.name
                                           << " at x " << piece.at.x << ", z " << piece.at.z;
  }
}

// A copy of a shipped template below a temp templates folder, with its JSON at hand.
struct BakeCommand : ::testing::Test {
  testing_support::TempDir dir;
  fs::path file;
  nlohmann::ordered_json json;

  void SetUp() override {
    file = dir.path() / "templates" / "patches" / "Copy.json";
    fs::create_directories(file.parent_path());
    fs::copy_file(kTemplates / "patches" / "Straight.json", file);
    // The window grids the street's buildings use.
    fs::copy(kTemplates / "scenery", dir.path() / "templates" / "scenery");
    std::ifstream in(file);
    json = nlohmann::ordered_json::parse(in);
  }
  nlohmann::ordered_json& group() { return json["children"][0]; }
  nlohmann::ordered_json& record() { return group()["components"][0]; }
  void save() { std::ofstream(file) << json.dump(2); }
  std::string text() {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(BakeCommand, TheCheckNamesEveryBrokenRule) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  // The last control point 200 too far and off to the side, baked: not joined, too far.
  group()["children"][3]["position"] = {3200, 0, 30};
  save();
  ASSERT_EQ(run(quoted(file)).code, 0);
  ToolRun r = run("--check " + quoted(file));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("is not 3000 along x from the first"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("it must stay below 3100"), std::string::npos) << r.output;

  // A control point moved after the bake: the record is stale.
  json = nlohmann::ordered_json::parse(text());
  group()["children"][3]["position"] = {3000, 0, 0};
  save();
  r = run("--check " + quoted(file));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("does not match its control points"), std::string::npos) << r.output;

  // A length of 0 and a short table: the loader refuses it too.
  record()["fPathLength"] = 0;
  record()["Parameterized_CPPositions"] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  save();
  r = run("--check " + quoted(file));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("holds 3 points; a baked record has 53"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("fPathLength is 0; it must be above 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("does not load"), std::string::npos) << r.output;

  // A never-baked record: 53 zero points that lead nowhere.
  record().erase("fPathLength");
  record().erase("Parameterized_CPPositions");
  save();
  r = run("--check " + quoted(file));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("never reaches local x 100"), std::string::npos) << r.output;
}

TEST_F(BakeCommand, ABakeRewritesTheRecordAndNothingElse) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  const std::string before = text();
  ASSERT_EQ(run(quoted(file)).code, 0);
  EXPECT_EQ(text(), before) << "an up-to-date record bakes to the same bytes";

  group()["children"][1]["position"] = {1000, 0, 40};
  record()["fPathLength"] = 0;  // a broken record does not stop the bake
  save();
  const nlohmann::ordered_json edited = json;
  const ToolRun r = run(quoted(file) + " --preview " + quoted(dir.path() / "preview.svg"));
  ASSERT_EQ(r.code, 0) << r.output;
  const auto baked = nlohmann::ordered_json::parse(text());
  nlohmann::ordered_json withoutRecord = baked, editedWithoutRecord = edited;
  for (auto* j : {&withoutRecord, &editedWithoutRecord}) {
    (*j)["children"][0]["components"][0].erase("Parameterized_CPPositions");
    (*j)["children"][0]["components"][0].erase("fPathLength");
  }
  EXPECT_EQ(withoutRecord, editedWithoutRecord);
  const auto& newRecord = baked["children"][0]["components"][0];
  EXPECT_GT(newRecord["fPathLength"].get<float>(), 3000.0f);
  EXPECT_EQ(newRecord["Parameterized_CPPositions"].size(), 53u);
  EXPECT_TRUE(fs::exists(dir.path() / "preview.svg"));
  EXPECT_EQ(run("--check " + quoted(file)).code, 0);
}

TEST(BakeCommandLine, UnknownOptionsAndNoTemplatesAreUsageErrors) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  EXPECT_EQ(run("--frobnicate x.json").code, 2);
  EXPECT_EQ(run("").code, 2);
  const ToolRun missing = run("/nonexistent/patch.json");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.output.find("cannot be read"), std::string::npos) << missing.output;
}

}  // namespace
