// The element generator over hand-made patches: the start patch's free stretch, the end of a
// fill, currency rows cut at the path's end, the weighted choice and its power-up rules, the
// pool rings, lanes on a diagonal path, ground heights from the ray and the clock seed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/platform/Log.h"
#include "game/track/ElementsFixture.h"

namespace {

using elements_test::ElementsFixture;
using elements_test::Frequencies;
using elements_test::kCoin;
using elements_test::kMagnet;
using elements_test::kMulti;
using elements_test::kSingle;
using engine::Vec3;

// Checks the element generator by loading a scene with chosen frequencies and looking at which
// pool copies have moved. Tests script the random draws through ints (lanes, counts, offsets) and
// units (the weighted choice), or leave them random and check limits over many rounds. A
// positions() snapshot has to come before the call under test, since movedSince compares against
// it. The three-argument generateElements places one row at once, while the one without arguments
// asks for a fill that runs in the next frame(). Setting holdFills during load leaves just the
// start patch filled.
nlohmann::json flatPatch() {
  return elements_test::patchOver({elements_test::groundBox(-200.0f, 3400.0f, 0.0f)});
}

struct Generator : ElementsFixture {};

// Pool sizes follow from the frequencies: obstacles get 4f+1 copies, power-ups f+1 and currency
// 7f+1. Here that is 4*3+1 = 13, 4*0+1 = 1, 2+1 = 3 and 7*5+1 = 36, so even a frequency of 0
// leaves one copy.
TEST_F(Generator, TheTableHoldsObstaclesThenPowerupsThenCurrencyWithPoolsWaitingOffTrack) {
  load({.single = 3, .multi = 0, .magnet = 2, .coin = 5}, flatPatch(),
       [&] { generator->holdFills = true; });
  // Copies that the start fill did not take still wait where they were made.
  ASSERT_EQ(generator->iTotalCount, 4);
  ASSERT_EQ(generator->elements.size(), 4u);
  const int sizes[] = {13, 1, 3, 36};
  const game::ElementType kinds[] = {game::ElementType::SingleLaneObstacle,
                                     game::ElementType::MultiLaneObstacle,
                                     game::ElementType::Powerup, game::ElementType::Currency};
  engine::SceneNode* handles = engine->scene().find("PFHandlesGroup");
  ASSERT_EQ(generator->tPrefabHandlesParent, handles);
  size_t copies = 0;
  for (int e = 0; e < 4; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(generator->elements[e].elementType, kinds[e]);
    EXPECT_EQ(static_cast<int>(pool(e).size()), sizes[e]);
    for (engine::SceneNode* n : pool(e)) {
      EXPECT_EQ(n->parent(), handles);
      // A copy that waits is still active; it is its place off the track that keeps it out of
      // play.
      EXPECT_TRUE(n->activeSelf());
    }
    copies += pool(e).size();
  }
  // The sum of the pools, 13+1+3+36 = 53, has to be the whole child count, so a stray node under
  // the group fails here.
  EXPECT_EQ(handles->childCount(), copies);
  EXPECT_TRUE(elements_test::ElementsFixture::waiting(pool(kMagnet)[0]));
}

// The cap applies to the pool alone: a frequency of 1000000 still gets 4*100+1 = 401 copies, while
// the table keeps the full number as the weight for the choice.
TEST_F(Generator, FrequenciesBeyondAHundredWeighMoreButGetTheHundredsPools) {
  load({.single = 100, .multi = 1000000, .magnet = 150, .coin = 2000000000}, flatPatch(),
       [&] { generator->holdFills = true; });
  const int sizes[] = {401, 401, 101, 701};
  for (int e = 0; e < 4; ++e) EXPECT_EQ(static_cast<int>(pool(e).size()), sizes[e]) << e;
  EXPECT_EQ(generator->elements[kMulti].iFrequency, 1000000);
  EXPECT_EQ(generator->elements[kCoin].iFrequency, 2000000000);
}

TEST_F(Generator, TheStartPatchIsFreeBeforeTwoTenthsAndGetsNoPowerup) {
  for (int second : {7, 21, 33, 48, 59}) {
    SCOPED_TRACE(second);
    // GoogleTest has already run SetUp for this body and runs TearDown after it, so this order
    // keeps the calls paired and gives each pass a fresh engine. The clock source is set before
    // load because the seed is taken from it.
    TearDown();
    SetUp();
    engine::LocalClock::setSource([second] { return engine::LocalTime{13, 17, second}; });
    // Magnets would win often anywhere else.
    load({.single = 2, .multi = 2, .magnet = 40, .coin = 6}, flatPatch(),
         [&] { generator->holdFills = true; });
    int placed = 0;
    for (int e : {kSingle, kMulti, kCoin})
      for (engine::SceneNode* n : pool(e)) {
        if (waiting(n)) continue;
        ++placed;
        // The free stretch is the first 0.2 of a 3000 long path, so nothing may stand before x =
        // 600; the 0.01 allows for float rounding.
        EXPECT_GE(n->position().x, 0.2f * 3000.0f - 0.01f);
      }
    // Without a minimum count the loop above would also pass on an empty track.
    EXPECT_GT(placed, 10);
    for (engine::SceneNode* n : pool(kMagnet)) EXPECT_TRUE(waiting(n));
    // The start fill leaves this flag set although no magnet was placed, and a set flag takes
    // power-ups out of the choice.
    EXPECT_TRUE(generator->bPowerupPlaced);
  }
}

// Six rows 0.15 apart start at 0.20, 0.35, 0.50, 0.65, 0.80 and 0.95; the next would start at
// 1.10, past the limit. The single frequency of 2 gives 9 copies, so six placements don't wrap
// round the ring and each row can still be found afterwards.
TEST_F(Generator, AFillStopsAtPointNineNineAndItsLastRowRunsPastThePathEnd) {
  // Only the single-lane obstacle can win: rows at 0.20, 0.35 ... 0.95, one copy each (bound
  // 1, lane, offset, next bound 1), the last one 0.10 further on, beyond the end at 1.0.
  load({.single = 2, .multi = 0, .magnet = 0, .coin = 0}, flatPatch(), [&] {
    generator->holdFills = true;
    for (int row = 0; row < 6; ++row) {
      // Offset 2 keeps a copy at its row's location. Offset 1 puts it 0.10 further on, so the last
      // row's copy lands at 0.95 + 0.10 = 1.05, which is x = 3150.
      const int offset = row == 5 ? 1 : 2;
      generator->ints.insert(generator->ints.end(), {1, 2, offset, 1});
    }
  });
  // Counts draws made after the script ran out, so it catches one row too many, while the empty
  // check below catches one too few.
  EXPECT_EQ(generator->intsPastScript, 0) << "a seventh row was started";
  EXPECT_TRUE(generator->ints.empty());
  std::vector<float> xs;
  for (engine::SceneNode* n : pool(kSingle))
    if (!waiting(n)) xs.push_back(n->position().x);
  std::sort(xs.begin(), xs.end());
  ASSERT_EQ(xs.size(), 6u);
  for (int row = 0; row < 5; ++row) EXPECT_NEAR(xs[row], 3000.0f * (0.2f + 0.15f * row), 0.5f);
  EXPECT_NEAR(xs[5], 3000.0f * 1.05f, 0.5f) << "on the path's extension";
}

// Coins lie 0.01 apart, so five from 0.975 would reach 1.015. Those at 0.975, 0.985 and 0.995 are
// placed and the two beyond 1.0 are dropped, yet the returned advance is still 5 * 0.01 = 0.05.
TEST_F(Generator, ACurrencyRowFromPoint975PlacesThreeOfFiveCoinsAndMovesOnByFive) {
  load({.single = 1, .multi = 1, .magnet = 1, .coin = 1}, flatPatch());
  const auto before = positions();
  // The fills during load drew numbers without a script, so the count has to start again before
  // this row is measured.
  generator->intsPastScript = 0;
  generator->ints = {2, 5};  // the middle lane, five coins
  // Beside each coin the choice falls on the multi-lane obstacle, which leaves it alone.
  generator->bPowerupPlaced = true;
  // With the power-up skipped, each choice takes three draws, for single, multi and coin. The
  // draws 0, 1, 0 with all frequencies at 1 let multi win, and nine values cover exactly three
  // coins.
  generator->units = {0, 1, 0, 0, 1, 0, 0, 1, 0};
  const float moved = generator->generateElements(kCoin, 0.975f, false);
  EXPECT_FLOAT_EQ(moved, 0.05f);
  EXPECT_EQ(generator->intsPastScript, 0);
  EXPECT_TRUE(generator->units.empty()) << "one choice per placed coin";
  auto coins = movedSince(before, kCoin);
  ASSERT_EQ(coins.size(), 3u);
  const float locations[] = {0.975f, 0.985f, 0.995f};
  for (int i = 0; i < 3; ++i) {
    const Vec3 at = path->getNextWSPointBasedOnPercent(locations[i]);
    EXPECT_NEAR(coins[i]->position().x, at.x, 0.01f);
    EXPECT_NEAR(coins[i]->position().z, 0.0f, 0.01f);
  }
  EXPECT_TRUE(movedSince(before, kMulti).empty());
}

// With the row in lane +15 the free lanes are 0 and -15, and a further draw for each coin picks
// between them. The draws 0, 1, 1 therefore give side positions 0, -15, -15.
TEST_F(Generator, BesideEachCoinTheChosenElementTakesOneOfTheTwoOtherLanes) {
  load({.single = 1, .multi = 1, .magnet = 1, .coin = 1}, flatPatch());
  const auto before = positions();
  // Row in lane +15 (draw 0); three coins; beside them the sides 0 and -15 by draws 0, 1, 1.
  generator->intsPastScript = 0;
  generator->ints = {0, 3, 0, 1, 1};
  // Each choice beside a coin falls on the single-lane obstacle.
  generator->bPowerupPlaced = true;
  // Three draws for each coin again, in the order single, multi, coin; 1, 0, 0 makes the
  // single-lane obstacle win each time.
  generator->units = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  EXPECT_FLOAT_EQ(generator->generateElements(kCoin, 0.5f, false), 0.03f);
  const auto coins = movedSince(before, kCoin);
  const auto sides = movedSince(before, kSingle);
  ASSERT_EQ(coins.size(), 3u);
  ASSERT_EQ(sides.size(), 3u) << "one single copy per coin, not a row";
  const float sideZ[] = {0.0f, -15.0f, -15.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(coins[i]->position().z, 15.0f, 0.01f);
    EXPECT_NEAR(sides[i]->position().z, sideZ[i], 0.01f);
    EXPECT_NEAR(sides[i]->position().x, coins[i]->position().x, 0.01f);
  }
  // One step of 0.01 on a path 3000 long is 30 units.
  EXPECT_NEAR(coins[1]->position().x - coins[0]->position().x, 30.0f, 0.05f);
  EXPECT_EQ(generator->intsPastScript, 0);
}

// A score is draw times frequency, so all scores are 0 here whatever is drawn. No score rises
// above 0 and the choice falls back to entry 0, which callers can use as a valid index.
TEST_F(Generator, WithEveryFrequencyZeroEveryChoiceIsEntryZero) {
  load({.single = 0, .multi = 0, .magnet = 0, .coin = 0}, flatPatch());
  struct Case {
    int lastPowerup;
    bool powerupPlaced;
  };
  for (Case c : {Case{0, false}, Case{0, true}, Case{3, false}}) {
    SCOPED_TRACE(c.lastPowerup);
    for (int i = 0; i < 200; ++i) {
      // Set again on each turn, because a choice with the count at 3 puts it back to 0 and the
      // next turn would no longer be a forced one.
      generator->iLastPowerupGenerated = c.lastPowerup;
      generator->bPowerupPlaced = c.powerupPlaced;
      ASSERT_EQ(generator->getRandomElement(), 0);
    }
    // The forced choice found no power-up above 0 and still starts its count again.
    if (c.lastPowerup == 3) {
      EXPECT_EQ(generator->iLastPowerupGenerated, 0);
    }
  }
}

// In the second case the scores are 0.2*2 = 0.4, 0.5*1 = 0.5, 0.3*4 = 1.2 and 0.6*2 = 1.2. Entry 2
// reaches 1.2 first and entry 3 only equals it, so 2 stays chosen.
TEST_F(Generator, EqualScoresKeepTheLowerIndexAndOnlyAHigherScoreWins) {
  load({.single = 2, .multi = 1, .magnet = 4, .coin = 2}, flatPatch());
  generator->bPowerupPlaced = false;
  struct Case {
    std::vector<float> draws;  // one per entry, in index order
    int chosen;
  };
  // Scores with frequencies 2, 1, 4, 2.
  for (const Case& c : {Case{{0.5f, 1.0f, 0.1f, 0.5f}, 0},  // 1.0 1.0 0.4 1.0
                        Case{{0.2f, 0.5f, 0.3f, 0.6f}, 2},  // 0.4 0.5 1.2 1.2
                        Case{{0.0f, 0.0f, 0.0f, 0.0f}, 0},  // nothing above 0
                        Case{{0.1f, 0.3f, 0.0f, 0.0f}, 1},  // 0.2 0.3 0 0
                        Case{{0.1f, 0.1f, 0.1f, 0.9f}, 3}}) {
    SCOPED_TRACE(c.chosen);
    generator->units.assign(c.draws.begin(), c.draws.end());
    // The case that chooses entry 2, the magnet, sets this flag; left set, it would remove one
    // draw from the next case and shift the rest of its script.
    generator->bPowerupPlaced = false;
    const int before = generator->unitDraws;
    EXPECT_EQ(generator->getRandomElement(), c.chosen);
    EXPECT_EQ(generator->unitDraws - before, 4) << "one draw per scored entry";
  }
  // A power-up already placed in this fill is skipped without a draw.
  generator->bPowerupPlaced = true;
  // The third value now goes to the coin, not the magnet: the scores are 0.1*2 = 0.2, 0.1*1 = 0.1
  // and 0.9*2 = 1.8.
  generator->units = {0.1f, 0.1f, 0.9f};
  const int before = generator->unitDraws;
  EXPECT_EQ(generator->getRandomElement(), kCoin);
  EXPECT_EQ(generator->unitDraws - before, 3);
}

// Each pool is walked by an index that returns to the first copy after the last. Placement must
// therefore restore all that play may have changed on a copy: active state, scale, pickup state,
// position and turn.
TEST_F(Generator, PoolsAreRingsAndThePlacementAfterAFullTurnReusesTheFirstCopy) {
  load({.single = 2, .multi = 1, .magnet = 2, .coin = 2}, flatPatch(),
       [&] { generator->holdFills = true; });
  struct Case {
    int entry;
    size_t poolSize;  // 4f+1 obstacles, f+1 power-ups, 7f+1 currency
  };
  for (Case c : {Case{kSingle, 9}, Case{kMagnet, 3}, Case{kCoin, 15}}) {
    SCOPED_TRACE(c.entry);
    ASSERT_EQ(pool(c.entry).size(), c.poolSize);
    // The start fill may have moved the index on; from 0 a full turn is exactly poolSize
    // placements.
    generator->elements[c.entry].iPrefabHandleIndex = 0;
    std::vector<engine::SceneNode*> taken;
    // The bound is inclusive on purpose: poolSize placements use up the ring and one more shows
    // which copy comes next.
    for (size_t k = 0; k <= c.poolSize; ++k) {
      const auto before = positions();
      generator->instantiateElement(c.entry, {1000.0f + 10.0f * k, 0.0f, 0.0f}, 30.0f);
      const auto moved = movedSince(before, c.entry);
      ASSERT_EQ(moved.size(), 1u);
      taken.push_back(moved[0]);
      if (k == 0) {
        // A caught pickup, shrunk and hidden, comes back waiting and whole.
        if (auto* p = taken[0]->getComponent<game::PowerupScript>()) {
          p->PUState = 1;
          taken[0]->setLocalScale({0.01f, 0.01f, 0.01f});
        }
        taken[0]->setActive(false);
      }
    }
    // The last entry is left out because it is the reused copy; the others must all differ, so no
    // copy is taken twice within a turn.
    EXPECT_EQ(std::set<engine::SceneNode*>(taken.begin(), taken.end() - 1).size(), c.poolSize);
    EXPECT_EQ(taken.back(), taken.front());
    engine::SceneNode* reused = taken.back();
    EXPECT_TRUE(reused->activeSelf());
    EXPECT_NEAR(reused->position().x, 1000.0f + 10.0f * c.poolSize, 1e-3f);
    // The copy has been turned by 30 twice, so a turn added to the old one would read 60.
    EXPECT_NEAR(reused->eulerAngles().y, 30.0f, 1e-3f) << "the turn starts from zero";
    if (auto* p = reused->getComponent<game::PowerupScript>()) {
      EXPECT_EQ(p->PUState, 0);
      EXPECT_FLOAT_EQ(reused->localScale().x, 1.0f);
    }
  }
  // Indices outside the table place nothing.
  const auto before = positions();
  // -1 and 4 are the nearest indices on either side of the four-entry table.
  generator->instantiateElement(-1, {5, 5, 5}, 0);
  generator->instantiateElement(4, {5, 5, 5}, 0);
  for (int e = 0; e < 4; ++e) EXPECT_TRUE(movedSince(before, e).empty());
}

// Two separate conditions keep a power-up out of the choice: one that is running, and the flag of
// the current fill. The first must not set the flag, or the magnet could not be chosen once the
// running one ends.
TEST_F(Generator, NoPowerupIsChosenWhileOneIsActiveAndAtMostOnePerFill) {
  load({.single = 1, .multi = 1, .magnet = 10, .coin = 10}, flatPatch(),
       [&] { generator->holdFills = true; });
  generator->bPowerupPlaced = false;
  powerups->active = true;
  for (int i = 0; i < 2000; ++i) ASSERT_NE(generator->getRandomElement(), kMagnet);
  EXPECT_FALSE(generator->bPowerupPlaced);

  powerups->active = false;
  int first = -1;
  for (int i = 0; i < 2000 && first < 0; ++i)
    if (generator->getRandomElement() == kMagnet) first = i;
  ASSERT_GE(first, 0);
  EXPECT_TRUE(generator->bPowerupPlaced);
  for (int i = 0; i < 2000; ++i) ASSERT_NE(generator->getRandomElement(), kMagnet);

  // Whole fills: the magnet's ring moves by at most one copy per fill, and not at all while a
  // power-up runs. Coins and magnets are frequent, so magnets beside coins come often.
  generator->holdFills = false;
  int fillsWithMagnet = 0;
  for (bool active : {false, true}) {
    powerups->active = active;
    for (int fill = 0; fill < 40; ++fill) {
      generator->iLastPowerupGenerated = 0;  // keep the forced choice out of it
      const auto before = positions();
      generator->generateElements();
      frame();
      const size_t magnets = movedSince(before, kMagnet).size();
      // The snapshot is taken before each fill, so this counts the magnets of that fill alone.
      EXPECT_LE(magnets, active ? 0u : 1u);
      fillsWithMagnet += magnets > 0 ? 1 : 0;
    }
  }
  // The upper limits above would also hold if magnets never appeared, so at least one fill has to
  // place one.
  EXPECT_GT(fillsWithMagnet, 0);
}

// The count rises by one with each fill, and at 3 the choice is forced to a power-up and the count
// returns to 0. A forced power-up is the main element, which places nothing, but it still uses up
// the fill's one power-up. While a power-up runs the forcing is put off and the count stays at 3.
TEST_F(Generator, TheThirdFillForcesAPowerupChoiceThatPlacesNothing) {
  struct Case {
    int magnetFrequency;
    bool active;
    int countAfterThird;
  };
  for (Case c : {Case{5, false, 0}, Case{0, false, 0}, Case{5, true, 3}}) {
    SCOPED_TRACE(testing::Message() << c.magnetFrequency << " " << c.active);
    TearDown();
    SetUp();
    load({.single = 1, .multi = 1, .magnet = c.magnetFrequency, .coin = 1}, flatPatch());
    powerups->active = c.active;
    EXPECT_EQ(generator->iLastPowerupGenerated, 1) << "the first frame fills patch 1";
    generator->generateElements();
    frame();
    EXPECT_EQ(generator->iLastPowerupGenerated, 2);
    const auto before = positions();
    generator->ints = {};
    generator->generateElements();
    frame();
    EXPECT_EQ(generator->iLastPowerupGenerated, c.countAfterThird);
    if (!c.active && c.magnetFrequency > 0) {
      EXPECT_TRUE(generator->bPowerupPlaced) << "the forced choice counts as this fill's";
      EXPECT_TRUE(movedSince(before, kMagnet).empty());
    }
    if (c.active) {
      EXPECT_FALSE(generator->bPowerupPlaced);
    }
    generator->generateElements();
    frame();
    // The count goes on from where the third fill left it: to 1 after a forced choice, to 4 when a
    // running power-up prevented it.
    EXPECT_EQ(generator->iLastPowerupGenerated, c.countAfterThird + 1);
  }
}

// A lane shifts a copy along world z and leaves x alone, so on a path at 45 degrees the copies of
// one row share the x of the path point instead of standing square to the road.
TEST_F(Generator, LanesAreWorldZOffsetsEvenWhereThePathRunsDiagonally) {
  load({.single = 1, .multi = 1, .magnet = 0, .coin = 1}, elements_test::patchOver({}, 45.0f));
  const auto before = positions();
  // Bound 5, then for each copy lane, offset (2: the location itself) and the next bound.
  generator->ints = {5, 0, 2, 3, 1, 2, 3, 2, 2, 1};
  EXPECT_FLOAT_EQ(generator->generateElements(kSingle, 0.5f, false), 0.15f);
  const Vec3 p = path->getNextWSPointBasedOnPercent(0.5f);
  ASSERT_NEAR(path->getWaypointAngle(), 45.0f, 0.05f);
  const auto copies = movedSince(before, kSingle);
  ASSERT_EQ(copies.size(), 3u);
  std::multiset<float> zs;
  for (engine::SceneNode* n : copies) {
    EXPECT_NEAR(n->position().x, p.x, 0.01f) << "not moved across the path";
    // Rounding to whole units lets the z offsets be compared exactly as a set, whichever copy took
    // which lane.
    zs.insert(std::round(n->position().z - p.z));
    // Turned to the path: the copy's own x axis runs along it.
    const Vec3 along = n->rotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(along.x, std::cos(45.0f / 57.3f), 1e-3f);
    EXPECT_NEAR(along.z, std::sin(45.0f / 57.3f), 1e-3f);
  }
  EXPECT_EQ(zs, (std::multiset<float>{-15.0f, 0.0f, 15.0f}));
}

// On a patch 3000 long the four locations are local x 300, 750, 1800 and 2700. At 750 the layer-10
// box with its top at 20 is ignored and the ground at 5 counts; at 1800 the layer-12 ground is
// ignored too, so the height is 0 there as it is over the gap at 2700.
TEST_F(Generator, ElementsStandOnLayerNineGroundAndAtZeroWhereTheRayFindsNone) {
  // Patch-local: layer 9 ground with its top at 5 up to 1500, then layer 12 ground at 8 up to
  // 2250, then nothing; a layer-10 box stands on the first stretch.
  load({.single = 1, .multi = 1, .magnet = 0, .coin = 1},
       elements_test::patchOver({elements_test::groundBox(-200.0f, 1500.0f, 5.0f),
                                 elements_test::groundBox(1500.0f, 2250.0f, 8.0f, 12),
                                 elements_test::groundBox(700.0f, 800.0f, 20.0f, 10)}));
  struct Case {
    float location;
    float height;
  };
  for (Case c : {Case{0.1f, 5.0f}, Case{0.25f, 5.0f}, Case{0.6f, 0.0f}, Case{0.9f, 0.0f}}) {
    SCOPED_TRACE(c.location);
    const auto before = positions();
    EXPECT_FLOAT_EQ(generator->generateElements(kMulti, c.location, false), 0.05f);
    const auto moved = movedSince(before, kMulti);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0]->position().y, c.height, 1e-3f);
  }
  // Local x 2800 on the second patch has no ground. The result of a miss has a point with y = 0,
  // which gives the same height as the last two cases.
  const engine::RayHit miss = generator->getHitInfo({3000.0f + 2800.0f, 0.0f, 0.0f});
  EXPECT_FALSE(miss.hit());
  EXPECT_EQ(miss.point.y, 0.0f);
  EXPECT_EQ(miss.distance, 0.0f);
}

// The unchanged return value means a fill does not move forward for such a choice and chooses
// again from the same location.
TEST_F(Generator, APowerupChosenAsTheMainElementPlacesNothingAndReturnsItsLocation) {
  load({.single = 1, .multi = 1, .magnet = 1, .coin = 1}, flatPatch());
  const auto before = positions();
  EXPECT_FLOAT_EQ(generator->generateElements(kMagnet, 0.4f, false), 0.4f);
  EXPECT_FLOAT_EQ(generator->generateElements(kMagnet, 0.0f, false), 0.0f);
  for (int e = 0; e < 4; ++e) EXPECT_TRUE(movedSince(before, e).empty());
}

// For example 10*20*30 = 6000 and 23*59*59 = 80063. A zero in any part makes the seed 0, so quite
// different times such as 0:59:59 and 12:00:01 share one.
TEST_F(Generator, TheSeedIsHourTimesMinuteTimesSecondOfTheLocalClock) {
  struct Case {
    engine::LocalTime time;
    uint32_t seed;
  };
  std::vector<std::vector<Vec3>> tracks;
  for (Case c : {Case{{10, 20, 30}, 6000}, Case{{0, 59, 59}, 0}, Case{{23, 59, 59}, 80063},
                 Case{{12, 0, 1}, 0}, Case{{15, 12, 20}, 3600}, Case{{10, 20, 30}, 6000}}) {
    SCOPED_TRACE(c.seed);
    TearDown();
    SetUp();
    engine::LocalClock::setSource([c] { return c.time; });
    load({.single = 2, .multi = 1, .magnet = 1, .coin = 2}, flatPatch(),
         [&] { generator->holdFills = true; });
    EXPECT_EQ(engine::Random::seed(), c.seed);
    // Takes in the copies that still wait as well, so both the placed elements and the pool's
    // leftovers must agree between two runs.
    std::vector<Vec3> track;
    for (auto& e : generator->elements)
      for (engine::SceneNode* n : e.tPrefabHandle) track.push_back(n->position());
    tracks.push_back(track);
  }
  // The first and last cases use the same time, so these two tracks must match; the other cases in
  // between show that nothing carries over from one run to the next.
  for (size_t a = 0; a < tracks.front().size(); ++a)
    EXPECT_NEAR(Vec3::distance(tracks.front()[a], tracks.back()[a]), 0.0f, 1e-4f)
        << "the same time of day lays the same start patch";
}

// The odd kind is the only obstacle and the only entry with a frequency above 0, so a fill has
// nothing else that could move it forward. That load and frame() return at all is half of the
// test; the log line is the other half.
TEST_F(Generator, AnObstacleThatPlacesNothingCannotHoldAFillForever) {
  // Content refuses such a kind when it loads; a table built in code is caught by the fill.
  writeTemplate(
      "test/odd",
      {{"name", "Odd"},
       {"components", {{{"type", "ObstacleScript"}, {"obstacleAreaType", 5}, {"frequency", 1}}}}});
  load({.single = 0, .multi = 0, .magnet = 0, .coin = 0}, flatPatch(),
       [&] { generator->obstaclePrefabs = {engine->scene().loadTemplate("test/odd")}; });
  // Capture starts after load, so the message has to come from the fill requested below and not
  // from the start fill.
  engine::CaptureLog log;
  generator->generateElements();
  frame();
  EXPECT_TRUE(log.contains("places nothing"));
}

// The scene is written by hand because it must lack the PFHandlesGroup node that the other tests
// find in theirs.
TEST_F(Generator, WithoutItsSceneNodesTheGeneratorReportsOnceAndPlacesNothing) {
  writeElements({});
  writeTemplate("patches/test", flatPatch());
  nlohmann::json content = {
      {"nodes",
       {{{"name", "Player"},
         {"components",
          {{{"type", "CheckPointsMain"}},
           {{"type", "PatchesRandomizer"}, {"patchesPrefabs", {"patches/test"}}},
           {{"type", "ElementsGenerator"},
            {"obstaclePrefabs", {"test/single"}},
            {"currencyPrefab", "test/coin"}}}}}}}};
  engine::CaptureLog log;
  engine->loadScene(dir.write("scene.json", content.dump()));
  // Several frames are run so that a report repeated on each update would be counted more than
  // once.
  for (int i = 0; i < 3; ++i) frame();
  int reports = 0;
  for (const std::string& line : log.lines())
    reports += line.find("PFHandlesGroup") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1);
}

}  // namespace
