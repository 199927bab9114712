// patch-builder: makes patch templates from compact descriptions (assets/patches/*.json):
// the control points, the pit ranges, the stretches of layer-12 ground and the scenery. Each
// template gets its control-point group with the baked path record, ground strips that
// follow the baked path (mesh and collider, 48 wide across world z, gaps at the pits) and
// walls and buildings along both sides. getaway-bake --check verifies what it writes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ContentJson.h"
#include "engine/scene/ContentLibrary.h"
#include "game/track/PathMath.h"

namespace fs = std::filesystem;
using engine::Vec3;
using tools::Json;
using tools::number;
using tools::vec3;

namespace {

namespace path = game::path;

// Ground: lane centres lie 16 apart across the path and elements sit at z offsets of 15, so
// a strip 48 wide across world z holds all three lanes with a margin.
constexpr float kHalfWidth = 24.0f;
// Length of one strip segment along the path, world units.
constexpr float kSegment = 20.0f;
// Strips run this far past the patch's ends, so that two patches overlap at the seam.
constexpr float kSeamOverlap = 2.0f;
constexpr int kGroundLayer = 9;
constexpr int kSecondGroundLayer = 12;
// Above this heading the lanes, offset along world z, crowd together.
constexpr float kPlayableHeading = 20.0f;

const Vec3 kAsphalt{0.30f, 0.31f, 0.34f};
const Vec3 kBridgeDeck{0.50f, 0.38f, 0.24f};
const Vec3 kConcrete{0.62f, 0.61f, 0.58f};

const char* const kUsage =
    "usage: patch-builder [--out DIR] DESCRIPTION.json...\n"
    "  writes DIR/<name>.json for each description (DIR defaults to the assets'\n"
    "  templates/patches folder).\n";

struct Range {
  float from, to;
};

struct Description {
  std::string name;
  std::vector<Vec3> controlPoints;
  std::vector<Range> pits;
  std::vector<Range> secondLayer;
  bool walls = true;
  bool buildings = true;
  uint32_t seed = 1;
};

// A small deterministic generator for the scenery, so that a description always builds the
// same template.
struct SceneryRandom {
  uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float between(float lo, float hi) { return lo + (hi - lo) * next(); }
};

bool readRanges(const Json& j, const char* key, std::vector<Range>& out, std::string& error) {
  if (!j.contains(key)) return true;
  for (const Json& r : j[key]) {
    if (!r.is_array() || r.size() != 2 || !r[0].is_number() || !r[1].is_number() ||
        r[0].get<float>() >= r[1].get<float>()) {
      error = std::string(key) + ": expected [from x, to x] pairs with from < to";
      return false;
    }
    out.push_back({r[0].get<float>(), r[1].get<float>()});
  }
  return true;
}

bool readDescription(const fs::path& file, Description& d, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  Json j;
  try {
    j = Json::parse(in);
  } catch (const std::exception& e) {
    error = std::string("is not JSON: ") + e.what();
    return false;
  }
  d.name = j.value("name", file.stem().string());
  if (!j.contains("controlPoints") || !j["controlPoints"].is_array() ||
      j["controlPoints"].size() < 2 || j["controlPoints"].size() > 99) {
    error = "controlPoints: expected 2 to 99 [x, z] points";
    return false;
  }
  for (const Json& p : j["controlPoints"]) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      error = "controlPoints: expected [x, z] points";
      return false;
    }
    d.controlPoints.push_back({p[0].get<float>(), 0.0f, p[1].get<float>()});
  }
  if (!readRanges(j, "pits", d.pits, error) || !readRanges(j, "layer12", d.secondLayer, error))
    return false;
  if (j.contains("scenery")) {
    const Json& s = j["scenery"];
    d.walls = s.value("walls", true);
    d.buildings = s.value("buildings", true);
    d.seed = s.value("seed", 1u);
  }
  return true;
}

// The parameter at which the path first reaches world x `x` (the path runs toward +x).
float parameterAtX(const std::vector<Vec3>& record, float x) {
  float lo = 0.0f, hi = 1.0f;
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    (path::Interp(record, mid).x < x ? lo : hi) = mid;
  }
  return 0.5f * (lo + hi);
}

Json boxNode(const std::string& name, Vec3 centre, Vec3 size, float yaw, Vec3 colour) {
  return {{"name", name},
          {"position", vec3(centre)},
          {"euler", vec3({0.0f, yaw, 0.0f})},
          {"scale", vec3(size)},
          {"components",
           Json::array({{{"type", "MeshRenderer"}, {"shape", 0}, {"color", vec3(colour)}}})}};
}

// One ground strip from parameter a to b: vertex pairs across world z at every segment.
Json stripNode(const std::string& name, const std::vector<Vec3>& record, float length, float a,
               float b, int layer, Vec3 colour) {
  const int segments = std::max(1, static_cast<int>(std::ceil((b - a) * length / kSegment)));
  Json vertices = Json::array();
  Json indices = Json::array();
  for (int k = 0; k <= segments; ++k) {
    const float t = a + (b - a) * static_cast<float>(k) / static_cast<float>(segments);
    Vec3 p = path::Interp(record, t);
    if (k == 0 && a == 0.0f) p.x -= kSeamOverlap;
    if (k == segments && b == 1.0f) p.x += kSeamOverlap;
    vertices.push_back(vec3({p.x, 0.0f, p.z + kHalfWidth}));  // left of the runner, 2k
    vertices.push_back(vec3({p.x, 0.0f, p.z - kHalfWidth}));  // right, 2k + 1
    if (k > 0) {
      const int l0 = 2 * (k - 1), r0 = l0 + 1, l1 = 2 * k, r1 = l1 + 1;
      // Counter-clockwise seen from above.
      for (int i : {r0, r1, l1, r0, l1, l0}) indices.push_back(i);
    }
  }
  return {
      {"name", name},
      {"layer", layer},
      {"components",
       Json::array({{{"type", "MeshRenderer"},
                     {"shape", 4},
                     {"color", vec3(colour)},
                     {"vertices", vertices},
                     {"indices", indices}},
                    {{"type", "MeshCollider"}, {"vertices", vertices}, {"indices", indices}}})}};
}

// Dashed lines between the lanes (8 either side of the path), drawn only: one mesh per ground
// strip, a hair above the ground so that they never fight it for depth.
Json laneMarkingsNode(const std::string& name, const std::vector<Vec3>& record, float length,
                      float a, float b) {
  constexpr float kDash = 10.0f, kGap = 14.0f, kHalfLine = 0.45f, kLift = 0.05f;
  Json vertices = Json::array();
  Json indices = Json::array();
  int quads = 0;
  const float span = (b - a) * length;
  for (float s = kGap * 0.5f; s + kDash <= span; s += kDash + kGap) {
    const Vec3 p = path::Interp(record, a + s / length);
    const Vec3 q = path::Interp(record, a + (s + kDash) / length);
    for (float lane : {8.0f, -8.0f}) {
      const int base = 4 * quads++;
      vertices.push_back(vec3({p.x, kLift, p.z + lane + kHalfLine}));
      vertices.push_back(vec3({p.x, kLift, p.z + lane - kHalfLine}));
      vertices.push_back(vec3({q.x, kLift, q.z + lane + kHalfLine}));
      vertices.push_back(vec3({q.x, kLift, q.z + lane - kHalfLine}));
      for (int i : {base + 1, base + 3, base + 2, base + 1, base + 2, base}) indices.push_back(i);
    }
  }
  return {{"name", name},
          {"components", Json::array({{{"type", "MeshRenderer"},
                                       {"shape", 4},
                                       {"color", vec3({0.92f, 0.92f, 0.85f})},
                                       {"vertices", vertices},
                                       {"indices", indices}}})}};
}

std::string numbered(const std::string& prefix, int n) {
  return prefix + (n < 10 ? "0" : "") + std::to_string(n);
}

bool build(const Description& d, Json& out, std::string& error) {
  const std::vector<Vec3> guided = path::PathControlPointGenerator(d.controlPoints);
  const std::vector<Vec3> record = path::ParameterizeCPs(guided);
  const float length = path::PathLength(record);

  // The path must run toward +x for the ranges given in x to mean anything.
  float previousX = -1e30f;
  float steepest = 0.0f;
  for (int i = 0; i <= 2000; ++i) {
    const float t = static_cast<float>(i) / 2000.0f;
    const Vec3 p = path::Interp(record, t);
    if (p.x <= previousX) {
      error = "the path turns back along x near x " + std::to_string(p.x);
      return false;
    }
    previousX = p.x;
    const Vec3 dir = path::Interp(record, t + 0.001f) - path::Interp(record, t - 0.001f);
    steepest = std::max(steepest, std::fabs(path::signedHeading(dir)));
  }
  if (steepest > kPlayableHeading) {
    error = "the path turns to " + std::to_string(steepest) +
            " degrees; lanes offset along world z need it within 20";
    return false;
  }

  Json group = {{"name", "CheckPoints"}};
  Json points = Json::array();
  for (const Vec3& p : record) points.push_back(vec3(p));
  group["components"] = Json::array({{{"type", "PathLineDrawer"},
                                      {"Parameterized_CPPositions", points},
                                      {"fPathLength", number(length)}}});
  Json cps = Json::array();
  for (size_t i = 0; i < d.controlPoints.size(); ++i)
    cps.push_back({{"name", numbered("CP_", static_cast<int>(i) + 1)},
                   {"position", vec3(d.controlPoints[i])}});
  group["children"] = cps;

  // Break the ground at every pit and second-layer edge.
  std::vector<float> cuts = {0.0f, 1.0f};
  for (const auto* ranges : {&d.pits, &d.secondLayer})
    for (const Range& r : *ranges) {
      cuts.push_back(parameterAtX(record, r.from));
      cuts.push_back(parameterAtX(record, r.to));
    }
  std::sort(cuts.begin(), cuts.end());
  auto inside = [&](const std::vector<Range>& ranges, float x) {
    for (const Range& r : ranges)
      if (x > r.from && x < r.to) return true;
    return false;
  };
  Json ground = {{"name", "Ground"}, {"children", Json::array()}};
  Json markings = {{"name", "LaneMarkings"}, {"children", Json::array()}};
  int strips = 0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const float a = cuts[i], b = cuts[i + 1];
    if (b - a < 1e-6f) continue;
    const float midX = path::Interp(record, 0.5f * (a + b)).x;
    if (inside(d.pits, midX)) continue;
    const bool second = inside(d.secondLayer, midX);
    ground["children"].push_back(stripNode(numbered("Strip_", ++strips), record, length, a, b,
                                           second ? kSecondGroundLayer : kGroundLayer,
                                           second ? kBridgeDeck : kAsphalt));
    markings["children"].push_back(
        laneMarkingsNode(numbered("LaneMarkings_", strips), record, length, a, b));
  }

  Json scenery = {{"name", "Scenery"}, {"children", Json::array()}};
  SceneryRandom random{d.seed};
  if (d.walls) {
    // Low walls at the edges of the ground, one segment every 100 along the path.
    const int segments = static_cast<int>(std::ceil(length / 100.0f));
    for (int k = 0; k < segments; ++k) {
      const float a = static_cast<float>(k) / segments, b = static_cast<float>(k + 1) / segments;
      const Vec3 p = path::Interp(record, a), q = path::Interp(record, b);
      const Vec3 mid = (p + q) * 0.5f;
      const float yaw = -path::signedHeading(q - p);
      const float run = Vec3::distance(p, q) + 0.5f;
      for (int side : {1, -1}) {
        scenery["children"].push_back(boxNode(
            numbered(side > 0 ? "WallLeft_" : "WallRight_", k + 1),
            {mid.x, 3.0f, mid.z + side * (kHalfWidth + 1.5f)}, {run, 6.0f, 2.0f}, yaw, kConcrete));
      }
    }
  }
  if (d.buildings) {
    // Blocks behind the walls, leaving the ends clear so that neighbouring patches never
    // overlap their buildings.
    int n = 0;
    for (int side : {1, -1}) {
      for (float s = 60.0f; s < length - 60.0f; s += random.between(90.0f, 140.0f)) {
        const float t = s / length;
        const Vec3 p = path::Interp(record, t);
        const Vec3 dir = path::Interp(record, t + 0.001f) - path::Interp(record, t - 0.001f);
        const Vec3 size{random.between(40.0f, 80.0f), random.between(30.0f, 110.0f),
                        random.between(24.0f, 40.0f)};
        const float offset = kHalfWidth + 8.0f + size.z / 2.0f + random.between(0.0f, 20.0f);
        const float shade = random.between(0.35f, 0.75f);
        const Vec3 colour{shade, shade * random.between(0.8f, 1.0f),
                          shade * random.between(0.7f, 1.0f)};
        scenery["children"].push_back(boxNode(numbered("Building_", ++n),
                                              {p.x, size.y / 2.0f, p.z + side * offset}, size,
                                              -path::signedHeading(dir), colour));
      }
    }
  }

  out = {{"name", d.name}, {"children", Json::array({group, ground, markings, scenery})}};
  std::cout << d.name << ": path length " << length << ", " << strips << " ground strips, "
            << scenery["children"].size() << " scenery boxes, steepest heading " << steepest
            << " degrees\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path outDir = engine::defaultAssetsDir() / "templates" / "patches";
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--help" || a == "-h" || a.rfind("--", 0) == 0) {
      std::cerr << kUsage;
      return a.rfind("--h", 0) == 0 || a == "-h" ? 0 : 2;
    } else {
      files.emplace_back(a);
    }
  }
  if (files.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  fs::create_directories(outDir);
  bool allGood = true;
  for (const fs::path& file : files) {
    Description d;
    std::string error;
    Json templateJson;
    if (!readDescription(file, d, error) || !build(d, templateJson, error) ||
        !tools::writeFile(outDir / (d.name + ".json"), templateJson, error)) {
      std::cerr << file.string() << ": " << error << "\n";
      allGood = false;
    }
  }
  return allGood ? 0 : 1;
}
