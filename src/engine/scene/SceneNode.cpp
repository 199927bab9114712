// Hierarchy, transforms and components of a node. World transforms are computed from the
// parent chain when asked for and kept until a transform on that chain changes; changes of
// nodes with colliders on or below them are listed with the scene for the collision world.
#include "engine/scene/SceneNode.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

namespace engine {

SceneNode::SceneNode(std::string name) : name_(std::move(name)) {}

SceneNode::~SceneNode() {
  // Components and children go while this node is whole: a collider let go of now walks up
  // through it, and freed nodes must leave the scene's list of changed collider nodes.
  components_.clear();
  children_.clear();
  // Comes last because the teardown above may still touch this node. The flag spares nodes that
  // are not queued the search through the whole list.
  if (colliderChangeQueued_ && scene_) scene_->forgetChangedColliderNode(*this);
}

// `ownMarks_` changes on this node alone, `marks_` here and on every ancestor: one mark on a
// grandchild raises `marks_` on three nodes.
void SceneNode::addMark(Mark kind, int delta) {
  const auto k = static_cast<size_t>(kind);
  ownMarks_[k] += delta;
  for (SceneNode* n = this; n; n = n->parent_) n->marks_[k] += delta;
}

// Follows `parent_`, so `addChild` calls it after linking and `detach` before unlinking; otherwise
// the counts above would drift.
void SceneNode::addMarksAbove(int sign) {
  for (SceneNode* p = parent_; p; p = p->parent_)
    for (size_t k = 0; k < kMarkKinds; ++k) p->marks_[k] += sign * marks_[k];
}

void SceneNode::queueColliderNodeChange() {
  // Outside a scene the flag stays clear, so a later change inside one can still queue the node.
  if (!scene_) return;
  colliderChangeQueued_ = true;
  scene_->changedColliderNodes_.push_back(this);
}

SceneNode* SceneNode::child(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Empty segments are skipped, so "A//B" finds what "A/B" does. Only the first child of each name
// is followed, with no return to a later namesake.
SceneNode* SceneNode::find(std::string_view path) const {
  const SceneNode* node = this;
  while (!path.empty() && node) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    node = head.empty() ? node : node->child(head);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneNode*>(node);
}

std::string SceneNode::path() const {
  std::string p = name_;
  for (const SceneNode* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
  return p;
}

SceneNode* SceneNode::addChild(std::unique_ptr<SceneNode> child) {
  child->parent_ = this;
  child->addMarksAbove(1);
  // Ticks the child's counters while the epochs below are this node's, so both should share one
  // set; `createNode` and `adopt` call `enterScene` first.
  child->touch();
  ++counters_->activityEpoch;
  ++counters_->wakeEpoch;
  children_.push_back(std::move(child));
  return children_.back().get();
}

// Hands ownership to the caller; dropping the result frees the branch. A node without a parent
// must be among its scene's roots.
std::unique_ptr<SceneNode> SceneNode::detach() {
  auto take = [this](std::vector<std::unique_ptr<SceneNode>>& list) {
    auto it =
        std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<SceneNode> own = std::move(*it);
    list.erase(it);
    return own;
  };
  std::unique_ptr<SceneNode> own = parent_ ? take(parent_->children_) : take(scene_->roots_);
  addMarksAbove(-1);
  parent_ = nullptr;
  // A fresh tick is needed even though the chain got shorter: with node version 9 under a parent
  // at 5, the stamp would stay 9 and the old world matrix would pass as current.
  touch();
  ++counters_->activityEpoch;
  ++counters_->wakeEpoch;
  return own;
}

void SceneNode::setParent(SceneNode* newParent, bool keepWorld) {
  if (newParent == parent_ || newParent == this) return;
  for (SceneNode* n = newParent; n; n = n->parent_)
    if (n == this) return;  // would hang the node below itself
  // Read before `detach`, which cuts the chain these are worked out from.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  std::unique_ptr<SceneNode> own = detach();
  if (newParent) {
    newParent->addChild(std::move(own));
  } else {
    // No marks or epochs to update here: nothing lies above a top node, and `detach` has already
    // counted the change.
    scene_->roots_.push_back(std::move(own));
  }
  // Scale is not compensated, so the world size can change under a scaled parent.
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
  }
}

// `stamp` is the largest tick on the chain, at least 1, so a stored 0 means nothing is cached yet.
const Mat4& SceneNode::computeLocalToWorld(uint64_t stamp) const {
  Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
  worldCache_ = parent_ ? parent_->localToWorld() * local : local;
  worldCacheStamp_ = stamp;
  return worldCache_;
}

const Mat4& SceneNode::computeWorldToLocal(uint64_t stamp) const {
  inverseCache_ = localToWorld().inverse();
  inverseCacheStamp_ = stamp;
  return inverseCache_;
}

// Under an unrotated, unscaled parent at (10, 0, 0), world (12, 0, 0) is stored as (2, 0, 0).
void SceneNode::setPosition(Vec3 world) {
  assign(localPosition_, parent_ ? parent_->worldToLocal().transformPoint(world) : world);
}

// Multiplies quaternions up the chain instead of reading the matrix, so scale does not enter into
// it.
Quat SceneNode::rotation() const {
  if (!parent_) return localRotation_;
  const uint64_t stamp = worldStamp();
  if (stamp != rotationCacheStamp_) {
    rotationCache_ = (parent_->rotation() * localRotation_).normalized();
    rotationCacheStamp_ = stamp;
  }
  return rotationCache_;
}

// World is parent times local, hence the parent's inverse on the left.
void SceneNode::setRotation(const Quat& world) {
  assign(localRotation_,
         parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized());
}

Vec3 SceneNode::inverseTransformPoint(Vec3 world) const {
  return worldToLocal().transformPoint(world);
}

void SceneNode::rotateAboutUp(float degrees) {
  assign(localRotation_, (localRotation_ * Quat::angleAxis(degrees, Vec3::up())).normalized());
}

// Replaces the whole rotation, so any earlier heading is lost.
void SceneNode::setUp(Vec3 normal) {
  setRotation(Quat::fromToRotation(Vec3::up(), normal));
}

// Any activity change in the scene outdates every node's answer, but each node is then worked out
// once per epoch, sharing its parents' answers.
bool SceneNode::activeInHierarchy() const {
  if (activeCacheEpoch_ != counters_->activityEpoch) {
    activeCache_ = active_ && (!parent_ || parent_->activeInHierarchy());
    activeCacheEpoch_ = counters_->activityEpoch;
  }
  return activeCache_;
}

void SceneNode::setLayer(int layer) {
  const int clamped = std::clamp(layer, 0, 31);
  // Compared after clamping: asking for 40 on a node at layer 31 changes nothing.
  if (clamped == layer_) return;
  layer_ = clamped;
  noteColliderNodeChange();
}

// Matches the exact type object, whereas the template version also accepts derived classes.
Component* SceneNode::getComponent(const ComponentType& type) const {
  for (const auto& c : components_)
    if (&c->type() == &type) return c.get();
  return nullptr;
}

Component& SceneNode::addComponent(const ComponentType& type) {
  std::unique_ptr<Component> c = type.create();
  Component& ref = *c;
  attachComponent(std::move(c));
  // Attached first, so the on-create hook already has its node. Outside a scene, registration
  // waits until `adopt` takes in the tree.
  if (scene_) {
    scene_->registerComponent(ref);
    scene_->flushCreated();
  }
  return ref;
}

void SceneNode::attachComponent(std::unique_ptr<Component> component) {
  component->node_ = this;
  components_.push_back(std::move(component));
}

SceneCounters& SceneCounters::detached() {
  static SceneCounters counters;
  return counters;
}

void SceneNode::enterScene(Scene* scene) {
  SceneCounters& to = scene->counters_;
  // The newest stamp anywhere in the tree; caches below hold none newer.
  uint64_t newest = 0;
  auto scan = [&newest](auto& self, const SceneNode& n) -> void {
    newest = n.version_ > newest ? n.version_ : newest;
    for (const auto& c : n.children_) self(self, *c);
  };
  scan(scan, *this);
  // With the scene clock at 40 and a newest stamp of 100, new stamps start at 101; starting at 41
  // could repeat a stamp some cache still holds.
  if (to.transformClock < newest) to.transformClock = newest;
  auto move = [scene, &to](auto& self, SceneNode& n) -> void {
    n.scene_ = scene;
    n.counters_ = &to;
    n.version_ = ++to.transformClock;
    // Epochs of two counter sets are unrelated and could match by chance, so the cached activity
    // is emptied.
    n.activeCacheEpoch_ = 0;
    for (auto& c : n.children_) self(self, *c);
  };
  move(move, *this);
}

}  // namespace engine
