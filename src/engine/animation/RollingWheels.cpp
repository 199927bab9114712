// Rolling without slipping: a turn of distance / radius radians, the top of each wheel going
// forward.
#include "engine/animation/RollingWheels.h"

#include <numbers>

#include "engine/loop/Engine.h"
#include "engine/math/Quat.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(RollingWheels)

void RollingWheels::describe(TypeBuilder<RollingWheels>& t) {
  t.field<&RollingWheels::wheels>("wheels").field<&RollingWheels::radius>("radius");
}

void RollingWheels::start() {
  nodes_.clear();
  for (const std::string& path : wheels) {
    if (SceneNode* n = node().find(path))
      nodes_.push_back(n);
    else
      Log::print("RollingWheels on ", node().path(), ": no wheel \"", path, "\" below it");
  }
  last_ = node().position();
}

void RollingWheels::update() {
  const Vec3 now = node().position();
  const Vec3 forward = node().localToWorld().transformDirection({1, 0, 0}).normalized();
  const Vec3 moved = now - last_;
  last_ = now;
  if (!(radius > 0.0f)) return;
  const float distance = moved.x * forward.x + moved.y * forward.y + moved.z * forward.z;
  angle_ = wrapDegrees(angle_ - distance / radius * (180.0f / std::numbers::pi_v<float>));
  // Nothing drawn: the wheels keep count of their turn and are left where they are, as
  // animators leave their nodes; the first frame drawn again puts them at the angle.
  if (!engine().renderSettings().posesShown) return;
  const Quat turn = Quat::euler({0, 0, angle_});
  for (SceneNode* n : nodes_) n->setLocalRotation(turn);
}

}  // namespace engine
