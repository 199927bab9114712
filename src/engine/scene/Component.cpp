// Component helpers that reach the engine: delayed calls and end-of-frame routines.
#include "engine/scene/Component.h"

#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {

Scene& Component::scene() const {
  return *node_->scene();
}

Engine& Component::engine() const {
  return node_->scene()->engine();
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  SceneCounters& counters = node_ ? *node_->counters_ : SceneCounters::detached();
  ++counters.enabledEpoch;
  // Only a waiting component switched on can become ready to start; pickups hiding and
  // showing their meshes all run long must not send the scene through its waiting list.
  if (enabled && !started_) ++counters.startableEpoch;
  onEnabledChanged();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && node_->activeInHierarchy();
}

void Component::sleepWhileFramesAlike(uint32_t frames) {
  sleepFrames(frames);
  sleepTerms_ = engine().frameTerms();
}

void Component::invoke(const char* name, float delaySeconds, std::function<void()> operation) {
  Engine& e = engine();
  e.scheduler().invoke(this, name, e.clock().timeExact() + delaySeconds, std::move(operation));
}

void Component::cancelInvokes() {
  engine().scheduler().cancel(this);
}

void Component::runAtEndOfFrame(std::function<void()> routine) {
  engine().scheduler().queueEndOfFrame(this, std::move(routine));
}

}  // namespace engine
