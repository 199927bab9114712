// Scene content the player controller needs but does not find is reported, once per missing
// node, and the runner then stays inert instead of failing at his first step.
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "game/player/ControllerScript.h"
#include "support/EngineFixture.h"

namespace {

using MissingContent = testing_support::EngineFixture;

TEST_F(MissingContent, IsReportedByNameAndLeavesTheRunnerStill) {
  engine::CaptureLog log;
  auto& node = scene().createNode("Player");
  auto& player = node.addComponent<game::ControllerScript>();
  frames(5);
  EXPECT_TRUE(log.contains("ControllerScript on Player: the scene has no \"PlayerSidesCollider\""));
  EXPECT_TRUE(log.contains("\"PlayerRotation/PlayerMesh/Prisoner\""));
  player.launchGame();
  player.togglePlayerAnimation(false);
  frames(5);
  EXPECT_EQ(node.position(), engine::Vec3());
}

}  // namespace
