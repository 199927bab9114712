// Waiting pickups test the put-away distance before the catch distance; caught ones follow a
// target that moves with the runner, starting each frame from where they are.
#include "game/pickups/PowerupScript.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Wiring.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {
constexpr float kNearSquared = 40000.0f;     // 200 units
constexpr float kPutAwaySquared = 90000.0f;  // 300 units
constexpr float kNear = 200.0f;
// More than the runner ever covers, units per second (walk speed at most 230, a jump's boost
// a third on top, a lane change 80 across): a pickup further away than this covers in a frame
// cannot come near in that frame.
constexpr float kFastestRunner = 600.0f;
const engine::Vec3 kMagnetTargetOffset{2.0f, 5.0f, 0.0f};
// A finished pickup sleeps until initPowerupScript wakes it for its next placement.
constexpr uint32_t kUntilPlacedAgain = 0xFFFFFFFFu;
}  // namespace

ENGINE_DEFINE_COMPONENT(PowerupScript)

void PowerupScript::describe(engine::TypeBuilder<PowerupScript>& t) {
  t.field<&PowerupScript::powerupType>("powerupType")
      .field<&PowerupScript::frequency>("frequency")
      .field<&PowerupScript::PUState>("PUState")
      .field<&PowerupScript::StartTime>("StartTime")
      .field<&PowerupScript::bDestroyWhenFarFlag>("bDestroyWhenFarFlag")
      .field<&PowerupScript::v3DistanceVector>("v3DistanceVector")
      .field<&PowerupScript::fCatchRadius>("fCatchRadius")
      .field<&PowerupScript::v3CurrencyLerpPosition>("v3CurrencyLerpPosition");
}

void PowerupScript::start() {
  engine::Wiring need(*this, "it cannot be picked up");
  tPlayer = need.find("Player");
  hInGameScript = need.on<InGameScript>(tPlayer, "Player");
  hPowerupsMainController = need.on<PowerupsMainController>(tPlayer, "Player");
  wired_ = need.complete();
  findMeshes();
}

void PowerupScript::findMeshes() {
  if (meshesFound_) return;
  meshesFound_ = true;
  auto meshOf = [this](const char* child) -> engine::MeshRenderer* {
    engine::SceneNode* n = node().child(child);
    return n ? n->getComponent<engine::MeshRenderer>() : nullptr;
  };
  if (powerupType == PowerUps::Magnetism) {
    meshes_[0] = meshOf("Center");
  } else if (powerupType == PowerUps::Currency) {
    meshes_[0] = meshOf("A_Crystal");
    meshes_[1] = meshOf("Shadow");
  }
}

void PowerupScript::toggleMeshRender(bool bState) {
  findMeshes();
  for (engine::MeshRenderer* m : meshes_)
    if (m) m->setEnabled(bState);
}

void PowerupScript::initPowerupScript() {
  bDestroyWhenFarFlag = false;
  PUState = 0;
  node().setLocalScale({1, 1, 1});
  StartTime = 0.0f;
  v3DistanceVector = {};
  done_ = false;
  wake();
  toggleMeshRender(true);
}

void PowerupScript::update() {
  if (!wired_ || done_ || hInGameScript->isGamePaused()) return;
  const engine::Vec3 playerPosition = tPlayer->position();

  if (PUState == 0) {
    v3DistanceVector = node().position() - playerPosition;
    const float d2 = v3DistanceVector.sqrMagnitude();
    if (!bDestroyWhenFarFlag && d2 > kPutAwaySquared) {
      // Far ahead: it is looked at again a frame before the runner could first come near.
      const float reach = kFastestRunner * engine().clock().frameDuration();
      const float frames = (std::sqrt(d2) - kNear) / reach - 1.0f;
      // Out of the frame list for the frames in which the runner cannot reach it. Paused
      // frames count too (a paused game's runner stands still): it may come back sooner than
      // needed, never later.
      if (reach > 0.0f && frames > 0.0f)
        sleepFrames(static_cast<uint32_t>(std::min(frames, 1.0e6f)));
    }
    if (d2 < kNearSquared) {
      bDestroyWhenFarFlag = true;
    } else if (bDestroyWhenFarFlag && d2 > kPutAwaySquared) {
      // The runner has passed it for good: nothing changes for it until it is placed anew.
      done_ = true;
      sleepFrames(kUntilPlacedAgain);
      if (powerupType == PowerUps::Currency)
        toggleMeshRender(false);
      else
        node().setActive(false);
    }
    if (powerupType == PowerUps::Currency)
      fCatchRadius = hPowerupsMainController->getMagnetismRadius();
    if (d2 < fCatchRadius) {
      PUState = 1;
      StartTime = engine().clock().time();
      hPowerupsMainController->collectedPowerup(static_cast<int>(powerupType));
    }
    return;
  }

  if (PUState == 1) {
    const float e = engine().clock().time() - StartTime;
    const bool magnet = hPowerupsMainController->isPowerupActive(PowerUps::Magnetism);
    if (magnet) {
      v3CurrencyLerpPosition = playerPosition + kMagnetTargetOffset;
      node().setPosition(engine::Vec3::lerp(node().position(), v3CurrencyLerpPosition, e / 0.8f));
      node().setLocalScale(engine::Vec3::lerp(node().localScale(), {0.1f, 0.1f, 0.1f}, e / 0.8f));
    } else {
      node().setPosition(engine::Vec3::lerp(node().position(), playerPosition, e / 0.2f));
      node().setLocalScale(
          engine::Vec3::lerp(node().localScale(), {0.01f, 0.01f, 0.01f}, e / 0.002f));
    }
    if (e > 0.2f) {
      if (powerupType == PowerUps::Currency || magnet)
        toggleMeshRender(false);
      else
        node().setActive(false);
      // A hidden coin that has come all the way to the runner would only follow him on, seen
      // by nobody (pickups are never hit by rays and touch nothing): it stops there.
      const float arrival = magnet ? 0.8f : 0.2f;
      if (powerupType == PowerUps::Currency && e >= arrival) {
        done_ = true;
        sleepFrames(kUntilPlacedAgain);
      }
    }
  }
}

}  // namespace game
