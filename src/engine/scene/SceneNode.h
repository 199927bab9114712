// A node of the scene graph: name, parent and ordered children, local transform, activity,
// layer and components. Owned by its parent (or by the Scene or a Template at the top).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/scene/SceneCounters.h"

namespace engine {

class Component;
class ComponentType;
class Scene;

class SceneNode {
 public:
  explicit SceneNode(std::string name);
  SceneNode(const SceneNode&) = delete;
  SceneNode& operator=(const SceneNode&) = delete;
  ~SceneNode();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // The parent node; null at the top of a scene or a template.
  SceneNode* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneNode* childAt(size_t index) const { return children_[index].get(); }
  // Direct child by name (first match), or null.
  SceneNode* child(std::string_view name) const;
  // Below this node by a slash-separated path of names ("Buttons/Button_Play"); "" is this node.
  SceneNode* find(std::string_view path) const;
  // Path of names from the top of the scene, for messages and traces.
  std::string path() const;
  // Moves the node under `newParent` (null: to the top of its scene) as its last child. With
  // `keepWorld` the world position and rotation stay as they were.
  void setParent(SceneNode* newParent, bool keepWorld = true);

  // Local transform, relative to the parent. Setting the value a node already has changes
  // nothing: what was worked out from its transform stays good.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { assign(localPosition_, p); }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) { assign(localRotation_, q.normalized()); }
  // Degrees, each read back in [0, 360).
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 degrees) { assign(localRotation_, Quat::euler(degrees)); }
  // `q` kept to the bit, not normalised again: for a rotation read back from a node or made by
  // Quat::euler, which then lands exactly where setLocalEulerAngles would have put it.
  void setLocalRotationAsIs(const Quat& q) { assign(localRotation_, q); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { assign(localScale_, s); }

  // World transform. The kept matrices are read inline: nodes are asked where they are many
  // times a frame and seldom moved in between.
  Vec3 position() const {
    return parent_ ? parent_->localToWorld().transformPoint(localPosition_) : localPosition_;
  }
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
  // Kept until a transform on the chain changes; the reference stays good until then.
  const Mat4& localToWorld() const {
    const uint64_t stamp = worldStamp();
    return stamp == worldCacheStamp_ ? worldCache_ : computeLocalToWorld(stamp);
  }
  // The same matrix for a walk from the top that has just asked this node's parent the same way:
  // `parentStamp` is the parent's world stamp (0 for a top node), and `stamp` comes back as
  // this node's, for its children; the parent chain is not climbed while nothing moved.
  const Mat4& localToWorldBelow(uint64_t parentStamp, uint64_t& stamp) const {
    stamp = version_ > parentStamp ? version_ : parentStamp;
    return stamp == worldCacheStamp_ ? worldCache_ : computeLocalToWorld(stamp);
  }
  // The inverse of localToWorld, kept the same way.
  const Mat4& worldToLocal() const {
    const uint64_t stamp = worldStamp();
    return stamp == inverseCacheStamp_ ? inverseCache_ : computeWorldToLocal(stamp);
  }
  Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
  Vec3 inverseTransformPoint(Vec3 world) const;

  // The node's own axes in world space.
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  // Turns about the node's own up axis by `degrees`.
  void rotateAboutUp(float degrees);
  // Sets the world rotation to the shortest turn that takes world up onto `normal`.
  void setUp(Vec3 normal);

  bool activeSelf() const { return active_; }
  // The counters of the node's scene (activityEpoch grows with every change of any node's
  // activity or place in a tree; wakeEpoch whenever some node may have become active with all
  // its parents: switched on, or hung into a tree); a shared set outside any scene.
  const SceneCounters& counters() const { return *counters_; }
  // Active itself and every parent.
  bool activeInHierarchy() const;
  void setActive(bool active) {
    if (active == active_) return;
    ++counters_->activityEpoch;
    if (active) ++counters_->wakeEpoch;
    active_ = active;
    noteColliderNodeChange();
  }

  // Collision and drawing layer, 0 to 31.
  int layer() const { return layer_; }
  void setLayer(int layer);

  // A top node marked so survives scene reloads with everything below it.
  bool keepAcrossLoads() const { return keepAcrossLoads_; }
  void setKeepAcrossLoads(bool keep) { keepAcrossLoads_ = keep; }

  // Grows whenever this node's world transform may have changed (its own local transform, a
  // parent's, or its place in the tree), so holders of derived data know when to redo it.
  uint64_t worldStamp() const {
    uint64_t s = version_;
    for (const SceneNode* p = parent_; p; p = p->parent_) s = p->version_ > s ? p->version_ : s;
    return s;
  }

  // Marks let a subsystem find its components without walking the whole tree: it marks the
  // nodes that carry them, and every node counts the marks on it and below it, so a walk can
  // skip branches without any. A change of placement, activity, layer or parent of a node
  // with collider marks on it or below it also puts that node once on its scene's list of
  // changed collider nodes (Scene::changedColliderNodes), so the collision world need not
  // look at colliders that stayed where they were.
  enum class Mark : uint8_t { Collider, ScreenControl };
  void addMark(Mark kind, int delta);
  int ownMarks(Mark kind) const { return ownMarks_[static_cast<size_t>(kind)]; }
  int marksBelow(Mark kind) const { return marks_[static_cast<size_t>(kind)]; }

  // Null for a template's own nodes, which never run.
  Scene* scene() const { return scene_; }
  // Destroy requested: it goes at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren() const;
  Component* getComponent(const ComponentType& type) const;
  // Creates a component of `type`; in a scene its on-create hook runs before this returns.
  Component& addComponent(const ComponentType& type);
  template <class T>
  T& addComponent() {
    return static_cast<T&>(addComponent(T::staticType()));
  }

 private:
  friend class Component;
  friend class Scene;
  friend class ContentLoader;
  friend class TreeCopier;

  const Mat4& computeLocalToWorld(uint64_t stamp) const;
  const Mat4& computeWorldToLocal(uint64_t stamp) const;

  SceneNode* addChild(std::unique_ptr<SceneNode> child);
  std::unique_ptr<SceneNode> detach();
  void attachComponent(std::unique_ptr<Component> component);
  // Puts the tree (this node and everything below) into `scene`, stamping it afresh on the
  // scene's counters: every new stamp lies beyond any the tree had, so no cache keyed by an
  // old stamp is taken for good.
  void enterScene(Scene* scene);

  // Every transform change takes the next tick of one clock, so the largest tick along the
  // parent chain changes whenever any transform on it does.
  void touch() {
    version_ = ++counters_->transformClock;
    noteColliderNodeChange();
  }
  template <class T>
  void assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    touch();
  }
  void noteColliderNodeChange() {
    if (marks_[static_cast<size_t>(Mark::Collider)] > 0 && !colliderChangeQueued_)
      queueColliderNodeChange();
  }
  void queueColliderNodeChange();
  // Adds the marks of this node's branch to (or, negative, takes them from) every node above.
  void addMarksAbove(int sign);
  // The scene's counters, or the detached set. Cached activity answers are good while the
  // activity epoch stands still, which is almost always.
  SceneCounters* counters_ = &SceneCounters::detached();
  mutable uint64_t activeCacheEpoch_ = 0;
  mutable bool activeCache_ = false;

  std::string name_;
  SceneNode* parent_ = nullptr;
  uint64_t version_ = ++counters_->transformClock;
  // World transform and rotation as last computed, valid while worldStamp() is unchanged.
  mutable Mat4 worldCache_;
  mutable uint64_t worldCacheStamp_ = 0;
  mutable Quat rotationCache_;
  mutable uint64_t rotationCacheStamp_ = 0;
  mutable Mat4 inverseCache_;
  mutable uint64_t inverseCacheStamp_ = 0;
  std::vector<std::unique_ptr<SceneNode>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Scene* scene_ = nullptr;
  int layer_ = 0;
  static constexpr size_t kMarkKinds = 2;
  std::array<int, kMarkKinds> ownMarks_{};  // marks on this node, by kind
  std::array<int, kMarkKinds> marks_{};     // marks on this node and below, by kind
  bool colliderChangeQueued_ = false;       // on the scene's list of changed collider nodes
  bool active_ = true;
  bool keepAcrossLoads_ = false;
  bool destroyPending_ = false;
};

}  // namespace engine

#include "engine/scene/Component.h"

namespace engine {
template <class T>
T* SceneNode::getComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}
template <class U>
U* componentOn(SceneNode* n) {
  return n ? n->getComponent<U>() : nullptr;
}
template <class T>
T* SceneNode::getComponentInChildren() const {
  if (T* t = getComponent<T>()) return t;
  for (const auto& child : children_)
    if (T* t = child->getComponentInChildren<T>()) return t;
  return nullptr;
}
}  // namespace engine
