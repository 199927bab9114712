// patch-builder: makes patch templates from compact descriptions (assets/patches/*.json):
// the control points, the pit ranges, the stretches of layer-12 ground and the scenery. Each
// template gets its control-point group with the baked path record, ground strips that
// follow the baked path (mesh and collider, 48 wide across world z, gaps at the pits) and a
// street along both sides (see Street); the window grids the buildings share are written as
// templates of their own next to the patches. getaway-bake --check verifies what it writes.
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
#include "game/run/CollisionLayers.h"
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
  bool walls = true;  // kerbs, pavements and the lots behind them
  bool buildings = true;
  bool furniture = true;  // lamps, trees, parked cars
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
    d.furniture = s.value("furniture", true);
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

// The street along both sides of a patch, every piece placed in the frame of the path where it
// stands and resting on the ground: kerbs and pavements at the road's edges, lots behind them,
// buildings with window grids, shop fronts and awnings, roof billboards, lamps, trees, parked
// cars and fences. The buildings along the first stretch of a patch are made apart from the
// rest (see startStreet) so that the game can leave them out on the patch a run starts on,
// where the prison stands. Pits get a dark drop below the gap, hazard paint before it and cones and
// barriers at the road's edges. Where the road is a bridge deck (the layer-12 stretches) it crosses
// a river: water on both sides instead of lots and buildings, the deck's sides down to the water
// and a parapet along each pavement.
constexpr float kPavementOuter = 33.0f;  // from the path, world units
constexpr float kPavementHeight = 0.4f;
constexpr float kLotOuter = 100.0f;
constexpr float kOpenStart = 170.0f;    // the start street's buildings end before this
constexpr float kPiece = 50.0f;         // length of one pavement piece
constexpr float kLotPiece = 300.0f;     // length of one lot piece
constexpr float kLotBottom = -1.0f;     // lots are slabs from here up to the ground at 0
constexpr float kRiverTop = -0.8f;      // the water's surface, just under the banks
constexpr float kDeckClearance = 6.0f;  // no building stands closer than this to a deck's ends
// A pit's floor: a runner who falls in sinks about 7 a second for the 3 to 4 seconds until the
// run is over, so he stays above it.
constexpr float kPitFloor = -64.0f;

// Window grids by (columns, rows), each a template of its own so that all copies share one mesh.
struct WindowGrid {
  int columns, rows;
};
constexpr WindowGrid kWindowGrids[] = {{3, 3}, {5, 3}, {3, 6}, {5, 6}, {3, 10}, {5, 10}};

std::string windowTemplateName(const WindowGrid& g) {
  return "Windows" + std::to_string(g.columns) + "x" + std::to_string(g.rows);
}

// Quads of glass in the unit square x, y in [-0.5, 0.5] at z = 0, facing -z.
Json windowTemplate(const WindowGrid& g) {
  Json vertices = Json::array(), indices = Json::array();
  const float cw = 1.0f / g.columns, rh = 1.0f / g.rows;
  int n = 0;
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) {
      const float x0 = -0.5f + cw * (c + 0.2f), x1 = -0.5f + cw * (c + 0.8f);
      const float y0 = -0.5f + rh * (r + 0.22f), y1 = -0.5f + rh * (r + 0.78f);
      for (Vec3 v : {Vec3{x0, y0, 0}, Vec3{x1, y0, 0}, Vec3{x1, y1, 0}, Vec3{x0, y1, 0}})
        vertices.push_back(vec3(v));
      for (int i : {0, 2, 1, 0, 3, 2}) indices.push_back(n + i);
      n += 4;
    }
  return {{"name", windowTemplateName(g)},
          {"components", Json::array({{{"type", "MeshRenderer"},
                                       {"shape", 4},
                                       {"color", vec3({0.22f, 0.3f, 0.4f})},
                                       {"shininess", 0.6f},
                                       {"vertices", vertices},
                                       {"indices", indices}}})}};
}

const Vec3 kFacades[] = {{0.72f, 0.42f, 0.34f}, {0.86f, 0.8f, 0.66f}, {0.78f, 0.68f, 0.5f},
                         {0.55f, 0.62f, 0.7f},  {0.42f, 0.6f, 0.58f}, {0.84f, 0.64f, 0.36f},
                         {0.9f, 0.88f, 0.84f},  {0.82f, 0.6f, 0.62f}};
const Vec3 kShops[] = {{0.85f, 0.22f, 0.2f}, {0.15f, 0.6f, 0.62f}, {0.95f, 0.75f, 0.15f},
                       {0.25f, 0.62f, 0.3f}, {0.22f, 0.4f, 0.8f},  {0.75f, 0.3f, 0.6f}};
const Vec3 kCars[] = {{0.8f, 0.15f, 0.15f}, {0.9f, 0.9f, 0.88f}, {0.2f, 0.35f, 0.7f},
                      {0.95f, 0.8f, 0.2f},  {0.3f, 0.3f, 0.32f}, {0.35f, 0.6f, 0.4f}};

struct Street {
  const std::vector<Vec3>& record;
  float length;
  SceneryRandom& random;
  Json& out;
  // The bridge decks, as distances along the path, in order.
  std::vector<Range> decks;
  int count = 0;

  // The deck that the stretch [from, to] along the path reaches into (with `margin` on either
  // side of the deck), or null.
  const Range* deckAcross(float from, float to, float margin) const {
    for (const Range& d : decks)
      if (to > d.from - margin && from < d.to + margin) return &d;
    return nullptr;
  }
  // The stretches [from, to] along the path that are not bridge deck.
  std::vector<Range> solidGround() const {
    std::vector<Range> out;
    float at = 0.0f;
    for (const Range& d : decks) {
      if (d.from > at) out.push_back({at, d.from});
      at = std::max(at, d.to);
    }
    if (at < length) out.push_back({at, length});
    return out;
  }

  // The path's frame at distance `s` along it: a point there with `side` (+1 left, -1 right)
  // `across` units from the path and `up` above the ground, and the heading (a node yaw).
  struct Frame {
    Vec3 origin;
    float yaw;  // degrees
    // A point `along` the path, `across` to the left and `up`, in the frame.
    Vec3 at(float along, float across, float up) const {
      const float r = yaw * 3.14159265f / 180.0f;
      // A node turned by yaw has its x axis at (cos, 0, -sin) and its z axis at (sin, 0, cos).
      return {origin.x + along * std::cos(r) + across * std::sin(r), origin.y + up,
              origin.z - along * std::sin(r) + across * std::cos(r)};
    }
  };
  Frame frame(float s) const {
    const float t = std::clamp(s / length, 0.0f, 1.0f);
    const Vec3 dir = path::Interp(record, std::min(t + 0.001f, 1.0f)) -
                     path::Interp(record, std::max(t - 0.001f, 0.0f));
    return {path::Interp(record, t), -path::signedHeading(dir)};
  }
  Frame frameAt(float s) const { return frame(s); }

  // Scenery needs no finer placement than a centimetre, nor colours finer than a percent.
  static float rounded(float v) { return std::round(v * 100.0f) / 100.0f; }
  static Vec3 rounded(Vec3 v) { return {rounded(v.x), rounded(v.y), rounded(v.z)}; }
  Json place(const char* prefix, Vec3 centre, Vec3 size, float yaw, Vec3 colour) {
    Json node = boxNode(numbered(prefix, ++count), rounded(centre), rounded(size), rounded(yaw),
                        rounded(colour));
    if (rounded(yaw) == 0.0f) node.erase("euler");
    return node;
  }
  void box(const char* prefix, Vec3 centre, Vec3 size, float yaw, Vec3 colour,
           float shininess = 0.1f) {
    Json node = place(prefix, centre, size, yaw, colour);
    if (shininess != 0.1f) node["components"][0]["shininess"] = shininess;
    out.push_back(node);
  }
  void shape(const char* prefix, int meshShape, Vec3 centre, Vec3 size, float yaw, Vec3 colour) {
    Json node = place(prefix, centre, size, yaw, colour);
    node["components"][0]["shape"] = meshShape;
    out.push_back(node);
  }
  Vec3 jitter(Vec3 c, float amount) {
    const float k = 1.0f + random.between(-amount, amount);
    return {std::min(c.x * k, 1.0f), std::min(c.y * k, 1.0f), std::min(c.z * k, 1.0f)};
  }

  void kerbsAndPavements() {
    const int pieces = static_cast<int>(std::ceil(length / kPiece));
    const float piece = length / static_cast<float>(pieces);
    for (int k = 0; k < pieces; ++k) {
      const Frame f = frame((static_cast<float>(k) + 0.5f) * piece);
      const float run = piece + 0.6f;
      for (int side : {1, -1}) {
        // The pavement's face towards the road is the kerb.
        const float paveMid = (kHalfWidth + kPavementOuter) * 0.5f;
        box("Pavement_", f.at(0, side * paveMid, kPavementHeight * 0.5f),
            {run, kPavementHeight, kPavementOuter - kHalfWidth}, f.yaw, {0.64f, 0.62f, 0.58f});
      }
    }
    // The lots are slabs whose tops are the ground the buildings stand on; longer pieces,
    // since nothing lines up with their joints. They stop at the river under a bridge deck.
    for (const Range& ground : solidGround()) {
      const float span = ground.to - ground.from;
      const int lots = static_cast<int>(std::ceil(span / kLotPiece));
      const float lotPiece = span / static_cast<float>(lots);
      // Pieces overlap their neighbours, but not across a river's bank.
      const float overlapBefore = ground.from > 0.0f ? 0.0f : 4.0f;
      const float overlapAfter = ground.to < length ? 0.0f : 4.0f;
      for (int k = 0; k < lots; ++k) {
        const float before = k == 0 ? overlapBefore : 4.0f;
        const float after = k == lots - 1 ? overlapAfter : 4.0f;
        const float mid = ground.from + (static_cast<float>(k) + 0.5f) * lotPiece;
        const Frame f = frame(mid + (after - before) * 0.5f);
        const float lotMid = (kPavementOuter + kLotOuter) * 0.5f;
        for (int side : {1, -1})
          box("Lot_", f.at(0, side * lotMid, (kLotBottom + 0.0f) * 0.5f),
              {lotPiece + before + after, -kLotBottom, kLotOuter - kPavementOuter}, f.yaw,
              {0.42f, 0.45f, 0.36f});
      }
    }
  }

  // The river under each deck: water where the lots would be, lying on the lots' bottom; the
  // deck's sides from the water up to the pavement; a parapet along each pavement.
  void rivers() {
    for (const Range& d : decks) {
      const float run = d.to - d.from;
      const int pieces = static_cast<int>(std::ceil(run / kPiece));
      const float piece = run / static_cast<float>(pieces);
      for (int k = 0; k < pieces; ++k) {
        const Frame f = frame(d.from + (static_cast<float>(k) + 0.5f) * piece);
        for (int side : {1, -1}) {
          const float waterMid = (kPavementOuter + kLotOuter) * 0.5f;
          box("River_", f.at(0, side * waterMid, (kLotBottom + kRiverTop) * 0.5f),
              {piece + 0.6f, kRiverTop - kLotBottom, kLotOuter - kPavementOuter}, f.yaw,
              {0.16f, 0.34f, 0.44f}, 0.8f);
          box("DeckSide_", f.at(0, side * (kPavementOuter - 0.4f), (kLotBottom + 0.0f) * 0.5f),
              {piece + 0.6f, -kLotBottom, 0.8f}, f.yaw, {0.5f, 0.48f, 0.45f});
          box("Parapet_", f.at(0, side * (kPavementOuter - 0.4f), kPavementHeight + 0.6f),
              {piece + 0.6f, 1.2f, 0.8f}, f.yaw, {0.7f, 0.68f, 0.64f});
        }
      }
    }
  }

  // Buildings on both sides from `from` to `until` along the path. With `fillToEnd` the last
  // one is narrowed to end at `until`, so that the next stretch's buildings follow on without
  // a gap.
  void buildings(float from, float until, bool fillToEnd) {
    for (int side : {1, -1}) {
      float s = from;
      while (true) {
        float width = random.between(24.0f, 46.0f);
        if (s + width > until) {
          if (!fillToEnd || until - s < 12.0f) break;
          width = until - s;
        }
        // A bridge crosses a river: the street's buildings begin again past it.
        if (const Range* deck = deckAcross(s, s + width, kDeckClearance)) {
          s = deck->to + kDeckClearance;
          continue;
        }
        const float depth = random.between(18.0f, 30.0f);
        const float pick = random.next();
        const float height = pick < 0.45f   ? random.between(12.0f, 24.0f)
                             : pick < 0.85f ? random.between(26.0f, 44.0f)
                                            : random.between(48.0f, 80.0f);
        const Frame f = frame(s + width * 0.5f);
        const float front = kPavementOuter + random.between(0.3f, 2.5f);
        const Vec3 facade = jitter(kFacades[static_cast<int>(random.next() * 8) % 8], 0.08f);
        box("Building_", f.at(0, side * (front + depth * 0.5f), height * 0.5f),
            {width, height, depth}, f.yaw, facade);
        // Shop front and awning on most; the windows above them.
        const bool shop = random.next() < 0.65f;
        const float ground = shop ? 5.0f : 2.0f;
        if (shop) {
          const Vec3 sign = kShops[static_cast<int>(random.next() * 6) % 6];
          box("ShopFront_", f.at(0, side * (front - 0.2f), 2.0f), {width * 0.86f, 4.0f, 0.6f},
              f.yaw, {0.2f, 0.24f, 0.3f}, 0.6f);
          if (random.next() < 0.5f)
            box("Awning_", f.at(0, side * (front - 1.4f), 4.4f), {width * 0.9f, 0.5f, 2.8f}, f.yaw,
                sign);
          else
            box("ShopSign_", f.at(0, side * (front - 0.35f), 4.6f), {width * 0.6f, 1.2f, 0.4f},
                f.yaw, sign);
        }
        const WindowGrid& grid = kWindowGrids[(width < 33.0f ? 0 : 1) + (height < 25.0f   ? 0
                                                                         : height < 45.0f ? 2
                                                                                          : 4)];
        Json windows = place(
            "Windows_", f.at(0, side * (front - 0.05f), ground + (height - ground - 1.5f) * 0.5f),
            {width * 0.9f, height - ground - 1.5f, 1.0f}, f.yaw, {});
        windows.erase("components");
        windows["template"] = "scenery/" + windowTemplateName(grid);
        out.push_back(windows);
        // A billboard on some low roofs.
        if (height < 24.0f && random.next() < 0.3f) {
          const Vec3 board = kShops[static_cast<int>(random.next() * 6) % 6];
          const float mid = front + depth * 0.5f;
          for (float leg : {-0.3f, 0.3f})
            box("BillboardLeg_", f.at(leg * width, side * mid, height + 2.0f), {0.5f, 4.0f, 0.5f},
                f.yaw, {0.3f, 0.3f, 0.32f});
          box("Billboard_", f.at(0, side * mid, height + 6.5f), {width * 0.8f, 6.0f, 0.5f}, f.yaw,
              board);
        }
        s += width + random.between(0.5f, 3.0f);
        // Now and then a yard with a fence along the pavement.
        if (random.next() < 0.15f) {
          const float yard = random.between(10.0f, 18.0f);
          if (s + yard < until) {
            const Frame g = frame(s + yard * 0.5f);
            box("Fence_", g.at(0, side * (kPavementOuter + 0.4f), 1.1f), {yard, 2.2f, 0.3f}, g.yaw,
                {0.55f, 0.42f, 0.3f});
          }
          s += yard;
        }
      }
    }
  }

  void furniture() {
    // Slots every 30 along the pavement: lamps on every fourth, trees and parked cars between.
    const float pavement = (kHalfWidth + kPavementOuter) * 0.5f + 0.5f;
    for (int side : {1, -1}) {
      int slot = 0;
      for (float s = 15.0f; s < length - 15.0f; s += 30.0f, ++slot) {
        const Frame f = frame(s);
        const float top = kPavementHeight;
        if (slot % 4 == 0) {
          const float at = kHalfWidth + 1.8f;
          shape("LampPost_", 1, f.at(0, side * at, top + 4.5f), {0.4f, 9.0f, 0.4f}, f.yaw,
                {0.25f, 0.26f, 0.28f});
          box("Lamp_", f.at(0, side * (at - 1.0f), top + 9.1f), {1.2f, 0.4f, 2.6f}, f.yaw,
              {1.0f, 0.92f, 0.6f}, 0.8f);
        } else if (deckAcross(s - 5.0f, s + 5.0f, 0.0f)) {
          // Nothing but lamps on a bridge's pavements.
        } else if (random.next() < 0.45f) {
          shape("TreeTrunk_", 1, f.at(0, side * pavement, top + 2.0f), {0.7f, 4.0f, 0.7f}, f.yaw,
                {0.4f, 0.28f, 0.18f});
          const float crown = random.between(4.0f, 5.5f);
          shape("TreeCrown_", 2, f.at(0, side * pavement, top + 3.6f + crown * 0.5f),
                {crown, crown * 1.1f, crown}, f.yaw, jitter({0.3f, 0.55f, 0.28f}, 0.15f));
        } else if (random.next() < 0.45f) {
          const Vec3 paint = kCars[static_cast<int>(random.next() * 6) % 6];
          box("ParkedCar_", f.at(0, side * pavement, top + 1.1f), {8.0f, 1.6f, 3.6f}, f.yaw, paint,
              0.5f);
          box("ParkedCarCabin_", f.at(-0.5f, side * pavement, top + 2.6f), {4.4f, 1.4f, 3.3f},
              f.yaw, {0.2f, 0.25f, 0.32f}, 0.6f);
          box("ParkedCarWheels_", f.at(0, side * pavement, top + 0.45f), {6.8f, 0.9f, 3.8f}, f.yaw,
              {0.1f, 0.1f, 0.1f});
        }
      }
    }
  }

  void pit(const Range& r) {
    const float from = parameterAtX(record, r.from) * length;
    const float to = parameterAtX(record, r.to) * length;
    const Frame f = frame((from + to) * 0.5f);
    // A dark shaft below the gap, open at the top so that a runner who fell in can be seen
    // at its bottom: its floor lies deeper than he sinks before the run is over, and its four
    // walls stand on the floor and reach up to just under the road.
    const Vec3 shaft{0.05f, 0.05f, 0.07f};
    const float span = to - from + 2.0f;
    box("PitDrop_", f.at(0, 0, kPitFloor - 1.0f), {span, 2.0f, kHalfWidth * 2.0f + 2.0f}, f.yaw,
        shaft);
    const float wallHeight = -0.05f - kPitFloor;
    const float wallMid = kPitFloor + wallHeight * 0.5f;
    for (int side : {1, -1})
      box("PitWall_", f.at(0, side * (kHalfWidth + 0.5f), wallMid), {span, wallHeight, 1.0f}, f.yaw,
          shaft);
    // The end walls stand just outside the gap, under the road's edges.
    for (float s : {from - 0.5f, to + 0.5f}) {
      const Frame g = frame(s);
      box("PitWall_", g.at(0, 0, wallMid), {1.0f, wallHeight, kHalfWidth * 2.0f}, g.yaw, shaft);
    }
    // Red and white hazard paint across the road before the edge.
    for (int k = 0; k < 4; ++k) {
      const Frame g = frame(from - 2.0f - 2.0f * k);
      box("PitPaint_", g.at(0, 0, 0.04f), {2.0f, 0.04f, kHalfWidth * 2.0f}, g.yaw,
          k % 2 ? Vec3{0.95f, 0.95f, 0.92f} : Vec3{0.85f, 0.15f, 0.12f});
    }
    // Cones at the road's edges on the way in, barriers on the pavements at the gap.
    for (int k = 0; k < 4; ++k) {
      const Frame g = frame(from - 12.0f - 10.0f * k);
      for (int side : {1, -1}) {
        shape("Cone_", 1, g.at(0, side * (kHalfWidth - 1.2f), 0.9f), {1.1f, 1.8f, 1.1f}, g.yaw,
              {0.98f, 0.45f, 0.08f});
        shape("ConeStripe_", 1, g.at(0, side * (kHalfWidth - 1.2f), 1.2f), {1.15f, 0.35f, 1.15f},
              g.yaw, {0.95f, 0.95f, 0.95f});
      }
    }
    for (float s : {from, to}) {
      const Frame g = frame(s);
      for (int side : {1, -1}) {
        box("Barrier_", g.at(0, side * (kHalfWidth + 4.0f), kPavementHeight + 1.0f),
            {1.0f, 1.2f, 6.0f}, g.yaw, {0.85f, 0.15f, 0.12f});
        box("BarrierStripe_", g.at(0, side * (kHalfWidth + 4.0f), kPavementHeight + 1.0f),
            {1.05f, 0.4f, 6.05f}, g.yaw, {0.95f, 0.95f, 0.92f});
        for (float leg : {-2.4f, 2.4f})
          box("BarrierLeg_", g.at(0, side * (kHalfWidth + 4.0f + leg), kPavementHeight + 0.2f),
              {0.6f, 0.4f, 0.6f}, g.yaw, {0.3f, 0.3f, 0.3f});
      }
    }
  }
};

// The scenery in blocks of kBlock along x, each with a cull group holding all its pieces, so
// that the drawing walk passes over the blocks no camera sees.
constexpr float kBlock = 150.0f;

Json blocks(const Json& pieces) {
  struct Block {
    Json children = Json::array();
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  };
  std::vector<Block> list;
  for (const Json& piece : pieces) {
    const Vec3 at{piece["position"][0].get<float>(), piece["position"][1].get<float>(),
                  piece["position"][2].get<float>()};
    Vec3 size{1, 1, 1};
    if (piece.contains("scale"))
      size = {piece["scale"][0].get<float>(), piece["scale"][1].get<float>(),
              piece["scale"][2].get<float>()};
    // Turned by any heading, a piece stays within the sphere around its box.
    const float reach = 0.5f * size.magnitude();
    const size_t k = static_cast<size_t>(std::max(0.0f, at.x / kBlock));
    if (list.size() <= k) list.resize(k + 1);
    Block& b = list[k];
    b.children.push_back(piece);
    b.lo = {std::min(b.lo.x, at.x - reach), std::min(b.lo.y, at.y - reach),
            std::min(b.lo.z, at.z - reach)};
    b.hi = {std::max(b.hi.x, at.x + reach), std::max(b.hi.y, at.y + reach),
            std::max(b.hi.z, at.z + reach)};
  }
  Json out = Json::array();
  int n = 0;
  for (const Block& b : list) {
    if (b.children.empty()) continue;
    const Vec3 centre = (b.lo + b.hi) * 0.5f;
    out.push_back(
        {{"name", numbered("Block_", ++n)},
         {"components", Json::array({{{"type", "CullGroup"},
                                      {"center", vec3(centre)},
                                      {"radius", number((b.hi - b.lo).magnitude() * 0.5f)}}})},
         {"children", b.children}});
  }
  return out;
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
    ground["children"].push_back(
        stripNode(numbered("Strip_", ++strips), record, length, a, b,
                  second ? game::layers::kRaisedGround : game::layers::kGround,
                  second ? kBridgeDeck : kAsphalt));
    markings["children"].push_back(
        laneMarkingsNode(numbered("LaneMarkings_", strips), record, length, a, b));
  }

  Json scenery = {{"name", "Scenery"}, {"children", Json::array()}};
  SceneryRandom random{d.seed};
  Street street{record, length, random, scenery["children"], {}};
  for (const Range& r : d.secondLayer)
    street.decks.push_back(
        {parameterAtX(record, r.from) * length, parameterAtX(record, r.to) * length});
  std::sort(street.decks.begin(), street.decks.end(),
            [](const Range& a, const Range& b) { return a.from < b.from; });
  if (d.walls) street.kerbsAndPavements();
  if (d.walls) street.rivers();
  if (d.buildings) street.buildings(kOpenStart, length - 10.0f, false);
  if (d.furniture) street.furniture();
  for (const Range& r : d.pits) street.pit(r);
  scenery["children"] = blocks(scenery["children"]);
  if (d.buildings) {
    // The start street: its own generator, so that the rest of the street stays as it is, and
    // its own group, which the game switches off on the patch a run starts on.
    Json pieces = Json::array();
    SceneryRandom startRandom{d.seed * 2654435761u + 97u};
    Street start{record, length, startRandom, pieces, street.decks, street.count};
    start.buildings(1.0f, kOpenStart - 0.5f, true);
    scenery["children"].push_back({{"name", "StartStreet"}, {"children", blocks(pieces)}});
  }
  out = {{"name", d.name}, {"children", Json::array({group, ground, markings, scenery})}};
  std::cout << d.name << ": path length " << length << ", " << strips << " ground strips, "
            << scenery["children"].size() << " scenery blocks, steepest heading " << steepest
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
  // The window grids the buildings share, next to the patches' folder.
  const fs::path sceneryDir = outDir.parent_path() / "scenery";
  fs::create_directories(sceneryDir);
  for (const WindowGrid& g : kWindowGrids) {
    std::string error;
    if (!tools::writeFile(sceneryDir / (windowTemplateName(g) + ".json"), windowTemplate(g),
                          error)) {
      std::cerr << (sceneryDir / windowTemplateName(g)).string() << ": " << error << "\n";
      allGood = false;
    }
  }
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
