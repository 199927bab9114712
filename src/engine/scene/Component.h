// The base of every game and engine component: the hooks the frame loop calls, the enabled
// flag, and helpers for delayed calls and end-of-frame routines. Owned by its SceneNode.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/Reflection.h"

namespace engine {

class Engine;
class Scene;
class SceneNode;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual const ComponentType& type() const = 0;

  SceneNode& node() const { return *node_; }
  // The scene and engine of the node; only valid for components that live in a scene.
  Scene& scene() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  // A change grows the enabled epoch of the node's scene, and the startable epoch when a
  // component that has not started yet is switched on.
  void setEnabled(bool enabled);
  // Enabled, started or about to start, on a node that is active with all its parents.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  template <class T>
  T* getComponent() const;

  // Hooks, called by the frame loop.
  virtual void onCreate() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onContactBegin(SceneNode& /*other*/) {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onDestroy() {}
  virtual void onApplicationQuit() {}

  // Leaves the frame list for the next `frames` frames in which the frame hook would have run;
  // frames in which it would not have run anyway (switched off, node inactive) do not count.
  // It comes back at its own place in the frame order. A new call replaces the count.
  void sleepFrames(uint32_t frames) {
    sleepFrames_ = frames;
    sleepTerms_ = 0;
    framesSlept_ = 0;
  }
  // As sleepFrames, and also back at the first frame whose terms (duration, whether poses are
  // shown) differ from this one's: every frame slept through is then one like the current, so
  // a component that only counts its frames can count them all at once when it wakes.
  void sleepWhileFramesAlike(uint32_t frames);
  // Back in the frame list from the next frame hook pass on.
  void wake() { sleepFrames_ = 0; }
  bool asleep() const { return sleepFrames_ > 0; }
  // Frame hook passes slept through since the last sleepFrames or sleepWhileFramesAlike call.
  uint32_t framesSlept() const { return framesSlept_; }
  // For the frame loop: true, counting the frame off, when this frame's hook is slept through.
  // `frameTerms` is the engine's count of changes of frame terms (see Engine::frameTerms).
  bool sleepThroughFrame(uint64_t frameTerms) {
    if (sleepFrames_ == 0) return false;
    if (sleepTerms_ != 0 && sleepTerms_ != frameTerms) {
      sleepFrames_ = 0;
      return false;
    }
    --sleepFrames_;
    ++framesSlept_;
    return true;
  }

  // Runs `operation` once after `delaySeconds` of game time. Capture `this` only, so that the
  // call needs no heap: `invoke("finishduck", 1.5f, [this] { finishduck(); })`.
  void invoke(const char* name, float delaySeconds, std::function<void()> operation);
  // Cancels every call this component still has pending.
  void cancelInvokes();
  // Runs `routine` once at the end of the current frame, after drawing.
  void runAtEndOfFrame(std::function<void()> routine);

 protected:
  // After setEnabled changed the flag; for components that keep state elsewhere about it.
  virtual void onEnabledChanged() {}

 private:
  friend class SceneNode;
  friend class Scene;
  friend class ComponentOrder;

  SceneNode* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  // Place in the frame order: the execution-order table first, then creation order.
  int order_ = 0;
  uint64_t sequence_ = 0;
  uint32_t sleepFrames_ = 0;  // frame hook passes still to sleep through
  uint32_t framesSlept_ = 0;  // frame hook passes slept through since the sleep began
  // The engine's frame terms the sleep holds for; 0 for a sleep that only counts frames.
  uint64_t sleepTerms_ = 0;
};

}  // namespace engine

#include "engine/scene/SceneNode.h"

namespace engine {
template <class T>
T* Component::getComponent() const {
  return node_->getComponent<T>();
}
}  // namespace engine
