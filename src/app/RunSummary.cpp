// A lost run is told apart by what its sensors did: a head-on crash switches the side sensor
// off, a stumble that the chaser turns into a catch leaves it on; a pit says so itself.
#include "app/RunSummary.h"

#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/player/PitsMainController.h"
#include "game/player/PlayerSidesColliderScript.h"
#include "game/run/InGameScript.h"

namespace app {

RunSummary readRunSummary(engine::Engine& engine) {
  RunSummary s;
  s.time = engine.clock().timeExact();
  engine::SceneNode* player = engine.scene().find("Player");
  if (!player) return s;
  auto* run = player->getComponent<game::InGameScript>();
  if (!run) return s;
  s.hasRun = true;
  s.score = run->getLevelScore();
  if (auto* controller = player->getComponent<game::ControllerScript>())
    s.distance = controller->getCurrentMileage();
  if (auto* powerups = player->getComponent<game::PowerupsMainController>())
    s.coins = powerups->getCurrencyUnits();
  if (!run->isEnergyZero()) return s;
  auto* pits = player->getComponent<game::PitsMainController>();
  engine::SceneNode* sidesNode = engine.scene().find("PlayerSidesCollider");
  auto* sides = sidesNode ? sidesNode->getComponent<game::PlayerSidesColliderScript>() : nullptr;
  if (pits && pits->isFallingInPit())
    s.ended = "pit";
  else if (sides && !sides->isSidesColliderActive())
    s.ended = "crash";
  else
    s.ended = "caught";
  return s;
}

void writeRunSummary(const RunSummary& s, nlohmann::ordered_json& out) {
  out["time"] = s.time;
  if (s.hasRun) {
    out["distance"] = s.distance;
    out["score"] = s.score;
    out["coins"] = s.coins;
  }
  out["ended"] = s.ended;
}

}  // namespace app
