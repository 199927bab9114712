// How the pilot sees and decides. The track ahead is learnt once, as the runner's horizon moves
// over it: path points every few units, ground probes per lane (pit edges found by halving),
// and line casts along each lane at a low and an overhead height whose hits are kept as boxes.
// Deciding is a search over "this action, that many steps from now", each candidate checked
// by running the runner's motion rules forward against what was seen; the best answer is kept
// and given at its step, and checked again whenever something new is seen. Runs that differ
// from the baseline (the run with no action) only in what the motion rules never read, a duck
// on the ground or a lane change over the same ground, are read off the baseline's steps, a
// baseline whose start the last one foresaw goes on from it, and candidates that cannot beat
// the answer in hand are not run at all.
#include "app/TrackPilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneNode.h"
#include "game/pickups/PowerupScript.h"
#include "game/player/ControllerScript.h"
#include "game/player/PitsMainController.h"
#include "game/player/RunnerMotion.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/PatchesRandomizer.h"
#include "game/track/PathLineDrawer.h"
#include "game/track/PathMath.h"

namespace app {

const char* pilotActionName(PilotAction action) {
  switch (action) {
    case PilotAction::Left:
      return "left";
    case PilotAction::Right:
      return "right";
    case PilotAction::Jump:
      return "jump";
    case PilotAction::Duck:
      return "duck";
    case PilotAction::Left2:
      return "left2";
    case PilotAction::Right2:
      return "right2";
    case PilotAction::None:
      break;
  }
  return "none";
}

namespace {

using engine::Vec3;

// Deepest the model lets the runner sink below the ground over a pit, units.
constexpr float kPitClearance = 0.5f;
// Steps at full size the model allows between a duck and the one queued behind it: the game
// starts the second a step after the first ends, and when the first ends is known only to a
// step or two (it waits for the slide animation too).
constexpr int kQueuedDuckGap = 3;
using game::kLaneWidth;

// What the pilot looks at: what the runner runs into, and what he stands on.
constexpr uint32_t kObstacleMask = game::layers::maskOf(game::layers::kObstacles);
constexpr uint32_t kGroundMask = game::layers::kStandableMask;
// Heights above the ground of the two obstacle casts: below the top of the low ones, and
// above the underside of the overhead ones but below the top of a standing runner's sensor.
constexpr float kLowCastHeight = 1.5f;
constexpr float kHighCastHeight = 10.8f;
// Lateral offsets of the casts: closer together than the narrowest obstacle is wide, across
// everything the runner's sensors sweep (an outer lane's side sensor reaches 20 from the
// middle: a sign hanging over the edge of the track in a curve bumps it).
constexpr float kCastOffsets[] = {-20.0f, -13.5f, -6.75f, 0.0f, 6.75f, 13.5f, 20.0f};
constexpr float kSampleSpacing = 4.0f;   // path points
constexpr int kSampleRing = 256;         // path points kept (1024 units; a power of two)
constexpr float kGroundSpacing = 16.0f;  // ground probes per lane
constexpr float kMinScanChord = 48.0f;   // an obstacle scan waits for this much new track
constexpr int kMaxBlockers = 128;
constexpr int kMaxHoles = 16;  // pits remembered per lane (a power of two: ring index)
constexpr int kMaxPickups = 1024;
constexpr float kCollisionMargin = 0.35f;
constexpr float kHoleMargin = 2.0f;  // pits are taken this much longer at each edge

// Planning.
constexpr int kHorizon = 64;       // steps looked ahead
constexpr int kLatestAction = 52;  // an action is tried at most this many steps from now
constexpr int kVerifyEvery = 8;    // steps between checks of a kept answer
constexpr int kCoinReach = 260;    // units ahead within which coins draw the runner

// memcpy rather than std::bit_cast: the browser build's standard library has no bit_cast.
bool sameBits(float a, float b) {
  uint32_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}
bool sameBits(Vec3 a, Vec3 b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

struct PathSample {
  int64_t index = -1;  // u / kSampleSpacing of this sample; -1 empty
  float x = 0, z = 0;  // path point
  float c = 1, s = 0;  // unit direction in the ground plane (x, z)
};

struct Box {
  Vec3 lo, hi;
};

struct Blocker {
  const engine::SceneNode* node = nullptr;
  Vec3 placedAt;  // the node's position when seen: a pooled copy moved on is forgotten
  Box box;
};

struct Hole {
  float u0 = 0, u1 = 0;  // along the track; u1 is open (infinity) while the hole goes on
};

struct LaneGround {
  std::array<Hole, kMaxHoles> holes{};
  int count = 0;       // ring of holes, newest last
  float probedTo = 0;  // u of the last probe
  bool lastSolid = true;
  bool started = false;
};

struct Runner {
  game::RunnerState m;  // what the shared motion step moves
  float d = 0;          // distance on the patch the runner is on
  float L = 3000;       // that patch's length
  float base = 0;       // u where that patch begins
  int patch = 0;        // 0 the current patch, 1 the next, 2 beyond what is loaded
  int lane = 0, lastLane = 0;
  bool queuedJump = false;
  bool queuedDuck = false;    // a duck asked for during a duck: it follows once this one ends
  int duckGap = 0;            // full-size steps counted since the duck before a queued one ended
  int halvedSteps = 0;        // steps the sensors stay at half size
  float x = 0, y = 0, z = 0;  // world position after the last step
  float c = 1, s = 0;         // path direction there
  int firstBlocker = 0;       // the first kept box that can reach back to him, as last seen
  float u() const { return base + d; }
};

struct Plan {
  PilotAction action = PilotAction::None;
  int64_t step = 0;  // absolute physics step before which it must be given
  bool tentative = false;
};

}  // namespace

struct TrackPilot::Impl {
  // Handles, re-resolved whenever the scene destroys something.
  engine::Engine* eng = nullptr;
  uint64_t generation = ~0ull;
  engine::SceneNode* playerNode = nullptr;
  game::ControllerScript* cs = nullptr;
  game::CheckPointsMain* cp = nullptr;
  game::PatchesRandomizer* pr = nullptr;
  game::InGameScript* run = nullptr;
  game::PitsMainController* pits = nullptr;
  game::RunnerRules rules;  // the runner's content numbers, read with the handles
  float dt = 0.02f;         // the physics step, seconds; read at each think
  int duckSteps = 75;       // steps of the shortest duck at that step
  engine::SceneNode* front = nullptr;
  engine::SceneNode* side = nullptr;
  engine::SceneNode* pickupsParent = nullptr;
  engine::BoxCollider* frontBox = nullptr;
  engine::BoxCollider* sideBox = nullptr;
  Vec3 frontHalf{4, 6, 2}, sideHalf{2, 6, 4};  // sensor half sizes at full scale
  float nextLength = 3000;
  const engine::SceneNode* nextGroup = nullptr;

  // What was seen.
  std::array<PathSample, kSampleRing> samples{};
  int64_t sampledTo = -1;  // last sample index filled
  std::array<LaneGround, 3> ground{};
  // Sorted by the low x of their boxes, so that a step of the model looks only at the few
  // near it.
  std::array<Blocker, kMaxBlockers> blockers{};
  int blockerCount = 0;
  float widestBlocker = 0;  // largest x extent of a kept box
  float scannedTo = 0;      // u up to which the lanes were cast along
  float probedMin = 0;      // u up to which every lane's ground was probed
  float groundY = 0;
  std::array<engine::SceneNode*, kMaxPickups> pickups{};
  // Their scripts, as of the scene's destroy generation `pickupScriptsGeneration`.
  std::array<game::PowerupScript*, kMaxPickups> pickupScripts{};
  uint64_t pickupScriptsGeneration = ~0ull;
  int pickupCount = 0;
  size_t pickupParentChildren = ~size_t{0};
  int wantedLane = 2;
  float lastU = -1;

  // Deciding.
  std::array<Runner, kHorizon + 1> baseline{};
  int baselineFail = 0;
  bool dirty = true;
  int64_t lastVerify = -1000;
  int64_t lastThought = -1000;  // step of the last think() that got past the checks
  int64_t duckSeenAt = -1;
  bool wasDucking = false;
  Plan plan;
  Counters counters;
  bool shortcuts = true;  // see TrackPilot::setShortcuts
  bool checking = false;  // see TrackPilot::checkShortcuts
  bool inFull = false;    // a run made to check a shortcut's answer is under way
  // How a run goes on from the baseline's state at a step, moved to a lane and settled there
  // (what a lane change or a duck comes back to): the step it fails at, or kHorizon. Learnt
  // by the rollouts that pass through such a state, for the baseline of this think.
  static constexpr int16_t kTailUnknown = -2;
  std::array<std::array<int16_t, kHorizon + 1>, 3> tails{};
  // How each step of the baseline went, and where a run standing in the baseline's state at a
  // step ends (as rollout answers it); both for the steps up to the one that left what was
  // seen (`baselineKnownTo`), after which the baseline holds still.
  enum class StepEnd : uint8_t { Whole, TookOff, FailedBeforePlacing, FailedPlacing, LeftSeen };
  struct StepNote {
    StepEnd end = StepEnd::Whole;
    bool halvedWhenPlaced = false;  // the sensors were small where the step placed the runner
  };
  std::array<StepNote, kHorizon> baselineSteps{};
  std::array<int16_t, kHorizon + 1> baselineOutcome{};
  int baselineKnownTo = kHorizon;
  // The numbers besides the runner's state that the baseline's steps were worked out with,
  // and the step its state 0 stands at.
  struct StepInputs {
    float groundY = 0, dt = 0, nextLength = 0;
    int duckSteps = 0;
    Vec3 frontHalf, sideHalf;
    game::RunnerRules rules;
  };
  StepInputs baselineInputs;
  int64_t baselineAt = -1;  // -1: no baseline to go on from
  // What of the seen track changed since the baseline was worked out: the x extent of the
  // boxes kept, changed or let go of, and the least u from which a pit's change reaches (the
  // path, the ground probed and the obstacles scanned only grow further ahead). A step the
  // changes cannot reach comes out the same.
  struct SeenChanges {
    float boxesLoX = INFINITY, boxesHiX = -INFINITY;
    float pitsFromU = INFINITY;
    void box(const Box& b) {
      boxesLoX = std::min(boxesLoX, b.lo.x);
      boxesHiX = std::max(boxesHiX, b.hi.x);
    }
  };
  SeenChanges changed;
  // Whether the sensors at half size touch a box where the baseline stands after a step:
  // -1 not asked yet, else 0 or 1.
  std::array<int8_t, kHorizon> halvedTouch{};
  // Where a duck's run ends that parts from the baseline at a step (see followDuck), or
  // kTailUnknown.
  std::array<int16_t, kHorizon> duckParted{};
  // A first action's run at each step, for the second actions the search tries after it.
  std::array<Runner, kHorizon + 1> firstRun{};

  // ---- handles --------------------------------------------------------------------------
  bool resolve(engine::Engine& e) {
    engine::Scene& scene = e.scene();
    if (eng == &e && generation == scene.destroyGeneration() && cs) return true;
    eng = &e;
    generation = scene.destroyGeneration();
    engine::SceneNode* p = scene.find("Player");
    auto* newCs = p ? p->getComponent<game::ControllerScript>() : nullptr;
    if (newCs != cs || p != playerNode) forget();
    playerNode = p;
    cs = newCs;
    cp = p ? p->getComponent<game::CheckPointsMain>() : nullptr;
    pr = p ? p->getComponent<game::PatchesRandomizer>() : nullptr;
    run = p ? p->getComponent<game::InGameScript>() : nullptr;
    pits = p ? p->getComponent<game::PitsMainController>() : nullptr;
    front = scene.find("PlayerFrontCollider");
    side = scene.find("PlayerSidesCollider");
    pickupsParent = scene.find("PFHandlesGroup");
    frontBox = front ? front->getComponent<engine::BoxCollider>() : nullptr;
    sideBox = side ? side->getComponent<engine::BoxCollider>() : nullptr;
    nextGroup = nullptr;
    if (cs) rules = cs->motionRules();
    return cs && cp && pr && run && pits && front && side;
  }

  static Vec3 scaled(Vec3 a, Vec3 k) { return {a.x * k.x, a.y * k.y, a.z * k.z}; }

  void forget() {
    for (PathSample& s : samples) s.index = -1;
    sampledTo = -1;
    for (LaneGround& g : ground) g = LaneGround{};
    blockerCount = 0;
    scannedTo = 0;
    probedMin = 0;
    pickupCount = 0;
    pickupParentChildren = ~size_t{0};
    wantedLane = 2;
    plan = Plan{};
    dirty = true;
    baselineAt = -1;
    lastU = -1;
    duckSeenAt = -1;
    wasDucking = false;
  }

  // ---- the path -----------------------------------------------------------------------
  float covered() const { return pr->getCoveredDistance(); }
  float currentLength() const { return game::CheckPointsMain::fPathLength; }

  float readNextLength() {
    if (cp->goNextCPsGroup != nextGroup) {
      nextGroup = cp->goNextCPsGroup;
      auto* rec = nextGroup ? nextGroup->getComponent<game::PathLineDrawer>() : nullptr;
      nextLength = rec && rec->fPathLength > 0 ? static_cast<float>(rec->fPathLength)
                                               : cp->defaultPathLength;
    }
    return nextLength;
  }

  // Fills the path samples up to `uTo`; stops at the end of what is loaded.
  void samplePath(float uTo) {
    const float cov = covered();
    const float lc = currentLength();
    const float ln = readNextLength();
    const int64_t last = static_cast<int64_t>(std::floor(uTo / kSampleSpacing)) + 1;
    int64_t i =
        std::max<int64_t>(sampledTo + 1, static_cast<int64_t>(std::floor(cov / kSampleSpacing)));
    for (; i <= last; ++i) {
      const float u = static_cast<float>(i) * kSampleSpacing;
      const std::vector<Vec3>* pts;
      float t;
      if (u - cov < lc) {
        pts = &cp->CPPositions;
        t = (u - cov) / lc;
      } else if (u - cov - lc < ln) {
        pts = &cp->NextCPPositions;
        t = (u - cov - lc) / ln;
      } else {
        break;
      }
      if (pts->size() < 4) break;
      const Vec3 p = game::path::Interp(*pts, t);
      const Vec3 dir = game::path::Interp(*pts, t + 0.001f) - game::path::Interp(*pts, t - 0.001f);
      PathSample& s = samples[static_cast<size_t>(i % kSampleRing)];
      s.index = i;
      s.x = p.x;
      s.z = p.z;
      const float m = std::sqrt(dir.x * dir.x + dir.z * dir.z);
      s.c = m > 1e-6f ? dir.x / m : 1.0f;
      s.s = m > 1e-6f ? dir.z / m : 0.0f;
      sampledTo = i;
    }
  }

  // The path point and direction at u; false when u lies outside what was sampled.
  bool pathAt(float u, float& x, float& z, float& c, float& s) const {
    const float q = u / kSampleSpacing;
    // Truncation is the floor here, and cheaper; NaN is refused too.
    if (!(q >= 0.0f)) return false;
    const int64_t i = static_cast<int64_t>(q);
    const PathSample& a = samples[static_cast<size_t>(i) & (kSampleRing - 1)];
    const PathSample& b = samples[static_cast<size_t>(i + 1) & (kSampleRing - 1)];
    if (a.index != i || b.index != i + 1) return false;
    const float t = q - static_cast<float>(i);
    x = a.x + (b.x - a.x) * t;
    z = a.z + (b.z - a.z) * t;
    c = a.c + (b.c - a.c) * t;
    s = a.s + (b.s - a.s) * t;
    const float inv = 1.0f / std::sqrt(c * c + s * s);
    c *= inv;
    s *= inv;
    return true;
  }

  // World point of a lateral offset (runner's convention: offset along the path's left
  // normal, lane l at -16 l) at u.
  bool lanePoint(float u, float offset, Vec3& out) const {
    float x, z, c, s;
    if (!pathAt(u, x, z, c, s)) return false;
    out = {x - s * offset, 0.0f, z + c * offset};
    return true;
  }

  // ---- ground and pits ----------------------------------------------------------------
  // Whether there is ground under the lane at u; only hit or miss counts.
  bool probeGround(float u, int lane) {
    Vec3 p;
    if (!lanePoint(u, -kLaneWidth * static_cast<float>(lane), p)) return true;
    ++counters.casts;
    return eng->physics()->lineHits({p.x, groundY + 40.0f, p.z}, {p.x, groundY - 100.0f, p.z},
                                    kGroundMask);
  }

  void scanGround(float uTo) {
    for (int lane = -1; lane <= 1; ++lane) {
      LaneGround& g = ground[static_cast<size_t>(lane + 1)];
      if (!g.started) {
        g.started = true;
        g.probedTo = lastU - kGroundSpacing;
        g.lastSolid = true;
      }
      while (g.probedTo + kGroundSpacing <= uTo) {
        const float u = g.probedTo + kGroundSpacing;
        const bool solid = probeGround(u, lane);
        if (solid != g.lastSolid) {
          // The edge lies between the two probes: halve down to about a unit.
          float a = g.probedTo, b = u;
          for (int k = 0; k < 4; ++k) {
            const float m = 0.5f * (a + b);
            (probeGround(m, lane) == g.lastSolid ? a : b) = m;
          }
          // What holeAt answers changes from here on (a forgotten pit: over its length).
          if (!solid) {
            Hole& h = g.holes[static_cast<size_t>(g.count % kMaxHoles)];
            if (g.count >= kMaxHoles)
              changed.pitsFromU = std::min(changed.pitsFromU, h.u0 - kHoleMargin);
            changed.pitsFromU = std::min(changed.pitsFromU, a - kHoleMargin);
            h.u0 = a;
            h.u1 = INFINITY;
            ++g.count;
          } else if (g.count > 0) {
            changed.pitsFromU = std::min(changed.pitsFromU, b);
            g.holes[static_cast<size_t>((g.count - 1) % kMaxHoles)].u1 = b;
          }
          dirty = true;
        }
        g.lastSolid = solid;
        g.probedTo = u;
      }
    }
    // Every model step asks for it; it moves only here.
    probedMin = std::min({ground[0].probedTo, ground[1].probedTo, ground[2].probedTo});
  }

  bool holeAt(float u, float strafe) const {
    // The nearest lane, halves away from the middle; inline, since every model step asks.
    const int lane = strafe >= 0.5f ? 1 : (strafe <= -0.5f ? -1 : 0);
    const LaneGround& g = ground[static_cast<size_t>(lane + 1)];
    const int n = std::min(g.count, kMaxHoles);
    // Newest (furthest along) first; once a hole ends behind u, so do all older ones.
    for (int k = 0; k < n; ++k) {
      const Hole& h = g.holes[static_cast<size_t>(g.count - 1 - k) & (kMaxHoles - 1)];
      if (u > h.u1 + kHoleMargin) return false;
      if (u >= h.u0 - kHoleMargin) return true;
    }
    return false;
  }

  // ---- obstacles ----------------------------------------------------------------------
  static Box boxOf(const engine::SceneNode& node, Vec3 hitPoint) {
    const auto* collider = node.getComponent<engine::BoxCollider>();
    if (!collider) return {hitPoint - Vec3(0.5f, 50, 6), hitPoint + Vec3(8, 50, 6)};
    const engine::Mat4 m = node.localToWorld();
    const Vec3 half = collider->size * 0.5f;
    Box b{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (int k = 0; k < 8; ++k) {
      const Vec3 corner =
          collider->center +
          Vec3((k & 1) ? half.x : -half.x, (k & 2) ? half.y : -half.y, (k & 4) ? half.z : -half.z);
      const Vec3 w = m.transformPoint(corner);
      b.lo = {std::min(b.lo.x, w.x), std::min(b.lo.y, w.y), std::min(b.lo.z, w.z)};
      b.hi = {std::max(b.hi.x, w.x), std::max(b.hi.y, w.y), std::max(b.hi.z, w.z)};
    }
    return b;
  }

  // Where the segment from a to b leaves the box, as a fraction of the segment (1 if never).
  static float exitFraction(Vec3 a, Vec3 b, const Box& box) {
    float tExit = 1.0f;
    const float da[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float pa[3] = {a.x, a.y, a.z};
    const float lo[3] = {box.lo.x, box.lo.y, box.lo.z};
    const float hi[3] = {box.hi.x, box.hi.y, box.hi.z};
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(da[k]) < 1e-6f) continue;
      const float t = ((da[k] > 0 ? hi[k] : lo[k]) - pa[k]) / da[k];
      tExit = std::min(tExit, t);
    }
    return std::max(tExit, 0.0f);
  }

  void remember(const engine::SceneNode& node, const Box& box) {
    int k = 0;
    while (k < blockerCount && blockers[static_cast<size_t>(k)].node != &node) ++k;
    if (k == blockerCount) {
      if (blockerCount == kMaxBlockers) return;
      ++blockerCount;
      dirty = true;
    }
    Blocker& b = blockers[static_cast<size_t>(k)];
    if (b.node != &node) {
      changed.box(box);
    } else if (!sameBits(b.box.lo, box.lo) || !sameBits(b.box.hi, box.hi)) {
      changed.box(b.box);
      changed.box(box);
    }
    b.node = &node;
    b.placedAt = node.position();
    b.box = box;
    widestBlocker = std::max(widestBlocker, box.hi.x - box.lo.x);
    // Back into order: the new or changed box moves to its place among the sorted rest.
    for (; k > 0 && blockers[static_cast<size_t>(k - 1)].box.lo.x > box.lo.x; --k)
      std::swap(blockers[static_cast<size_t>(k - 1)], blockers[static_cast<size_t>(k)]);
    for (; k + 1 < blockerCount && blockers[static_cast<size_t>(k + 1)].box.lo.x < box.lo.x; ++k)
      std::swap(blockers[static_cast<size_t>(k + 1)], blockers[static_cast<size_t>(k)]);
  }

  void castAlong(Vec3 a, Vec3 b) {
    for (int hits = 0; hits < 6; ++hits) {
      engine::RayHit hit;
      ++counters.casts;
      if (!eng->physics()->lineCast(a, b, hit, kObstacleMask) || !hit.node) return;
      const Box box = boxOf(*hit.node, hit.point);
      remember(*hit.node, box);
      const float t = exitFraction(a, b, box);
      if (t >= 0.999f) return;
      a = a + (b - a) * (t + 0.002f);
    }
  }

  void scanObstacles(float uTo) {
    if (uTo - scannedTo < kMinScanChord) return;
    if (scannedTo < lastU) scannedTo = lastU;
    for (float off : kCastOffsets) {
      Vec3 a, b;
      if (!lanePoint(scannedTo, off, a) || !lanePoint(uTo, off, b)) return;
      for (float hgt : {kLowCastHeight, kHighCastHeight}) {
        a.y = b.y = groundY + hgt;
        castAlong(a, b);
      }
    }
    scannedTo = uTo;
  }

  void dropStaleBlockers(float runnerX) {
    int kept = 0;
    widestBlocker = 0;
    for (int k = 0; k < blockerCount; ++k) {
      Blocker& b = blockers[static_cast<size_t>(k)];
      const Vec3 now = b.node->position();
      const bool moved = std::fabs(now.x - b.placedAt.x) + std::fabs(now.z - b.placedAt.z) +
                             std::fabs(now.y - b.placedAt.y) >
                         0.01f;
      if (b.box.hi.x < runnerX - 40.0f || moved || !b.node->activeInHierarchy()) {
        if (moved) dirty = true;
        changed.box(b.box);
        continue;
      }
      widestBlocker = std::max(widestBlocker, b.box.hi.x - b.box.lo.x);
      blockers[static_cast<size_t>(kept++)] = b;
    }
    blockerCount = kept;
  }

  // ---- pickups ------------------------------------------------------------------------
  void listPickups() {
    if (pickupsParent && pickupsParent->childCount() != pickupParentChildren) {
      pickupParentChildren = pickupsParent->childCount();
      pickupCount = 0;
      for (size_t k = 0; k < pickupsParent->childCount() && pickupCount < kMaxPickups; ++k) {
        engine::SceneNode* n = pickupsParent->childAt(k);
        auto* p = n->getComponent<game::PowerupScript>();
        if (!p) continue;
        pickups[static_cast<size_t>(pickupCount)] = n;
        pickupScripts[static_cast<size_t>(pickupCount++)] = p;
      }
      pickupScriptsGeneration = generation;
    } else if (pickupScriptsGeneration != generation) {
      // Something was destroyed since the scripts were looked up: look them up again.
      for (int k = 0; k < pickupCount; ++k)
        pickupScripts[static_cast<size_t>(k)] =
            pickups[static_cast<size_t>(k)]->getComponent<game::PowerupScript>();
      pickupScriptsGeneration = generation;
    }
  }

  // The lane of the nearest coin ahead that lies on the track, or 2.
  void lookForCoins(const Runner& r) {
    wantedLane = 2;
    float best = INFINITY;
    for (int k = 0; k < pickupCount; ++k) {
      engine::SceneNode* n = pickups[static_cast<size_t>(k)];
      const game::PowerupScript* p = pickupScripts[static_cast<size_t>(k)];
      if (!p || p->PUState != 0 || !n->activeInHierarchy()) continue;
      const Vec3 pos = n->position();
      const float ahead = pos.x - r.x;
      if (ahead < 25.0f || ahead > static_cast<float>(kCoinReach) || ahead >= best) continue;
      float x, z, c, s;
      if (!pathAt(r.u() + ahead, x, z, c, s)) continue;
      // Lateral offset along the left normal (-s, c); lane l lies at -16 l.
      const float lateral = (pos.x - x) * -s + (pos.z - z) * c;
      const int lane = static_cast<int>(std::lround(-lateral / kLaneWidth));
      if (lane < -1 || lane > 1 || std::fabs(lateral + kLaneWidth * lane) > 6.0f) continue;
      best = ahead;
      wantedLane = lane;
    }
  }

  // ---- the runner's motion ------------------------------------------------------------
  Runner readRunner(int64_t step) {
    Runner r;
    r.m = cs->motionState();
    r.d = cs->progress.fCurrentDistanceOnPath;
    r.L = currentLength();
    r.base = covered();
    r.lane = cs->lanes.iLanePosition;
    r.lastLane = cs->lanes.iLastLanePosition;
    r.queuedJump = cs->controls.bDirectionQueueFlag &&
                   cs->controls.directionQueue == game::SwipeDirection::Jump;
    r.queuedDuck = cs->controls.bDirectionQueueFlag &&
                   cs->controls.directionQueue == game::SwipeDirection::Duck;
    const Vec3 p = playerNode->position();
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    if (frontBox) frontHalf = scaled(frontBox->size * 0.5f, cs->duck.v3BNCDefaultScale);
    if (sideBox) sideHalf = scaled(sideBox->size * 0.5f, cs->duck.v3BFCDefaultScale);
    // A duck keeps the sensors small for its minimum time at least. Sensors left small by a
    // jump out of a duck are taken at full size: the safe guess.
    const bool ducking =
        cs->duck.bInDuck && front->localScale().x < cs->duck.v3BNCDefaultScale.x * 0.75f;
    if (ducking && !wasDucking) duckSeenAt = step;
    wasDucking = ducking;
    r.halvedSteps = ducking ? std::max(1, duckSteps - static_cast<int>(step - duckSeenAt) - 1) : 0;
    return r;
  }

  // Reads the physics step; the model's steps use it until the next call.
  void readStep() {
    dt = eng->clock().stepDuration();
    duckSteps = game::minimumDuckSteps(dt);
  }

  bool overlaps(const Box& a, float cx, float cy, float cz, float hx, float hy, float hz) const {
    return a.lo.x - kCollisionMargin < cx + hx && a.hi.x + kCollisionMargin > cx - hx &&
           a.lo.y - kCollisionMargin < cy + hy && a.hi.y + kCollisionMargin > cy - hy &&
           a.lo.z - kCollisionMargin < cz + hz && a.hi.z + kCollisionMargin > cz - hz;
  }

  bool touchesBlocker(Runner& r) const {
    return touchesAt(r.x, r.y, r.z, r.c, r.s, r.halvedSteps > 0, r.firstBlocker);
  }

  // Whether the sensors of a runner at (x, y, z) facing along (c, s) touch a kept box.
  // `firstBlocker`: the first box that can reach back to him, by its low x; found from where
  // it was the step before (the runner moves on by a few units a step) and kept for the next.
  bool touchesAt(float x, float y, float z, float c, float s, bool halved,
                 int& firstBlocker) const {
    const float from = x - 20.0f - widestBlocker;
    int i = std::min(firstBlocker, blockerCount);
    while (i > 0 && !(blockers[static_cast<size_t>(i - 1)].box.lo.x < from)) --i;
    while (i < blockerCount && blockers[static_cast<size_t>(i)].box.lo.x < from) ++i;
    firstBlocker = i;
    // Most steps have no box within reach: the sensors' extents wait for the first that is.
    for (; i < blockerCount; ++i) {
      const Box& b = blockers[static_cast<size_t>(i)].box;
      if (b.lo.x > x + 20.0f) return false;
      if (!(b.hi.x < x - 20.0f)) break;
    }
    if (i == blockerCount) return false;
    const float k = halved ? 0.5f : 1.0f;
    const float ac = std::fabs(c), as = std::fabs(s);
    const float fhx = (ac * frontHalf.x + as * frontHalf.z) * k;
    const float fhz = (as * frontHalf.x + ac * frontHalf.z) * k;
    const float shx = (ac * sideHalf.x + as * sideHalf.z) * k;
    const float shz = (as * sideHalf.x + ac * sideHalf.z) * k;
    for (; i < blockerCount; ++i) {
      const Box& b = blockers[static_cast<size_t>(i)].box;
      if (b.lo.x > x + 20.0f) break;
      if (b.hi.x < x - 20.0f) continue;
      if (overlaps(b, x + 7.0f, y + 5.0f, z, fhx, frontHalf.y * k, fhz)) return true;
      if (overlaps(b, x, y + 5.0f, z, shx, sideHalf.y * k, shz)) return true;
    }
    return false;
  }

  // Gives an action to the model runner as the input handling would; false if it would do
  // nothing useful (a lane beyond the edge, a jump or duck that would only be queued).
  bool apply(Runner& r, PilotAction a) const {
    switch (a) {
      case PilotAction::Left:
      case PilotAction::Right: {
        const int step = a == PilotAction::Right ? 1 : -1;
        if (r.lane == step) return false;
        r.lastLane = r.lane;
        r.lane += step;
        return true;
      }
      case PilotAction::Left2:
      case PilotAction::Right2: {
        const int step = a == PilotAction::Right2 ? 1 : -1;
        if (r.lane != -step) return false;
        r.lastLane = 0;
        r.lane = step;
        return true;
      }
      case PilotAction::Jump:
        if (r.m.inAir || r.m.jumpFlag) return false;
        r.m.jumpFlag = true;
        return true;
      case PilotAction::Duck:
        if (r.halvedSteps > 0) {
          // The game keeps a duck asked for during a duck and starts it a step after this
          // one ends; the queue holds one action.
          if (r.m.inAir || r.queuedDuck) return false;
          r.queuedDuck = true;
          r.queuedJump = false;
          return true;
        }
        if (!r.m.inAir) {
          r.halvedSteps = duckSteps;
        } else {
          if (r.m.dive) return false;
          r.m.dive = true;
        }
        return true;
      case PilotAction::None:
        break;
    }
    return false;
  }

  // What the model's runner meets in a step: the track as seen so far, flat ground at the
  // height last stood on with the pits found in each lane, and the obstacles' boxes. It stops
  // the step where the prediction leaves what was seen, or where the runner would crash,
  // stumble or fall in a pit (`failed`).
  struct SeenTrack {
    Impl& pilot;
    Runner& r;
    bool& known;
    bool failed = false;
    bool placed = false;  // the step came as far as placing the runner
    bool halvedWhenPlaced = false;
    bool tookOffNow = false;

    bool holdForwardSpeed(game::RunnerState&) { return false; }
    bool advance(game::RunnerState& m) {
      if ((r.d + m.forwardSpeed) / r.L >= 1.0f) {
        r.d = r.d + m.forwardSpeed - r.L + m.forwardSpeed;
        r.base += r.L;
        r.L = pilot.nextLength;
        if (++r.patch >= 2) {
          known = false;
          return false;
        }
      } else {
        r.d += m.forwardSpeed;
      }
      return true;
    }
    void strafeArrived(game::RunnerState&) {}
    bool moveAcross(game::RunnerState& m) {
      float px, pz, c, s;
      const float u = r.u();
      if (!pilot.pathAt(u, px, pz, c, s) || u + 12.0f > pilot.scannedTo || u > pilot.probedMin) {
        known = false;
        return false;
      }
      r.c = c;
      r.s = s;
      r.x = px - s * m.lateralOffset;
      r.z = pz + c * m.lateralOffset;
      return true;
    }
    bool probeGround(game::RunnerState& m, float& y) {
      if (pilot.holeAt(r.u(), m.strafe)) return false;
      y = pilot.groundY;
      return true;
    }
    bool leaveGround(game::RunnerState& m) {
      failed = !m.inJump;
      return !failed;
    }
    float standingHeight() const { return r.y; }
    bool fallOn(game::RunnerState& m) {
      // The game lets a runner who sank less than kLostFallDepth into a pit land on its far
      // edge; a step's difference decides that, so the model asks for a clean clearance.
      failed = m.upwardVelocity < 0.0f && m.height < m.lastGroundY - kPitClearance;
      return !failed;
    }
    bool sinkInPit(game::RunnerState&) { return false; }
    void landed(game::RunnerState&, bool fromDive) {
      if (fromDive) r.halvedSteps = pilot.duckSteps;
    }
    bool place(game::RunnerState&, float y) {
      placed = true;
      halvedWhenPlaced = r.halvedSteps > 0;
      r.y = y;
      failed = pilot.touchesBlocker(r);
      return !failed;
    }
    void tookOff(game::RunnerState&) {
      tookOffNow = true;
      // The sensors may stay small through the jump, but the full size is the safe guess.
      r.halvedSteps = 0;
      r.queuedDuck = false;
      r.duckGap = 0;
    }
  };

  // One physics step of the model; false if the runner would crash, stumble or fall in a pit.
  // `known` turns false once the step leaves what was seen (the prediction stops there).
  // `note`, if given, tells how the step went.
  bool step(Runner& r, bool& known, StepNote* note = nullptr) {
    ++counters.modelSteps;
    if (r.queuedJump && !r.m.inAir) {
      r.queuedJump = false;
      r.m.jumpFlag = true;
    }
    SeenTrack track{*this, r, known};
    const bool whole = game::stepRunner(r.m, rules, r.lane, dt, track);
    if (note) {
      note->halvedWhenPlaced = track.halvedWhenPlaced;
      note->end = track.failed
                      ? (track.placed ? StepEnd::FailedPlacing : StepEnd::FailedBeforePlacing)
                      : (!whole ? StepEnd::LeftSeen
                                : (track.tookOffNow ? StepEnd::TookOff : StepEnd::Whole));
    }
    if (track.failed) return false;
    if (!whole) return true;
    if (r.halvedSteps > 0) {
      --r.halvedSteps;
    } else if (r.queuedDuck && !r.m.inAir && ++r.duckGap > kQueuedDuckGap) {
      // The steps at full size between the two ducks have been checked.
      r.queuedDuck = false;
      r.duckGap = 0;
      r.halvedSteps = duckSteps;
    }
    return true;
  }

  // Runs the model from baseline[k0] with `a` given first (at k0) and `b` at kb (if any);
  // answers the number of steps survived from now, kHorizon for a clean run.
  int rollout(int k0, PilotAction a, int kb = -1, PilotAction b = PilotAction::None) {
    ++counters.rollouts;
    Runner r = baseline[static_cast<size_t>(k0)];
    if (shortcuts && a == PilotAction::Duck && kb < 0 && duckFollowsBaseline(r, k0))
      return checked(followDuck(r, k0), k0, a);
    if (a != PilotAction::None && !apply(r, a)) return -1;
    if (shortcuts && kb < 0 && isLaneChange(a) && rules.laneSteering && k0 <= baselineKnownTo)
      return checked(followLaneChange(r, k0), k0, a);
    return runFrom(r, k0, kb, b);
  }

  // A rollout's answer as running every step gives it, with no shortcut and nothing learnt
  // from other runs.
  int rolloutInFull(int k0, PilotAction a, int kb = -1, PilotAction b = PilotAction::None) {
    Runner r = baseline[static_cast<size_t>(k0)];
    if (a != PilotAction::None && !apply(r, a)) return -1;
    inFull = true;
    const int answer = runFrom(r, k0, kb, b);
    inFull = false;
    return answer;
  }

  // A shortcut's answer, checked against the full run's when asked.
  int checked(int answer, int k0, PilotAction a, int kb = -1, PilotAction b = PilotAction::None) {
    if (checking) {
      ++counters.shortcutsChecked;
      if (rolloutInFull(k0, a, kb, b) != answer) ++counters.shortcutMisses;
    }
    return answer;
  }

  // A lane change moves the runner across and nothing else: until he settles in his new
  // lane, he goes along the path as the baseline does from the same step so long as the
  // ground below him is the same (pit or no pit) and the baseline's step went all the way.
  // Such steps are read off the baseline, with only his sensors placed anew; answers as
  // rollout does for `r`, the baseline's state at step k with the lane changed.
  int followLaneChange(const Runner& r, int k) {
    game::RunnerState m = r.m;  // only the strafe and the lateral offset are followed
    int firstBlocker = r.firstBlocker;
    for (; k < kHorizon && m.strafe != static_cast<float>(r.lane); ++k) {
      const StepNote& note = baselineSteps[static_cast<size_t>(k)];
      if (note.end == StepEnd::LeftSeen) return kHorizon;
      const float strafe = m.strafe, offset = m.lateralOffset;
      game::moveAcrossLanes(m, rules, r.lane, dt);
      const Runner& after = baseline[static_cast<size_t>(k + 1)];
      const float u = after.u();
      if (holeAt(u, m.strafe) != holeAt(u, after.m.strafe)) {
        m.strafe = strafe;
        m.lateralOffset = offset;
        break;
      }
      if (note.end == StepEnd::FailedBeforePlacing) return k;
      // The point the baseline's step found on the path.
      float px = 0, pz = 0, c = after.c, s = after.s;
      pathAt(u, px, pz, c, s);
      if (touchesAt(px - s * m.lateralOffset, after.y, pz + c * m.lateralOffset, c, s,
                    note.halvedWhenPlaced, firstBlocker))
        return k;
      if (note.end == StepEnd::FailedPlacing) {
        // The baseline's step ended at its crash; this one goes on from the same start.
        m.strafe = strafe;
        m.lateralOffset = offset;
        break;
      }
    }
    if (k == kHorizon) return kHorizon;
    Runner from = baseline[static_cast<size_t>(k)];
    from.lane = r.lane;
    from.lastLane = r.lastLane;
    from.m.strafe = m.strafe;
    from.m.lateralOffset = m.lateralOffset;
    return runFrom(from, k);
  }

  // The rest of a rollout: runs `r` on from step k0, `b` given at kb (if any).
  int runFrom(Runner& r, int k0, int kb = -1, PilotAction b = PilotAction::None) {
    bool known = true;
    // Steps at which this run stood in a baseline state whose ending is not known yet.
    std::array<std::pair<int, int>, kHorizon> passed;
    int passedCount = 0;
    auto end = [&](int result) {
      for (int i = 0; i < passedCount; ++i)
        tails[static_cast<size_t>(passed[static_cast<size_t>(i)].first)]
             [static_cast<size_t>(passed[static_cast<size_t>(i)].second)] =
                 static_cast<int16_t>(result);
      return result;
    };
    for (int k = k0; k < kHorizon; ++k) {
      if (k == kb && !apply(r, b)) return -1;
      // With no action still to give, a run that stands where the baseline stood (in some
      // lane, settled) goes on as every run from there does.
      if (k > kb && !inFull && settledOnBaseline(r, baseline[static_cast<size_t>(k)])) {
        const int lane = r.lane + 1;
        const int16_t tail = tails[static_cast<size_t>(lane)][static_cast<size_t>(k)];
        if (tail != kTailUnknown) return end(tail);
        passed[static_cast<size_t>(passedCount++)] = {lane, k};
      }
      if (!step(r, known)) return end(k);
      if (!known) return end(kHorizon);
    }
    return end(kHorizon);
  }

  // Runs `a` given at baseline step k1 on, step by step, into firstRun up to step kLast, which
  // it lives to see (its rollout says so); answers the step at which it leaves what was seen
  // (kHorizon if it does not).
  int runFirst(int k1, PilotAction a, int kLast) {
    Runner r = baseline[static_cast<size_t>(k1)];
    apply(r, a);
    firstRun[static_cast<size_t>(k1)] = r;
    bool known = true;
    for (int k = k1; k < kLast; ++k) {
      step(r, known);
      if (!known) return k;
      firstRun[static_cast<size_t>(k + 1)] = r;
    }
    return kHorizon;
  }

  // rollout(k1, a, kb, b) for the run runFirst(k1, a, ...) holds.
  int rolloutSecond(int k1, PilotAction a, int leftSeenAt, int kb, PilotAction b) {
    ++counters.rollouts;
    // The first action's run stops where it leaves what was seen, before b would be given.
    if (kb > leftSeenAt) return checked(kHorizon, k1, a, kb, b);
    Runner r = firstRun[static_cast<size_t>(kb)];
    return checked(runFrom(r, kb, kb, b), k1, a, kb, b);
  }

  // The same state as the baseline's `b`, but for standing settled in its own lane: every
  // field the motion rules read again (the position in the world is worked out anew).
  static bool settledOnBaseline(const Runner& r, const Runner& b) {
    return r.m.strafe == static_cast<float>(r.lane) && r.d == b.d && r.L == b.L &&
           r.base == b.base && r.patch == b.patch && r.m.forwardSpeed == b.m.forwardSpeed &&
           r.m.walkSpeed == b.m.walkSpeed && r.m.inAir == b.m.inAir && r.m.inJump == b.m.inJump &&
           r.m.jumpFlag == b.m.jumpFlag && r.m.dive == b.m.dive && r.queuedJump == b.queuedJump &&
           r.queuedDuck == b.queuedDuck && r.duckGap == b.duckGap &&
           r.m.upwardVelocity == b.m.upwardVelocity && r.m.height == b.m.height &&
           r.m.lastGroundY == b.m.lastGroundY && r.halvedSteps == b.halvedSteps && r.y == b.y;
  }

  // A duck on the ground changes nothing but the sensors' size, and the motion rules never
  // read that size: until the duck's time runs out or the runner takes off (which ends it),
  // the ducking run moves exactly as the baseline does from the same step, and only its
  // smaller sensors meet the boxes differently. So long as the baseline goes on from here
  // with no duck of its own, a duck's run can be read off the baseline's steps.
  bool duckFollowsBaseline(const Runner& r, int k0) const {
    return k0 <= baselineKnownTo && r.halvedSteps == 0 && !r.m.inAir && !r.m.inJump &&
           !r.queuedDuck;
  }

  // Where a duck given at baseline step k0 ends, as rollout answers it (`r`: baseline[k0]).
  int followDuck(Runner& r, int k0) {
    int k = k0;
    const int ending = readDuckOff(r, k);
    if (ending != kTailUnknown) return ending;
    // Ducks that part from the baseline at the same step, small until the end of the
    // horizon, run on alike however long each has ducked.
    if (r.halvedSteps < kHorizon - k) return runFrom(r, k);
    int16_t& known = duckParted[static_cast<size_t>(k)];
    if (known == kTailUnknown) known = static_cast<int16_t>(runFrom(r, k));
    return known;
  }

  // Where a duck given at baseline step `k` ends, read off the baseline; or kTailUnknown with
  // `r` and `k` set to the ducking run's state and step where it parts from the baseline's
  // motion (the baseline crashes there and the duck does not), to run on from.
  int readDuckOff(Runner& r, int& k) {
    int halved = duckSteps;
    for (; k < kHorizon; ++k) {
      const StepEnd end = baselineSteps[static_cast<size_t>(k)].end;
      if (end == StepEnd::LeftSeen) return kHorizon;
      if (end == StepEnd::FailedBeforePlacing) return k;
      if (touchesHalved(k)) return k;
      if (end == StepEnd::FailedPlacing) {
        r = baseline[static_cast<size_t>(k)];
        r.halvedSteps = halved;
        return kTailUnknown;
      }
      // A take-off ends the duck; so does its time.
      if (end == StepEnd::TookOff || --halved == 0)
        return baselineOutcome[static_cast<size_t>(k + 1)];
    }
    return kHorizon;
  }

  bool touchesHalved(int k) {
    int8_t& known = halvedTouch[static_cast<size_t>(k)];
    if (known < 0) {
      Runner at = baseline[static_cast<size_t>(k + 1)];
      at.halvedSteps = 1;
      known = touchesBlocker(at) ? 1 : 0;
    }
    return known != 0;
  }

  StepInputs stepInputs() const {
    return {groundY, dt, nextLength, duckSteps, frontHalf, sideHalf, rules};
  }

  static bool sameInputs(const StepInputs& a, const StepInputs& b) {
    return sameBits(a.groundY, b.groundY) && sameBits(a.dt, b.dt) &&
           sameBits(a.nextLength, b.nextLength) && a.duckSteps == b.duckSteps &&
           sameBits(a.frontHalf, b.frontHalf) && sameBits(a.sideHalf, b.sideHalf) &&
           sameBits(a.rules.startingWalkSpeed, b.rules.startingWalkSpeed) &&
           sameBits(a.rules.endingWalkSpeed, b.rules.endingWalkSpeed) &&
           sameBits(a.rules.walkAcceleration, b.rules.walkAcceleration) &&
           sameBits(a.rules.jumpPush, b.rules.jumpPush) &&
           sameBits(a.rules.strafeSpeed, b.rules.strafeSpeed) &&
           a.rules.laneSteering == b.rules.laneSteering;
  }

  // The same state in every field a step reads before writing it: all but the position in the
  // world and its direction (each step works them out anew from the distance along the path)
  // and the hint of the first box near him.
  static bool sameStepState(const Runner& a, const Runner& b) {
    const game::RunnerState &m = a.m, &n = b.m;
    return sameBits(m.forwardSpeed, n.forwardSpeed) && sameBits(m.walkSpeed, n.walkSpeed) &&
           sameBits(m.forwardAcceleration, n.forwardAcceleration) &&
           sameBits(m.jumpForwardFactor, n.jumpForwardFactor) && sameBits(m.strafe, n.strafe) &&
           sameBits(m.lateralOffset, n.lateralOffset) &&
           sameBits(m.upwardVelocity, n.upwardVelocity) && sameBits(m.height, n.height) &&
           sameBits(m.groundY, n.groundY) && sameBits(m.lastGroundY, n.lastGroundY) &&
           m.inAir == n.inAir && m.inJump == n.inJump && m.jumpFlag == n.jumpFlag &&
           m.dive == n.dive && sameBits(a.d, b.d) && sameBits(a.L, b.L) &&
           sameBits(a.base, b.base) && a.patch == b.patch && a.lane == b.lane &&
           a.lastLane == b.lastLane && a.queuedJump == b.queuedJump &&
           a.queuedDuck == b.queuedDuck && a.duckGap == b.duckGap &&
           a.halvedSteps == b.halvedSteps && sameBits(a.y, b.y);
  }

  // Whether the seen track's changes since the baseline leave its steps from `first` up to
  // the one that left what was seen as they were: each step looks at the boxes within 20 of
  // where it puts the runner along x, and at the pits where it puts him along the path.
  bool changesMiss(int first) const {
    float loX = INFINITY, hiX = -INFINITY, hiU = -INFINITY;
    for (int k = first + 1; k <= baselineKnownTo; ++k) {
      const Runner& r = baseline[static_cast<size_t>(k)];
      loX = std::min(loX, r.x);
      hiX = std::max(hiX, r.x);
      hiU = std::max(hiU, r.u());
    }
    return (changed.boxesHiX < loX - 20.0f || changed.boxesLoX > hiX + 20.0f) &&
           hiU < changed.pitsFromU;
  }

  // The baseline from the runner's state `now` at step `at`. When the runner stands where the
  // last baseline foresaw him a few steps on, and nothing its steps from there read has
  // changed, they come out the same: they are moved up, and only the steps past what it
  // foresaw are run.
  void runBaseline(const Runner& now, int64_t at) {
    for (auto& lane : tails) lane.fill(kTailUnknown);
    halvedTouch.fill(-1);
    duckParted.fill(kTailUnknown);
    const StepInputs inputs = stepInputs();
    const int64_t shift = at - baselineAt;
    int from = 0;
    if (shortcuts && baselineAt >= 0 && shift > 0 && shift < baselineKnownTo &&
        sameInputs(inputs, baselineInputs) &&
        sameStepState(now, baseline[static_cast<size_t>(shift)]) &&
        changesMiss(static_cast<int>(shift))) {
      ++counters.baselinesCarried;
      const int j = static_cast<int>(shift);
      std::copy(baseline.begin() + j, baseline.end(), baseline.begin());
      std::copy(baselineSteps.begin() + j, baselineSteps.end(), baselineSteps.begin());
      from = baselineKnownTo - j;
    } else {
      baseline[0] = now;
    }
    changed = SeenChanges{};
    baselineAt = at;
    baselineInputs = inputs;
    bool known = true;
    for (int k = from; k < kHorizon; ++k) {
      Runner& next = baseline[static_cast<size_t>(k + 1)];
      next = baseline[static_cast<size_t>(k)];
      if (!known) continue;
      step(next, known, &baselineSteps[static_cast<size_t>(k)]);
    }
    baselineFail = kHorizon;
    baselineKnownTo = kHorizon;
    for (int k = 0; k < kHorizon; ++k) {
      const StepEnd end = baselineSteps[static_cast<size_t>(k)].end;
      if (end == StepEnd::LeftSeen) {
        baselineKnownTo = k;
        break;
      }
      if (baselineFail == kHorizon &&
          (end == StepEnd::FailedBeforePlacing || end == StepEnd::FailedPlacing))
        baselineFail = k;
    }
    // A run from the baseline's state at a step ends where the baseline next fails, or leaves
    // what was seen.
    baselineOutcome[kHorizon] = kHorizon;
    for (int k = std::min(baselineKnownTo, kHorizon - 1); k >= 0; --k) {
      const StepEnd end = baselineSteps[static_cast<size_t>(k)].end;
      baselineOutcome[static_cast<size_t>(k)] =
          end == StepEnd::LeftSeen
              ? kHorizon
              : (end == StepEnd::FailedBeforePlacing || end == StepEnd::FailedPlacing
                     ? static_cast<int16_t>(k)
                     : baselineOutcome[static_cast<size_t>(k + 1)]);
    }
  }

  // ---- deciding -----------------------------------------------------------------------
  static bool isLaneChange(PilotAction a) {
    return a != PilotAction::Jump && a != PilotAction::Duck;
  }
  static int preference(PilotAction a) {
    return a == PilotAction::Left || a == PilotAction::Right
               ? 2
               : (a == PilotAction::Duck ? 1 : (a == PilotAction::Jump ? 0 : -1));
  }
  static constexpr PilotAction kActions[] = {PilotAction::Left,  PilotAction::Right,
                                             PilotAction::Jump,  PilotAction::Duck,
                                             PilotAction::Left2, PilotAction::Right2};
  static constexpr int kActionCount = 6;
  // The order single actions are tried in: a duck before a jump, since a duck's runs cost
  // little (see followDuck) and what they score may spare the jump's. Which answer wins does
  // not hang on it: a jump's score is even and a duck's odd, so the two never tie.
  static constexpr int kFirstTried[kActionCount] = {0, 1, 3, 2, 4, 5};
  static constexpr int kListed[kActionCount] = {0, 1, 2, 3, 4, 5};
  static constexpr uint64_t kSearchBudget = 4000;  // rollouts a two-action search may spend
  static constexpr int kWidestRun = 12;  // steps of a run of working answers that still count

  // Finds an answer to a hazard ahead; sets `plan` (possibly tentative) or leaves it empty.
  void search(int64_t now, int kMin) {
    ++counters.searches;
    const int kMax = std::min(baselineFail, kLatestAction);
    int bestScore = -1000, bestK = -1, bestSurvive = baselineFail;
    PilotAction bestA = PilotAction::None;
    int partialK[kActionCount], partialS[kActionCount];
    // The first step past kMax in the order the steps are tried.
    int kEnd = kMin;
    while (kEnd <= kMax) kEnd += kEnd < 20 ? 1 : 2;
    for (const int ai : shortcuts ? kFirstTried : kListed) {
      partialK[ai] = partialS[ai] = -1;
      const PilotAction a = kActions[ai];
      // A run of working steps scores its width (up to kWidestRun) and the action's
      // preference, and a lane change toward the coins a little more.
      const int coinBonus = isLaneChange(a) && wantedLane != 2 ? 3 : 0;
      const int bestPossible = kWidestRun * 2 + preference(a) + coinBonus;
      // Nothing this action can score would beat the answer in hand.
      if (bestScore >= bestPossible) continue;
      int runStart = -1;
      auto scoreRun = [&](int width, int& pick) {
        pick = isLaneChange(a) ? runStart + std::min(2, width / 2) : runStart + width / 2;
        int score = std::min(width, kWidestRun) * 2 + preference(a);
        if (coinBonus > 0) {
          Runner moved = baseline[static_cast<size_t>(pick)];
          if (apply(moved, a) && moved.lane == wantedLane) score += coinBonus;
        }
        return score;
      };
      auto closeRun = [&](int endK) {
        if (runStart < 0) return;
        int pick;
        const int score = scoreRun(endK - runStart, pick);
        if (score > bestScore) {
          bestScore = score;
          bestK = pick;
          bestA = a;
          bestSurvive = kHorizon;
        }
        runStart = -1;
      };
      int k = kMin;
      for (; k <= kMax; k += (k < 20 ? 1 : 2)) {
        // Once an answer is in hand, the survivals of failing runs no longer count, and a run
        // of working steps can only score what its widest possible width allows.
        if (shortcuts && bestA != PilotAction::None) {
          const int widest = kEnd - (runStart >= 0 ? runStart : k);
          if (std::min(widest, kWidestRun) * 2 + preference(a) + coinBonus <= bestScore) break;
        }
        const int s = rollout(k, a);
        if (s >= kHorizon) {
          if (runStart < 0) runStart = k;
          // A lane change's run, once as wide as counts, has its score and its pick (near
          // its start) settled; if that is the most the action can score, the rest of its
          // steps can change nothing.
          const int next = k + (k < 20 ? 1 : 2);
          int pick;
          if (isLaneChange(a) && next - runStart >= kWidestRun &&
              scoreRun(kWidestRun, pick) >= bestPossible) {
            closeRun(runStart + kWidestRun);
            break;
          }
        } else {
          closeRun(k);
          if (s > partialS[ai]) {
            partialS[ai] = s;
            partialK[ai] = k;
          }
        }
      }
      closeRun(k);
    }
    if (bestA != PilotAction::None) {
      plan = {bestA, now + bestK, false};
      return;
    }
    // Two actions: a first one at a few steps, each followed by a second one.
    const uint64_t budgetEnd = counters.rollouts + kSearchBudget;
    for (int k1 = kMin; k1 <= kMax && counters.rollouts < budgetEnd; k1 += 3) {
      for (int ai = 0; ai < kActionCount; ++ai) {
        const int s1 = rollout(k1, kActions[ai]);
        if (s1 < 0) continue;
        if (s1 > partialS[ai]) {
          partialS[ai] = s1;
          partialK[ai] = k1;
        }
        const int kbLast = std::min(s1, kHorizon - 1);
        if (k1 + 1 > kbLast) continue;
        // Every second action starts from the first one's run at its step: that run once.
        const int leftSeenAt = shortcuts ? runFirst(k1, kActions[ai], kbLast) : kHorizon;
        for (int bi = 0; bi < kActionCount; ++bi)
          for (int kb = k1 + 1; kb <= kbLast; kb += 2)
            if ((shortcuts ? rolloutSecond(k1, kActions[ai], leftSeenAt, kb, kActions[bi])
                           : rollout(k1, kActions[ai], kb, kActions[bi])) >= kHorizon) {
              plan = {kActions[ai], now + k1, true};
              return;
            }
      }
    }
    // Nothing gets through: go for the longest survival.
    for (int ai = 0; ai < kActionCount; ++ai)
      if (partialS[ai] > bestSurvive + 1) {
        bestSurvive = partialS[ai];
        bestA = kActions[ai];
        bestK = partialK[ai];
      }
    if (bestA != PilotAction::None) plan = {bestA, now + bestK, true};
  }

  // With nothing ahead: a lane change toward coins, or back to the middle, if it is safe now.
  PilotAction idleMove(int kMin) {
    const Runner& r = baseline[static_cast<size_t>(kMin)];
    if (r.m.inAir || r.m.strafe != static_cast<float>(r.lane)) return PilotAction::None;
    int goal = wantedLane != 2 ? wantedLane : 0;
    if (goal == r.lane) return PilotAction::None;
    const PilotAction a = goal > r.lane ? PilotAction::Right : PilotAction::Left;
    return rollout(kMin, a) >= kHorizon ? a : PilotAction::None;
  }

  // Reads the runner and learns the track up to the horizon ahead of him.
  Runner learn(int64_t now) {
    Runner r = readRunner(now);
    const float u = r.u();
    if (lastU >= 0 && u < lastU - 1.0f) {
      forget();
    }
    lastU = u;
    groundY = r.m.lastGroundY;

    const float ahead =
        std::min(420.0f, kHorizon * std::max(r.m.forwardSpeed, 3.0f) * 1.45f + 30.0f);
    samplePath(u + ahead + 2 * kSampleSpacing);
    scanGround(u + ahead);
    const float before = scannedTo;
    scanObstacles(u + ahead);
    if (scannedTo != before) {
      dropStaleBlockers(r.x);
      listPickups();
      lookForCoins(r);
    }
    return r;
  }

  bool predictStep(engine::Engine& e, game::RunnerState& next) {
    if (!resolve(e) || !e.physics()) return false;
    readStep();
    Runner r = learn(static_cast<int64_t>(e.clock().stepCount()));
    bool known = true;
    if (!step(r, known) || !known) return false;
    next = r.m;
    return true;
  }

  PilotAction think(engine::Engine& e, int stepsBefore) {
    if (!resolve(e) || !e.physics()) return PilotAction::None;
    if (run->isGamePaused() || run->isEnergyZero() || !cs->controls.bControlsEnabled ||
        pits->isFallingInPit())
      return PilotAction::None;
    const int64_t now = static_cast<int64_t>(e.clock().stepCount());
    // After a pause or the player's turn, a kept answer's step means nothing any more.
    if (now - lastThought > 3) {
      plan = Plan{};
      dirty = true;
    }
    lastThought = now;
    readStep();
    const Runner r = learn(now);

    const int kMin = std::clamp(stepsBefore, 0, 2);
    // A kept answer whose step has come.
    if (plan.action != PilotAction::None && plan.step <= now + kMin) {
      const PilotAction a = plan.action;
      plan = Plan{};
      dirty = true;
      ++counters.actions;
      return a;
    }
    if (!dirty && now - lastVerify < kVerifyEvery) return PilotAction::None;
    dirty = false;
    lastVerify = now;
    runBaseline(r, now);
    if (plan.action != PilotAction::None) {
      const int k = static_cast<int>(plan.step - now);
      // Given after the baseline's failure the answer comes too late, whatever the run from
      // the wreck ahead would do.
      if (!plan.tentative && k >= kMin && k <= baselineFail && k < kHorizon &&
          rollout(k, plan.action) >= kHorizon)
        return PilotAction::None;
      plan = Plan{};
    }
    if (baselineFail >= kHorizon) {
      const PilotAction a = idleMove(kMin);
      if (a != PilotAction::None) {
        dirty = true;
        ++counters.actions;
      }
      return a;
    }
    search(now, kMin);
    if (plan.action != PilotAction::None && plan.step <= now + kMin) {
      const PilotAction a = plan.action;
      plan = Plan{};
      dirty = true;
      ++counters.actions;
      return a;
    }
    return PilotAction::None;
  }
};

TrackPilot::TrackPilot() : impl_(std::make_unique<Impl>()) {}
TrackPilot::~TrackPilot() = default;

PilotAction TrackPilot::think(engine::Engine& engine, int stepsBefore) {
  return impl_->think(engine, stepsBefore);
}

bool TrackPilot::predictStep(engine::Engine& engine, game::RunnerState& next) {
  return impl_->predictStep(engine, next);
}

void TrackPilot::reset() {
  impl_->forget();
  impl_->eng = nullptr;
  impl_->cs = nullptr;
}

void TrackPilot::setShortcuts(bool on) {
  impl_->shortcuts = on;
}

void TrackPilot::checkShortcuts(bool on) {
  impl_->checking = on;
}

int TrackPilot::coinLane() const {
  return impl_->wantedLane;
}

int TrackPilot::foreseenCrash() const {
  return impl_->baselineFail >= kHorizon ? -1 : impl_->baselineFail;
}

const TrackPilot::Counters& TrackPilot::counters() const {
  return impl_->counters;
}

}  // namespace app
