// The loaded scene: its top nodes, the ordered list of live components, deferred destroys,
// template copies and reloads. The Engine drives it frame by frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/scene/SceneNode.h"

namespace engine {

class Component;
class ContentLibrary;
class Engine;
class Template;

class Scene {
 public:
  explicit Scene(Engine& engine);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  Engine& engine() const { return engine_; }

  // A new node at the top of the scene or under `parent`.
  SceneNode& createNode(std::string name, SceneNode* parent = nullptr);
  // Marks the node and everything below it; they go at the end of the frame.
  void destroy(SceneNode& node);

  size_t rootCount() const { return roots_.size(); }
  SceneNode* rootAt(size_t index) const { return roots_[index].get(); }
  // The first active node of that name, depth first over the whole scene; a name with a slash
  // is a path from a top node ("HUDMainGroup/HUDGroup"). Null when nothing matches.
  SceneNode* find(std::string_view nameOrPath) const;
  // The node at a slash path from a top node, active or not.
  SceneNode* findPath(std::string_view path) const;
  // The first component of type T on an active node.
  template <class T>
  T* findComponent() const;

  // Copies a template into the scene (at the top, or under `parent`), at a world position and
  // rotation; the copy shares nothing with the template. On-create hooks run before it returns.
  SceneNode& instantiate(const Template& source, Vec3 position, const Quat& rotation,
                         SceneNode* parent = nullptr);
  // The copy at the template's own transform.
  SceneNode& instantiate(const Template& source, SceneNode* parent = nullptr);
  // Loads a template by resource path ("NoxHUD/CustomPopup"); null, with the loader's message
  // in the log, when it cannot be had.
  const Template* loadTemplate(std::string_view resourcePath);

  // Carried out after the current frame: every node not kept across loads is destroyed and
  // the scene file is loaded afresh.
  void requestReload() { reloadRequested_ = true; }
  bool reloadRequested() const { return reloadRequested_; }

  // Grows whenever components are destroyed; holders of raw pointers re-resolve on a change.
  uint64_t destroyGeneration() const { return destroyGeneration_; }
  // This scene's transform clock and activity and enabled epochs.
  const SceneCounters& counters() const { return counters_; }

  // Every live component in frame order (execution-order table, then creation order);
  // components created since the last start pass are merged in first.
  const std::vector<Component*>& orderedComponents() {
    mergeAdded();
    return ordered_;
  }
  // Calls `fn` for every component with a frame (or physics-step) hook that should run now.
  // An `fn` returning bool says whether it ran the hook (false: slept through it).
  template <class Fn>
  void forEachFrameHook(Fn&& fn) const {
    forEachRunnable(frameHooks_, frameRunnable_, fn);
  }
  template <class Fn>
  void forEachStepHook(Fn&& fn) const {
    forEachRunnable(stepHooks_, stepRunnable_, fn);
  }

  // Frame-loop entry points (used by the Engine).
  void runPendingStarts();
  void runDeferredDestroys();
  void destroyAllForReload();
  // Runs the on-create hooks of components created since the last call, in frame order.
  void flushCreated();
  // Nodes with collider marks on or below them (see SceneNode::addMark) whose placement,
  // activity, layer or parent changed since the list was last cleared, each once, in the
  // order of their first change.
  const std::vector<SceneNode*>& changedColliderNodes() const { return changedColliderNodes_; }
  void clearChangedColliderNodes();
  // Hangs a detached tree into the scene and registers its components (on-create still to run).
  SceneNode& adopt(std::unique_ptr<SceneNode> tree, SceneNode* parent);

 private:
  friend class SceneNode;
  friend class ContentLoader;

  void registerComponent(Component& c);
  void registerTree(SceneNode& node);
  // The places in a hook list of the components that could run when it was made, and what
  // it was made from: while no activity, enabled flag, start or list changed since, exactly
  // these run, and the rest need not be looked at.
  struct RunnableCache {
    std::vector<uint32_t> places;
    uint64_t activity = 0, enabled = 0, version = ~0ull;
  };
  static bool runnable(const Component& c);
  // Calls `fn` on `c`; false when `fn` says it ran no hook (it returns false for a component
  // that slept through), true for an `fn` that returns nothing.
  template <class Fn>
  static bool runHook(Fn& fn, Component& c) {
    if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Component&>>) {
      fn(c);
      return true;
    } else {
      return fn(c);
    }
  }
  template <class Fn>
  void forEachRunnable(const std::vector<Component*>& list, RunnableCache& cache, Fn&& fn) const;
  void rebuildHookLists();
  void destroyComponents(std::vector<Component*>& doomed);
  bool contains(const SceneNode* node) const;
  void collectDestroy(SceneNode& node, std::vector<Component*>& out);
  void mergeAdded();
  SceneNode* findByName(const SceneNode& node, std::string_view name) const;
  void forgetChangedColliderNode(SceneNode& node);

  Engine& engine_;
  std::vector<SceneNode*> changedColliderNodes_;
  std::vector<std::unique_ptr<SceneNode>> roots_;
  std::vector<Component*> ordered_;
  // The parts of ordered_ whose types have frame and step hooks, in the same order.
  std::vector<Component*> frameHooks_, stepHooks_;
  mutable RunnableCache frameRunnable_, stepRunnable_;
  uint64_t hookVersion_ = 0;       // grows when the hook lists change or components start
  std::vector<Component*> added_;  // created since the last merge, not yet in ordered_
  std::vector<Component*> unstarted_;
  std::vector<Component*> created_;  // on-create not run yet
  std::vector<SceneNode*> destroyQueue_;
  // Work lists reused by the start and create passes.
  std::vector<Component*> ready_, waiting_, startBatch_, createBatch_;
  std::vector<Component*> mergeBatch_, merged_;  // the new components and the merged list
  uint64_t nextSequence_ = 1;
  // The components still waiting for their start were all found waiting (inactive or
  // disabled) when nothing had been created since and the wake epochs of nodes and
  // components stood here: until one of them moves, none can be ready.
  bool startsSettled_ = false;
  uint64_t settledNodeWake_ = 0, settledComponentWake_ = 0;
  uint64_t destroyGeneration_ = 0;
  bool reloadRequested_ = false;
  SceneCounters counters_;
};

template <class T>
T* Scene::findComponent() const {
  for (const auto* list : {&ordered_, &added_})
    for (Component* c : *list)
      if (auto* t = dynamic_cast<T*>(c);
          t && c->node().activeInHierarchy() && !c->node().destroyPending())
        return t;
  return nullptr;
}

inline bool Scene::runnable(const Component& c) {
  return c.started() && c.enabled() && c.node().activeInHierarchy();
}

template <class Fn>
void Scene::forEachRunnable(const std::vector<Component*>& list, RunnableCache& cache,
                            Fn&& fn) const {
  // Indexed: components created during the loop wait in added_, so the lists do not move.
  const uint64_t activity = counters_.activityEpoch;
  const uint64_t enabled = counters_.enabledEpoch;
  if (cache.version != hookVersion_ || cache.activity != activity || cache.enabled != enabled) {
    cache.places.clear();
    for (size_t i = 0; i < list.size(); ++i)
      if (runnable(*list[i])) cache.places.push_back(static_cast<uint32_t>(i));
    cache.version = hookVersion_;
    cache.activity = activity;
    cache.enabled = enabled;
  }
  // Both epochs only ever grow, so their sum moves exactly when either does: one compare
  // per hook run instead of two.
  const uint64_t both = activity + enabled;
  auto switched = [&] { return counters_.activityEpoch + counters_.enabledEpoch != both; };
  for (uint32_t place : cache.places) {
    // Only a hook that ran can have switched anything; one slept through cannot.
    if (!runHook(fn, *list[place]) || !switched()) continue;
    // A hook switched something on or off: from there on every component is asked again, in
    // list order, as if nothing had been kept.
    for (size_t i = place + 1; i < list.size(); ++i)
      if (runnable(*list[i])) fn(*list[i]);
    return;
  }
}

}  // namespace engine
