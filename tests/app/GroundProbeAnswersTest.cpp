// The pilot asks of its ground probes only whether they hit, and the collision world answers
// that by a walk that stops at the first triangle hit. Over the game's own track (its patches
// loaded, turned and moved on as a run goes), every yes/no cast must answer as the closest-hit
// cast does: probes straight down across and beside the lanes, finely spaced ones across pit
// edges and strip joins, and slanted ones, on the ground layers alone, with the raised ground,
// and with the obstacles' boxes among them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "app/AutoplayBot.h"
#include "engine/physics/RayHit.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

using engine::Vec3;
namespace layers = game::layers;

// Plays the game with the bot and, every few frames, casts a batch of segments around the
// runner both ways.
class ProbeBoth : public engine::InputDevice {
 public:
  ProbeBoth(app::AutoplayBot& bot, uint32_t seed) : bot_(bot), random_(seed) {}

  void poll(engine::Engine& e) override {
    bot_.poll(e);
    if (e.clock().frameCount() % 7 != 0) return;
    engine::SceneNode* player = e.scene().find("Player");
    if (!player) return;
    const Vec3 at = player->position();
    std::uniform_real_distribution<float> ahead(-60.0f, 450.0f);
    std::uniform_real_distribution<float> across(-40.0f, 40.0f);
    std::uniform_real_distribution<float> height(-5.0f, 15.0f);
    const uint32_t masks[] = {layers::kStandableMask, layers::maskOf(layers::kGround),
                              layers::maskOf(layers::kRaisedGround),
                              layers::kStandableMask | layers::maskOf(layers::kObstacles)};
    for (int n = 0; n < 24; ++n) {
      const uint32_t mask = masks[n % 4];
      const float x = at.x + ahead(random_);
      const float z = at.z + across(random_);
      compare(e, {x, at.y + 40.0f, z}, {x, at.y - 100.0f, z}, mask, "down");
      compare(e, {x, at.y + height(random_), z},
              {at.x + ahead(random_), at.y + height(random_), at.z + across(random_)}, mask,
              "slanted");
    }
    // A row of probes a tenth of a unit apart along the runner's line: where the ground
    // begins and ends (pits, joins of strips) lies between two of them now and then.
    const float start = at.x + ahead(random_);
    const float z = at.z + across(random_) * 0.5f;
    for (int k = 0; k < 40; ++k) {
      const float x = start + 0.1f * static_cast<float>(k);
      compare(e, {x, at.y + 40.0f, z}, {x, at.y - 100.0f, z}, layers::kStandableMask, "row");
    }
  }

  int hits = 0, misses = 0, flips = 0, differences = 0;
  std::string firstDifference;

 private:
  void compare(engine::Engine& e, Vec3 from, Vec3 to, uint32_t mask, const char* kind) {
    engine::RayHit hit;
    const bool closest = e.physics()->lineCast(from, to, hit, mask);
    const bool any = e.physics()->lineHits(from, to, mask);
    (closest ? hits : misses) += 1;
    if (closest != last_) ++flips;
    last_ = closest;
    if (any == closest) return;
    if (differences++ == 0)
      firstDifference = std::string(kind) + " from (" + std::to_string(from.x) + ", " +
                        std::to_string(from.y) + ", " + std::to_string(from.z) + ") to (" +
                        std::to_string(to.x) + ", " + std::to_string(to.y) + ", " +
                        std::to_string(to.z) + ") mask " + std::to_string(mask) + ": closest " +
                        (closest ? "hit" : "missed");
  }

  app::AutoplayBot& bot_;
  std::mt19937 random_;
  bool last_ = true;
};

struct GroundProbeAnswers : testing_support::GameHarness {};

TEST_F(GroundProbeAnswers, YesOrNoAsTheClosestHitCastAnswers) {
  // Seed 3 runs over pits and the raised bridge within its first minute.
  for (const uint32_t seed : {3u, 29u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::setSeedOverride(seed);
    engine.reset();
    app::AutoplayBot bot(&input);
    ProbeBoth probes(bot, seed);
    startGame();
    engine->setInputDevice(&probes);
    auto* run = scene().find("Player")->getComponent<game::InGameScript>();
    ASSERT_TRUE(runUntil([&] { return !run->isGamePaused(); }, 2)) << "the bot's tap";
    runUntil([&] { return run->isEnergyZero(); }, 60);

    EXPECT_EQ(probes.differences, 0) << probes.firstDifference;
    // Both answers often enough, and often changing, for the comparison to mean anything.
    EXPECT_GT(probes.hits, 5000);
    EXPECT_GT(probes.misses, 2000);
    EXPECT_GT(probes.flips, 500);
  }
}

}  // namespace
