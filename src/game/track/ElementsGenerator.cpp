// A fill places everything within one frame from pooled copies: no element is created or
// destroyed during a run, and each placement costs one ground ray cast, a move, a turn and a
// switch-on. The order of the random draws is fixed, so a seed reproduces a track.
#include "game/track/ElementsGenerator.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/math/Quat.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "game/pickups/PowerupScript.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/run/CollisionLayers.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/ObstacleScript.h"

namespace game {

namespace {

// Lanes are offsets along world z from the path point, not across the path.
constexpr float kLaneOffset = 15.0f;
// The cast runs from this far above the path point to this far below, so ground up to 100 units
// off the path height is found.
constexpr float kGroundProbeReach = 100.0f;
// A fill ends once the location reaches this.
constexpr float kFillEnd = 0.99f;
// Spacing of the coins of a currency row, as a location.
constexpr float kCoinSpacing = 0.01f;
// Where pool copies wait until they are first placed.
const engine::Vec3 kWaitingPosition{-100.0f, 0.0f, 0.0f};

}  // namespace

ENGINE_DEFINE_COMPONENT(ElementsGenerator)

void ElementsGenerator::describe(engine::TypeBuilder<ElementsGenerator>& t) {
  t.field<&ElementsGenerator::obstaclePrefabs>("obstaclePrefabs")
      .field<&ElementsGenerator::powerupPrefabs>("powerupPrefabs")
      .field<&ElementsGenerator::currencyPrefab>("currencyPrefab")
      .field<&ElementsGenerator::elements>("elements")
      .field<&ElementsGenerator::tPrefabHandlesParent>("tPrefabHandlesParent")
      .field<&ElementsGenerator::iObstacleCount>("iObstacleCount")
      .field<&ElementsGenerator::iPowerupCount>("iPowerupCount")
      .field<&ElementsGenerator::iTotalCount>("iTotalCount")
      .field<&ElementsGenerator::hPowerupsMainController>("hPowerupsMainController")
      .field<&ElementsGenerator::hCheckPointsMain>("hCheckPointsMain")
      .field<&ElementsGenerator::fDefaultIncrement>("fDefaultIncrement")
      .field<&ElementsGenerator::iLastPowerupGenerated>("iLastPowerupGenerated")
      .field<&ElementsGenerator::iForcePowerupGeneration>("iForcePowerupGeneration")
      .field<&ElementsGenerator::bPowerupPlaced>("bPowerupPlaced")
      .field<&ElementsGenerator::bGenerateElements>("bGenerateElements");
}

// The order matters: the counts size the table, the seed comes before the first draw, and the
// pools and the path must exist before the first fill.
void ElementsGenerator::start() {
  iObstacleCount = static_cast<int32_t>(obstaclePrefabs.size());
  iPowerupCount = static_cast<int32_t>(powerupPrefabs.size());
  // Already set, so the fill of the start patch chooses no power-up; update clears it before the
  // next fill.
  bPowerupPlaced = true;
  // Makes the first update fill the next patch, after this method has filled the current one.
  bGenerateElements = true;
  // The last entry is the currency. With 5 obstacles and 3 power-ups the table holds obstacles at
  // 0 to 4, power-ups at 5 to 7 and the currency at 8, 9 in all.
  iTotalCount = iObstacleCount + iPowerupCount + 1;

  // Any of the three at 0 gives the seed 0, as the game has always done.
  const engine::LocalTime now = engine::LocalClock::now();
  // The product of the local time's parts: 14:30:20 gives 14 · 30 · 20 = 8400.
  engine::Random::setSeed(static_cast<uint32_t>(now.hour * now.minute * now.second));

  setPrefabHandlers();

  hPowerupsMainController = getComponent<PowerupsMainController>();
  engine::SceneNode* player = scene().find("Player");
  hCheckPointsMain = player ? player->getComponent<CheckPointsMain>() : nullptr;

  // Later fills test this flag instead of the pointers, so getPosition and generateElements may
  // use hCheckPointsMain unchecked.
  ready_ = tPrefabHandlesParent && hCheckPointsMain && iObstacleCount > 0;
  if (!ready_) {
    engine::Log::print("ElementsGenerator on '", node().path(), "': ",
                       !tPrefabHandlesParent ? "no node named \"PFHandlesGroup\""
                       : !hCheckPointsMain   ? "no CheckPointsMain on \"Player\""
                                             : "obstaclePrefabs is empty",
                       "; no elements are placed");
    return;
  }
  // Begins at 0.2 of the current path, which leaves the first fifth free of elements. It reads the
  // current path's points, so these have to be loaded by then.
  fillPatch(0.2f, true);
}

void ElementsGenerator::update() {
  // Runs while the run is paused too: a fill follows a patch change, which cannot happen then.
  if (!bGenerateElements) return;
  // Counts fills, not power-ups. It goes back to 0 only when getRandomElement takes its forced
  // branch; a power-up drawn in the ordinary way does not reset it.
  ++iLastPowerupGenerated;
  bPowerupPlaced = false;
  // Cleared once per fill, so several requests before one update lead to a single fill.
  bGenerateElements = false;
  if (ready_) fillPatch(0.0f, false);
}

// Only notes the request; the next update does the work.
void ElementsGenerator::generateElements() {
  bGenerateElements = true;
}

void ElementsGenerator::fillPatch(float fLocation, bool bStartPatch) {
  // Only a power-up choice leaves the location where it was, and only one is made per fill;
  // a second standstill in a row can only be content of an unknown kind, which would never end.
  int standstills = 0;
  while (fLocation < kFillEnd) {
    const int e = getRandomElement();
    // The generating call returns how much of the path it used up, as a share of the whole, and
    // the fill goes on from there.
    const float next = fLocation + generateElements(e, fLocation, bStartPatch);
    if (next == fLocation) {
      if (++standstills == 2) {
        engine::Log::print("ElementsGenerator: element ", e, " of kind ",
                           static_cast<int>(kindOf(e)), " places nothing at location ", fLocation,
                           "; the rest of this patch stays empty");
        return;
      }
    } else {
      // Progress clears the count, because only standstills in direct succession would repeat
      // without end.
      standstills = 0;
    }
    fLocation = next;
  }
}

bool ElementsGenerator::powerupActive() const {
  return hPowerupsMainController && hPowerupsMainController->isPowerupActive();
}

// Gives Null for a number outside the table, so callers can pass a choice made from an empty
// table.
ElementType ElementsGenerator::kindOf(int elementNumber) const {
  if (elementNumber < 0 || elementNumber >= static_cast<int>(elements.size()))
    return ElementType::Null;
  return elements[static_cast<size_t>(elementNumber)].elementType;
}

// Each candidate scores a random number times its frequency and the highest score wins. With
// frequencies 10 and 5 and draws of 0.4 and 0.9 the scores are 4 and 4.5, so the second is chosen.
// The frequency is thus a weight, not an exact share.
int ElementsGenerator::getRandomElement() {
  float best = 0.0f;
  int result = 0;
  const int count = std::min(iTotalCount, static_cast<int>(elements.size()));
  auto score = [&](int i) {
    const float s = drawUnit() * static_cast<float>(elements[static_cast<size_t>(i)].iFrequency);
    // Strictly greater, so an entry of frequency 0 cannot win. If nothing scores above 0 the
    // result stays 0, the first obstacle.
    if (s > best) {
      best = s;
      result = i;
    }
  };
  // Forces a power-up after enough fills without a forced one: with a limit of 3, the count has to
  // reach 4. Only the power-up entries compete then.
  if (iLastPowerupGenerated > iForcePowerupGeneration && !powerupActive() && !bPowerupPlaced) {
    for (int i = iObstacleCount; i < std::min(iObstacleCount + iPowerupCount, count); ++i) score(i);
    iLastPowerupGenerated = 0;
  } else {
    for (int i = 0; i < count; ++i) {
      // A skipped power-up takes no random draw, so whether one is active also shifts the draws
      // that follow.
      if (elements[static_cast<size_t>(i)].elementType == ElementType::Powerup &&
          (powerupActive() || bPowerupPlaced))
        continue;
      score(i);
    }
  }
  // Set at the choice, not at the placement, so a chosen power-up uses up the fill's one chance
  // even if it is not put on the track.
  if (kindOf(result) == ElementType::Powerup) bPowerupPlaced = true;
  return result;
}

// Places one element or row and returns the share of the path it takes. Within each case the point
// query comes first and the angle is read right after it, because getWaypointAngle answers for the
// last query.
float ElementsGenerator::generateElements(int elementNumber, float fLocation, bool bStartPatch) {
  switch (kindOf(elementNumber)) {
    case ElementType::SingleLaneObstacle: {
      // Replaced before it is tested, but the draw still moves the random sequence on, so removing
      // it would change the track a seed gives.
      int bound = drawRange(1, 9);
      int copies = 0;
      do {
        // The upper bound is excluded: 0, 1 or 2, for the lane at +15, the lane at -15 or the
        // centre.
        const int laneDraw = drawRange(0, 3);
        const float lane = laneDraw == 0 ? kLaneOffset : laneDraw == 1 ? -kLaneOffset : 0.0f;
        const int offsetDraw = drawRange(0, 3);
        const float location = offsetDraw == 0   ? fLocation + fDefaultIncrement
                               : offsetDraw == 1 ? fLocation + 2.0f * fDefaultIncrement
                                                 : fLocation;
        const engine::Vec3 p = getPosition(location, bStartPatch);
        const float angle = -hCheckPointsMain->getWaypointAngle();
        // Cast on the path itself, without the lane offset.
        const engine::RayHit h = getHitInfo(p);
        if (fLocation < 1.0f)
          instantiateElement(elementNumber, {p.x, h.point.y, p.z + lane}, angle);
        // Drawn anew after each copy, so short rows are likelier: the row ends with a chance of 1
        // in 8 after the first copy and 2 in 8 after a second. The bound is at most 8, so the
        // eighth copy is the last.
        bound = drawRange(1, 9);
        ++copies;
      } while (copies < bound);
      // Copies lie 0, 1 or 2 increments past the start, so three increments clear the row. With an
      // increment of 0.05 they reach 0.10 and the next choice starts at 0.15.
      return 3.0f * fDefaultIncrement;
    }
    case ElementType::Currency: {
      const int laneDraw = drawRange(0, 3);
      float rowLane = 0.0f;
      // Holds the two lanes that the coins leave free, so an element beside a coin never shares
      // its lane.
      float sideLanes[2] = {-kLaneOffset, kLaneOffset};
      if (laneDraw == 0) {
        rowLane = kLaneOffset;
        sideLanes[0] = 0.0f;
        sideLanes[1] = -kLaneOffset;
      } else if (laneDraw == 1) {
        rowLane = -kLaneOffset;
        sideLanes[0] = kLaneOffset;
        sideLanes[1] = 0.0f;
      }
      const int count = drawRange(3, 7);
      for (int coin = 0; coin < count; ++coin) {
        const engine::Vec3 p = getPosition(fLocation, bStartPatch);
        const float angle = -hCheckPointsMain->getWaypointAngle();
        // Cast in the coin's own lane, so the height is that of the ground under the coin.
        const engine::RayHit h = getHitInfo({p.x, p.y, p.z + rowLane});
        instantiateElement(elementNumber, {p.x, h.point.y, p.z + rowLane}, angle);

        // A full random choice for each coin, and the way a power-up gets onto the track. It is
        // placed directly as a single copy, so a row kind chosen here does not start a row of its
        // own.
        const int beside = getRandomElement();
        // An obstacle across the track would block the coins' lane as well, so that choice is
        // dropped and the place stays empty.
        if (kindOf(beside) != ElementType::MultiLaneObstacle) {
          const engine::Vec3 p2 = getPosition(fLocation, bStartPatch);
          const float angle2 = -hCheckPointsMain->getWaypointAngle();
          const float side = sideLanes[drawRange(0, 2)];
          const engine::RayHit h2 = getHitInfo({p2.x, p2.y, p2.z + side});
          instantiateElement(beside, {p2.x, h2.point.y, p2.z + side}, angle2);
        }
        fLocation += kCoinSpacing;
        // The rest of the row is dropped at the end of the path. The full row length is still
        // returned, which takes the fill past its end too.
        if (fLocation >= 1.0f) break;
      }
      return static_cast<float>(count) * kCoinSpacing;
    }
    case ElementType::MultiLaneObstacle: {
      const engine::Vec3 p = getPosition(fLocation, bStartPatch);
      const float angle = -hCheckPointsMain->getWaypointAngle();
      const engine::RayHit h = getHitInfo(p);
      instantiateElement(elementNumber, {p.x, h.point.y, p.z}, angle);
      return fDefaultIncrement;
    }
    // For a power-up chosen at 0.3 the fill goes on at 0.6, with nothing placed in between.
    default:
      // The location itself: the fill doubles it (and stays at 0 from 0).
      return fLocation;
  }
}

// The start patch is the current path; later fills work one patch ahead, on the next path. Both
// queries set the waypoint angle.
engine::Vec3 ElementsGenerator::getPosition(float fLocation, bool bStartPatch) {
  return bStartPatch ? hCheckPointsMain->getCurrentWSPointBasedOnPercent(fLocation)
                     : hCheckPointsMain->getNextWSPointBasedOnPercent(fLocation);
}

// The mask limits the cast to the ground layer, so a body on another layer above the path does not
// stop it.
engine::RayHit ElementsGenerator::getHitInfo(engine::Vec3 v3Position) {
  engine::RayHit hit;
  if (engine::PhysicsWorld* physics = engine().physics())
    physics->lineCast(v3Position + engine::Vec3(0.0f, kGroundProbeReach, 0.0f),
                      v3Position - engine::Vec3(0.0f, kGroundProbeReach, 0.0f), hit,
                      layers::maskOf(layers::kGround));
  return hit;
}

void ElementsGenerator::instantiateElement(int elementNumber, engine::Vec3 v3Position,
                                           float CurrentAngle) {
  // The highest number let through is iObstacleCount + iPowerupCount, the currency entry.
  if (elementNumber < 0 || elementNumber > iObstacleCount + iPowerupCount ||
      elementNumber >= static_cast<int>(elements.size()))
    return;
  Element& element = elements[static_cast<size_t>(elementNumber)];
  const int32_t size = static_cast<int32_t>(element.tPrefabHandle.size());
  if (size == 0) return;
  // The cursor is a field that content can set, so it is brought back into range before it is used
  // as an index.
  if (element.iPrefabHandleIndex < 0 || element.iPrefabHandleIndex >= size)
    element.iPrefabHandleIndex = 0;
  engine::SceneNode* copy = element.tPrefabHandle[static_cast<size_t>(element.iPrefabHandleIndex)];
  // Wraps at the end of the pool: with 5 copies the order is 0 to 4 and then 0 again. Once all are
  // in use, the copy placed longest ago is moved to the new spot.
  if (++element.iPrefabHandleIndex == size) element.iPrefabHandleIndex = 0;
  if (!copy) return;

  copy->setActive(true);
  copy->setPosition(v3Position);
  // Turned back to no rotation first, because the turn below is relative and would otherwise add
  // to the one from the copy's last placement.
  copy->setLocalRotation(engine::Quat{});
  copy->rotateAboutUp(CurrentAngle);
  // Entries after the obstacles are pickups. The copy may have served before, so its script is set
  // up again at each placement.
  if (elementNumber >= iObstacleCount)
    if (auto* pickup = copy->getComponent<PowerupScript>()) pickup->initPowerupScript();
}

// Adds the obstacles, then the power-ups, then the currency. This order is a rule: the choice and
// the placement tell the kinds apart by index range.
void ElementsGenerator::setPrefabHandlers() {
  tPrefabHandlesParent = scene().find("PFHandlesGroup");
  elements.clear();
  // Without obstacles there is no fallback choice, and nothing is ever placed.
  if (!tPrefabHandlesParent || obstaclePrefabs.empty()) return;
  elements.reserve(static_cast<size_t>(iTotalCount));

  auto report = [this](const char* what, const engine::Template* t, const char* problem) {
    engine::Log::print("ElementsGenerator on '", node().path(), "': ", what, " \"",
                       t ? t->resourcePath() : std::string("(none)"), "\" ", problem);
  };
  // Content is checked when it loads; these catch tables built in code.
  auto frequencyOf = [&](const char* what, const engine::Template* t, int32_t f) {
    // A negative frequency becomes 0, which keeps the entry in the table without letting it win a
    // draw.
    if (f >= 0) return f;
    report(what, t, "has a frequency out of range; 0 used");
    return int32_t{0};
  };

  for (const engine::Template* t : obstaclePrefabs) {
    // Added even when the template is missing or has no script, so that the later entries keep the
    // indexes the counts imply.
    Element& e = elements.emplace_back();
    e.elementType = ElementType::SingleLaneObstacle;
    const auto* script = t ? t->getComponent<ObstacleScript>() : nullptr;
    if (!t) {
      report("obstacle template", t, "is missing; that entry is never chosen");
    } else if (!script) {
      report("obstacle template", t, "has no ObstacleScript; it is never chosen");
    } else {
      e.iFrequency = frequencyOf("obstacle template", t, script->frequency);
      e.elementType = script->obstacleAreaType;
      if (e.elementType != ElementType::SingleLaneObstacle &&
          e.elementType != ElementType::MultiLaneObstacle)
        report("obstacle template", t,
               "has a kind other than SingleLaneObstacle or "
               "MultiLaneObstacle");
    }
    // Four copies per unit of frequency and one more: frequency 10 gives 41, and 100 or above
    // gives 401.
    makePool(e, t, poolCopies(e.iFrequency, 4));
  }
  auto pickupEntry = [&](const engine::Template* t, ElementType kind, int32_t perFrequency) {
    Element& e = elements.emplace_back();
    e.elementType = kind;
    const auto* script = t ? t->getComponent<PowerupScript>() : nullptr;
    if (!t)
      report("pickup template", t, "is missing; that entry is never chosen");
    else if (!script)
      report("pickup template", t, "has no PowerupScript; it is never chosen");
    else
      e.iFrequency = frequencyOf("pickup template", t, script->frequency);
    // For a frequency of 10 a power-up gets 11 copies and the currency 71, as coins are placed in
    // rows.
    makePool(e, t, poolCopies(e.iFrequency, perFrequency));
  };
  for (const engine::Template* t : powerupPrefabs) pickupEntry(t, ElementType::Powerup, 1);
  pickupEntry(currencyPrefab.value, ElementType::Currency, 7);
}

// Without a template the pool stays empty, and instantiateElement then places nothing for that
// entry.
void ElementsGenerator::makePool(Element& element, const engine::Template* source, int32_t copies) {
  element.iPrefabHandleIndex = 0;
  if (!source) return;
  element.tPrefabHandle.reserve(static_cast<size_t>(copies));
  for (int32_t i = 0; i < copies; ++i) {
    engine::SceneNode& copy = scene().instantiate(*source, kWaitingPosition, engine::Quat{});
    copy.setParent(tPrefabHandlesParent, true);
    // Copies made in one frame would all show the same moment of their clip (every coin at
    // one angle); steps of the golden fraction keep any run of neighbours well apart.
    if (auto* animator = copy.getComponentInChildren<engine::Animator>()) {
      constexpr float kGoldenFraction = 0.618034f;
      // Copies 0, 1 and 2 get 0, 0.618 and 1.236, whose fractions 0, 0.618 and 0.236 lie well
      // apart.
      animator->setNormalizedTime(static_cast<float>(i) * kGoldenFraction);
    }
    element.tPrefabHandle.push_back(&copy);
  }
}

// Gives whole numbers from min up to max - 1, so (0, 3) has three outcomes and (3, 7) gives 3 to
// 6.
int ElementsGenerator::drawRange(int min, int max) {
  return engine::Random::range(min, max);
}

// Supplies the random factor of the scores in getRandomElement; the placement draws go through
// drawRange.
float ElementsGenerator::drawUnit() {
  return engine::Random::value();
}

}  // namespace game
