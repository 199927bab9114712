// The shared generator at the start of the game: from the clock when no seed is given, so that
// the first run's start patches differ from one start to the next; the given seed otherwise.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/CommandLine.h"
#include "engine/platform/Random.h"
#include "game/track/CheckPointsMain.h"
#include "support/GameHarness.h"

namespace {

struct StartSeed : testing_support::GameHarness {
  // Starts the game as the command line does and answers where its first two patches lead.
  std::vector<float> firstPatches(std::optional<uint32_t> seed) {
    engine.reset();
    // The generator as a new process finds it.
    engine::Random::setSeedOverride(std::nullopt);
    engine::Random::setSeed(0);
    app::Options o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = dir.path().string();
    app::applyProcessOptions(o);
    startGame();
    frames(1);
    auto* path = scene().find("Player")->getComponent<game::CheckPointsMain>();
    std::vector<float> shape;
    for (const auto* points : {&path->CPPositions, &path->NextCPPositions})
      for (const engine::Vec3& p : *points) {
        shape.push_back(p.x);
        shape.push_back(p.z);
      }
    return shape;
  }
};

TEST_F(StartSeed, WithoutASeedTheStartPatchesChangeFromStartToStart) {
  std::set<std::vector<float>> seen;
  for (int start = 0; start < 12; ++start) seen.insert(firstPatches(std::nullopt));
  EXPECT_GT(seen.size(), 1u) << "every start ran on the same two patches";
}

TEST_F(StartSeed, AGivenSeedGivesTheSamePatchesAtEveryStart) {
  const std::vector<float> first = firstPatches(5);
  EXPECT_EQ(engine::Random::seed(), 5u);
  for (int start = 0; start < 3; ++start) EXPECT_EQ(firstPatches(5), first);
}

}  // namespace
