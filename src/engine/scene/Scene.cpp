// Node and component bookkeeping of the loaded scene. Components created during a frame wait
// in a side list until the next start pass, so that the frame-order list never moves while
// the loop walks it.
#include "engine/scene/Scene.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/HookGuard.h"
#include "engine/scene/Template.h"

namespace engine {

class ComponentOrder {
 public:
  static bool less(const Component* a, const Component* b) {
    return a->order_ != b->order_ ? a->order_ < b->order_ : a->sequence_ < b->sequence_;
  }

  // Copies `in` into `out` in frame order. The lists handed here hold their components in
  // creation order, and the execution-order table names a few dozen types against the
  // thousands of components a loaded scene has, so one pass per order present keeps the
  // creation order within each order at a fraction of a comparison sort's cost. A list in
  // any other order, or with more orders than the passes are worth, is sorted.
  static void copyInFrameOrder(const std::vector<Component*>& in, std::vector<Component*>& out) {
    constexpr size_t kMaxPasses = 48;
    std::array<int, kMaxPasses> orders;  // the orders present, ascending
    size_t count = 0;
    bool byCreation = true;
    for (size_t i = 0; i < in.size() && byCreation; ++i) {
      if (i > 0 && in[i - 1]->sequence_ >= in[i]->sequence_) byCreation = false;
      const int order = in[i]->order_;
      int* end = orders.data() + count;
      int* at = std::lower_bound(orders.data(), end, order);
      if (at != end && *at == order) continue;
      if (count == kMaxPasses) {
        byCreation = false;
        break;
      }
      std::copy_backward(at, end, end + 1);
      *at = order;
      ++count;
    }
    out.clear();
    if (!byCreation) {
      out.assign(in.begin(), in.end());
      std::sort(out.begin(), out.end(), less);
      return;
    }
    for (size_t k = 0; k < count; ++k)
      for (Component* c : in)
        if (c->order_ == orders[k]) out.push_back(c);
  }
};

namespace {
bool frameOrder(const Component* a, const Component* b) {
  return ComponentOrder::less(a, b);
}
}  // namespace

Scene::Scene(Engine& engine) : engine_(engine) {
  ordered_.reserve(256);
  added_.reserve(64);
  unstarted_.reserve(64);
  created_.reserve(64);
  destroyQueue_.reserve(64);
  changedColliderNodes_.reserve(256);
}

Scene::~Scene() {
  // Components see their destroy hook when the scene goes, as at any destroy.
  for (Component* c : ordered_) c->onDestroy();
  for (Component* c : added_) c->onDestroy();
  // The nodes go before the list of changed collider nodes they may still be on.
  roots_.clear();
}

void Scene::clearChangedColliderNodes() {
  for (SceneNode* n : changedColliderNodes_) n->colliderChangeQueued_ = false;
  changedColliderNodes_.clear();
}

void Scene::forgetChangedColliderNode(SceneNode& node) {
  std::erase(changedColliderNodes_, &node);
  node.colliderChangeQueued_ = false;
}

SceneNode& Scene::createNode(std::string name, SceneNode* parent) {
  auto node = std::make_unique<SceneNode>(std::move(name));
  node->enterScene(this);
  if (parent) return *parent->addChild(std::move(node));
  roots_.push_back(std::move(node));
  return *roots_.back();
}

void Scene::destroy(SceneNode& node) {
  if (node.destroyPending_) return;
  node.destroyPending_ = true;
  destroyQueue_.push_back(&node);
}

SceneNode* Scene::findByName(const SceneNode& node, std::string_view name) const {
  if (!node.activeSelf()) return nullptr;
  if (node.name() == name) return const_cast<SceneNode*>(&node);
  for (size_t i = 0; i < node.childCount(); ++i)
    if (SceneNode* hit = findByName(*node.childAt(i), name)) return hit;
  return nullptr;
}

SceneNode* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    SceneNode* n = findPath(nameOrPath);
    return n && n->activeInHierarchy() ? n : nullptr;
  }
  for (const auto& root : roots_)
    if (SceneNode* hit = findByName(*root, nameOrPath)) return hit;
  return nullptr;
}

SceneNode* Scene::findPath(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& root : roots_)
    if (root->name() == head)
      if (SceneNode* hit = root->find(rest)) return hit;
  return nullptr;
}

SceneNode& Scene::instantiate(const Template& source, Vec3 position, const Quat& rotation,
                              SceneNode* parent) {
  SceneNode& copy = instantiate(source, parent);
  copy.setPosition(position);
  copy.setRotation(rotation);
  return copy;
}

SceneNode& Scene::instantiate(const Template& source, SceneNode* parent) {
  std::unique_ptr<SceneNode> tree = cloneTree(source.root());
  SceneNode& copy = adopt(std::move(tree), parent);
  flushCreated();
  return copy;
}

SceneNode& Scene::adopt(std::unique_ptr<SceneNode> tree, SceneNode* parent) {
  tree->enterScene(this);
  // A copied tree arrives with its own activity and enabled flags, counted while it was built
  // outside the scene: whatever the scene worked out about them is to be looked at again.
  ++counters_.activityEpoch;
  ++counters_.wakeEpoch;
  ++counters_.enabledEpoch;
  ++counters_.startableEpoch;
  SceneNode* raw = parent ? parent->addChild(std::move(tree))
                          : (roots_.push_back(std::move(tree)), roots_.back().get());
  registerTree(*raw);
  return *raw;
}

void Scene::registerTree(SceneNode& node) {
  for (const auto& c : node.components()) registerComponent(*c);
  for (size_t i = 0; i < node.childCount(); ++i) registerTree(*node.childAt(i));
}

const Template* Scene::loadTemplate(std::string_view resourcePath) {
  try {
    return &engine_.content().getTemplate(resourcePath);
  } catch (const ContentError& e) {
    Log::write(e.what());
    return nullptr;
  }
}

void Scene::registerComponent(Component& c) {
  c.order_ = ComponentRegistry::global().executionOrder(c.type());
  c.sequence_ = nextSequence_++;
  added_.push_back(&c);
  unstarted_.push_back(&c);
  startsSettled_ = false;
  created_.push_back(&c);
}

void Scene::flushCreated() {
  // On-create hooks may create more components; those run in a later round of this loop.
  while (!created_.empty()) {
    ComponentOrder::copyInFrameOrder(created_, createBatch_);
    created_.clear();
    for (Component* c : createBatch_)
      if (!c->destroyed_) guardHook(c, "on-create", [c] { c->onCreate(); });
    createBatch_.clear();
  }
}

void Scene::mergeAdded() {
  if (added_.empty()) return;
  // Everything in ordered_ was created before anything in added_: the new ones, put in order
  // by themselves, merge into the ordered list.
  ComponentOrder::copyInFrameOrder(added_, mergeBatch_);
  merged_.clear();
  merged_.reserve(ordered_.size() + mergeBatch_.size());
  std::merge(ordered_.begin(), ordered_.end(), mergeBatch_.begin(), mergeBatch_.end(),
             std::back_inserter(merged_), frameOrder);
  ordered_.swap(merged_);
  added_.clear();
  rebuildHookLists();
}

void Scene::rebuildHookLists() {
  ++hookVersion_;
  frameHooks_.clear();
  stepHooks_.clear();
  for (Component* c : ordered_) {
    if (c->type().hasFrameHook()) frameHooks_.push_back(c);
    if (c->type().hasStepHook()) stepHooks_.push_back(c);
  }
  // Room for all of them, so that picking the runnable ones later takes no heap.
  frameRunnable_.places.reserve(frameHooks_.size());
  stepRunnable_.places.reserve(stepHooks_.size());
}

void Scene::runPendingStarts() {
  mergeAdded();
  if (startsSettled_ && settledNodeWake_ == counters_.wakeEpoch &&
      settledComponentWake_ == counters_.startableEpoch)
    return;
  startsSettled_ = false;
  // A start may create components whose start belongs to this same pass.
  // Components on inactive nodes wait here without costing a heap allocation per step.
  for (int round = 0; round < 64 && !unstarted_.empty(); ++round) {
    ready_.clear();
    waiting_.clear();
    for (Component* c : unstarted_) {
      if (c->destroyed_) continue;
      (c->isActiveAndEnabled() ? ready_ : waiting_).push_back(c);
    }
    unstarted_.swap(waiting_);
    if (ready_.empty()) {
      startsSettled_ = true;
      settledNodeWake_ = counters_.wakeEpoch;
      settledComponentWake_ = counters_.startableEpoch;
      break;
    }
    ComponentOrder::copyInFrameOrder(ready_, startBatch_);
    for (Component* c : startBatch_) {
      c->started_ = true;
      ++hookVersion_;
      guardHook(c, "start", [c] { c->start(); });
    }
    startBatch_.clear();
    mergeAdded();
  }
}

void Scene::collectDestroy(SceneNode& node, std::vector<Component*>& out) {
  for (const auto& c : node.components()) out.push_back(c.get());
  for (size_t i = 0; i < node.childCount(); ++i) collectDestroy(*node.childAt(i), out);
}

void Scene::destroyComponents(std::vector<Component*>& doomed) {
  ++destroyGeneration_;
  for (Component* c : doomed) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    c->onDestroy();
    engine_.scheduler().purge(c);
  }
  auto gone = [](Component* c) { return c->destroyed_; };
  ++hookVersion_;
  for (auto* list : {&ordered_, &added_, &unstarted_, &created_, &frameHooks_, &stepHooks_})
    list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
}

void Scene::runDeferredDestroys() {
  if (destroyQueue_.empty()) return;
  std::vector<SceneNode*> queue;
  queue.swap(destroyQueue_);
  // A node below another doomed node goes with it; free only the topmost ones.
  std::vector<SceneNode*> tops;
  for (SceneNode* n : queue) {
    bool under = false;
    for (SceneNode* p = n->parent_; p && !under; p = p->parent_) under = p->destroyPending_;
    if (!under) tops.push_back(n);
  }
  std::vector<Component*> doomed;
  for (SceneNode* n : tops) collectDestroy(*n, doomed);
  destroyComponents(doomed);
  for (SceneNode* n : tops) n->detach();
}

void Scene::destroyAllForReload() {
  std::vector<Component*> doomed;
  std::vector<SceneNode*> tops;
  for (const auto& root : roots_)
    if (!root->keepAcrossLoads()) {
      tops.push_back(root.get());
      collectDestroy(*root, doomed);
    }
  destroyComponents(doomed);
  for (SceneNode* n : tops) n->detach();
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [this](SceneNode* n) { return !contains(n); }),
                      destroyQueue_.end());
  reloadRequested_ = false;
}

bool Scene::contains(const SceneNode* node) const {
  for (const auto& root : roots_) {
    std::vector<const SceneNode*> stack{root.get()};
    while (!stack.empty()) {
      const SceneNode* n = stack.back();
      stack.pop_back();
      if (n == node) return true;
      for (size_t i = 0; i < n->childCount(); ++i) stack.push_back(n->childAt(i));
    }
  }
  return false;
}

}  // namespace engine
