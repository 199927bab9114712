// The collision world on Bullet's btCollisionWorld (no dynamics). Each registered collider owns
// one Bullet object whose transform and shape are brought to its node before every step and
// cast; contacts come from the narrowphase's contact points, never from bounding boxes alone.
// Casts skip Bullet's broadphase walk where a shorter way gives the same answer: strips are
// tried directly, boxes through an index of each layer's boxes sorted along the track.
// Nothing here allocates once the scene runs, except when colliders come, go or change shape.
#include "engine/physics/PhysicsWorld.h"

#include "engine/loop/Engine.h"
#include "engine/scene/HookGuard.h"

#include <LinearMath/btAlignedAllocator.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionHeap.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneNode.h"

namespace engine {

namespace {

// Bullet keeps a collision margin around convex shapes; a box thinner than twice the margin
// would get negative inner dimensions, so thin boxes use a thinner margin.
constexpr float kBoxMargin = 0.04f;
// Smallest half extent and mesh scale kept, so that zero scale gives a tiny shape, not NaN.
constexpr float kMinExtent = 1e-5f;
// After this many colliders entered the world (a scene load, a patch of track), the
// broadphase tree is rebuilt balanced: built by insertion along a track it is a long chain
// that makes every cast slow. The rebuild waits until the broadphase has moved resting
// objects to its fixed tree, which it does two steps after they last moved.
constexpr int kEntriesBeforeRebuild = 64;
constexpr int kStepsBeforeRebuild = 3;

btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

// Whether the segment from `from` to `to` has a point inside the box (slab test on [0, 1]).
bool segmentMeetsBox(const btVector3& from, const btVector3& to, const btVector3& lo,
                     const btVector3& hi) {
  float enter = 0.0f;
  float exit = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = to[i] - from[i];
    if (d == 0.0f) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - from[i]) / d;
    float t2 = (hi[i] - from[i]) / d;
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    exit = std::min(exit, t2);
    if (enter > exit) return false;
  }
  return true;
}

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The node's world scale along its own axes, sign kept; exact without skew (a scaled parent
// with a rotated child), the closest axis-aligned reading otherwise.
Vec3 lossyScale(const Mat4& m, const Quat& r) {
  Mat4 axes = Mat4::trs({}, r, {1, 1, 1});
  auto along = [&](int c) {
    return axes.m[c * 4] * m.m[c * 4] + axes.m[c * 4 + 1] * m.m[c * 4 + 1] +
           axes.m[c * 4 + 2] * m.m[c * 4 + 2];
  };
  return {along(0), along(1), along(2)};
}

float keepAwayFromZero(float s) {
  if (std::fabs(s) >= kMinExtent) return s;
  return s < 0 ? -kMinExtent : kMinExtent;
}

uint64_t pairKey(int a, int b) {
  uint32_t lo = static_cast<uint32_t>(std::min(a, b));
  uint32_t hi = static_cast<uint32_t>(std::max(a, b));
  return (static_cast<uint64_t>(lo) << 32) | hi;
}
int pairFirst(uint64_t key) {
  return static_cast<int>(key >> 32);
}
int pairSecond(uint64_t key) {
  return static_cast<int>(key & 0xFFFFFFFFu);
}

// A triangle mesh as Bullet holds it, with its tree of bounding boxes: copies of the mesh
// fields, so that later edits of them cannot dangle. Built once for every collider with the same
// vertices and indices (the copies of one patch), each of which scales it its own way.
struct SharedMesh {
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// One registered collider and its Bullet object. Kept at a fixed address (Bullet holds
// pointers to the object and shapes) and reused for later colliders once its slot is free.
struct Body {
  Collider* collider = nullptr;
  // The node's world stamp when the object was last placed; unchanged means nothing moved.
  uint64_t placedStamp = 0;
  Vec3 placedCenter{}, placedSize{};
  int slot = -1;
  btCollisionObject object;
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  // A mesh collider's triangles, and its own scaling of them (goes first, as it points in).
  std::shared_ptr<const SharedMesh> mesh;
  std::unique_ptr<btScaledBvhTriangleMeshShape> scaledMesh;
  uint64_t builtMeshVersion = 0;
  // Last applied placement, to tell whether anything moved.
  Vec3 origin;
  Quat rotation;
  Vec3 extents;  // box: world half extents; mesh: world scale
  // A mesh's world bounds grown by more than any cast's tolerance: a segment outside them
  // cannot hit a triangle of it.
  btVector3 boundsMin, boundsMax;
  // A box's world bounds grown by a unit, and its place in its layer's box index (-1: none).
  btVector3 indexMin, indexMax;
  int indexPlace = -1;
  int layer = 0;
  bool inWorld = false;
  // Placement, shape or layer changed since the last narrowphase (then on the moved list).
  bool moved = false;
  // The node of the strip's tree whose triangle a yes/no cast last hit (-1: none yet). The
  // next probe along the same lane mostly hits it or one a few nodes on.
  int lastHitNode = -1;
};

class LayerRayCallback;

}  // namespace

struct PhysicsWorld::Impl {
  // Bullet's dispatcher with a way back to the world for the near callback; it also tells the
  // world of manifolds that come or go, as they change what the step finds touching.
  class Dispatcher : public btCollisionDispatcher {
   public:
    Dispatcher(btCollisionConfiguration* config, Impl* owner)
        : btCollisionDispatcher(config), impl(owner) {}
    btPersistentManifold* getNewManifold(const btCollisionObject* b0,
                                         const btCollisionObject* b1) override {
      impl->rescanManifolds = true;
      return btCollisionDispatcher::getNewManifold(b0, b1);
    }
    void releaseManifold(btPersistentManifold* manifold) override {
      impl->rescanManifolds = true;
      btCollisionDispatcher::releaseManifold(manifold);
    }
    Impl* impl;
  };

  // Keeps pairs of layers that never touch (pooled obstacles waiting in one heap, say) out of
  // the pair cache altogether, so no step walks them.
  struct LayerFilter : btOverlapFilterCallback {
    explicit LayerFilter(Impl* owner) : impl(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    Impl* impl;
  };

  Impl();
  ~Impl();

  // First of the members: the collision library's heap is in place before it allocates.
  struct HeapInPlace {
    HeapInPlace() { CollisionHeap::install(); }
  } heapInPlace;
  btDefaultCollisionConfiguration config;
  LayerFilter layerFilter{this};
  Dispatcher dispatcher{&config, this};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  std::vector<std::unique_ptr<Body>> bodies;  // by slot; a body with no collider is free
  std::vector<int> freeSlots;
  std::vector<int> pending;     // slots created, reshaped or switched on or off since the last sync
  std::vector<int> movedSlots;  // bodies whose `moved` is set
  // Sorted pair keys: touching after the last step, found this step, newly touching.
  std::vector<uint64_t> touching, current, begun;
  // The keys the last step found, in the order it found them, before sorting; whether
  // `touching` still holds exactly those; whether this step found the same again.
  std::vector<uint64_t> lastFound;
  bool touchingIsLastFound = false;
  bool unchanged = false;
  // Whether each manifold, by its place in the dispatcher, had a touching point at the last
  // scan of them all; whether they need that scan again (a manifold came, went, or changed
  // from touching to not or back in a narrowphase, or the layer matrix changed). Nothing else
  // changes a manifold's points, and every change of a body that the scan reads (in or out of
  // the world, its layer) takes its manifolds out first.
  std::vector<uint8_t> manifoldTouched;
  bool rescanManifolds = true;
  btManifoldArray processedManifolds;
  static bool touches(const btPersistentManifold& m) {
    for (int p = 0; p < m.getNumContacts(); ++p)
      if (m.getContactPoint(p).getDistance() <= 0) return true;
    return false;
  }
  // After the narrowphase of `pair`: whether its manifolds touch as they did at the last scan.
  void checkProcessed(btBroadphasePair& pair);
  uint32_t layerRows[32];
  bool forceNarrowphase = true;
  CastRoute castRoute = CastRoute::Shortest;
  bool pairsStale = false;  // the layer matrix changed since the pair cache was filled
  Engine* engine = nullptr;
  size_t inWorldCount = 0;
  int entriesSinceRebuild = 0;
  int stepsUntilRebuild = -1;  // -1: none due

  bool collide(int a, int b) const { return (layerRows[a] >> b) & 1u; }
  // The two collider kinds, to tell colliders among a node's components.
  const ComponentType* boxType = &BoxCollider::staticType();
  const ComponentType* meshType = &MeshCollider::staticType();
  // Brings to their nodes the colliders that were created or changed and those on or below
  // the nodes the scene lists as changed; nothing else can have moved.
  void syncChanged();
  void syncBelow(SceneNode& node);
  void syncBody(Body& b);
  void boundMesh(Body& b);
  void markMoved(Body& b);
  bool buildMesh(Body& b, const MeshCollider& mesh);
  void enter(Body& b);
  void leave(Body& b, bool forgetPairs);
  void forgetPairsOf(int slot);
  void collectTouching();
  void fireBegun();
  void reserveBroadphase(size_t colliders);
  // Keeps the tallies below as a body enters (+1) or leaves (-1) the world under its layer.
  void tally(Body& b, int delta);
  void castMeshes(const btVector3& from, const btVector3& to, LayerRayCallback& callback,
                  uint32_t layerMask);
  // Tries the boxes of the masked layers near the segment, each that Bullet's broadphase walk
  // would reach, as that walk would. False when two of them tie for the hit: the walk's order
  // decides between them then.
  bool castBoxes(const btVector3& from, const btVector3& to, LayerRayCallback& callback,
                 uint32_t layerMask);
  // The boxes in the world on each layer, sorted by the low x of their index bounds, and the
  // widest of them along x since the layer last had none (world units).
  struct BoxIndex {
    std::vector<int> slots;
    float widest = 0.0f;
  };
  std::array<BoxIndex, 32> boxIndex;
  void indexBox(Body& b);
  void unindexBox(Body& b);
  void placeInIndex(Body& b);
  // The same with the box's world bounds `lo` to `hi` already worked out.
  void placeInIndex(Body& b, const btVector3& lo, const btVector3& hi);
  // Boxes in the world on each layer, and the layers that have any; the strips in the world.
  // A cast whose layers hold no box needs no broadphase: it tries the few strips directly.
  std::array<int, 32> boxesOnLayer{};
  uint32_t boxLayers = 0;
  std::vector<int> meshesInWorld;
  // Built meshes, for colliders with the same triangles to share.
  std::vector<std::weak_ptr<const SharedMesh>> sharedMeshes;
  std::shared_ptr<const SharedMesh> shareMesh(const MeshCollider& mesh);
  size_t broadphaseRoom = 0;  // colliders the collision heap has broadphase blocks for
  bool cast(Vec3 from, Vec3 to, RayHit& hit, uint32_t layerMask);
  bool hits(Vec3 from, Vec3 to, uint32_t layerMask);

  void refilterPairs();
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  // Runs the near callback on every pair in the cache, as the dispatcher's own walk would.
  void dispatchPairs();
};

namespace {

Body* bodyOf(const btCollisionObject* object) {
  return static_cast<Body*>(object->getUserPointer());
}

// Closest hit among objects whose node layer is in the mask; filtering happens before any
// narrowphase work, on the live layer of the node. Boxes are intersected here exactly:
// Bullet's convex ray cast is an iterative GJK search that lands up to a centimetre off,
// too far for ground heights. Meshes go through Bullet's exact triangle ray test.
class LayerRayCallback : public btCollisionWorld::ClosestRayResultCallback {
 public:
  LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t mask)
      : ClosestRayResultCallback(from, to), mask_(mask) {
    // Bullet's own group test reads these; needsCollision below replaces it, but keep them
    // all-pass so that nothing is dropped by the default test either.
    m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter;
  }

  // Two boxes were found at the same closest fraction; which one is reported then depends on
  // the order they were tried in.
  bool tied() const { return tied_; }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Body* b = bodyOf(object);
    if (!b || !b->collider || !b->inWorld || !((mask_ >> b->collider->node().layer()) & 1u))
      return false;
    if (b->scaledMesh) return true;
    // The object is ours and not const; Bullet only hands it over through this const hook.
    const_cast<LayerRayCallback*>(this)->intersectBox(*object, *b);
    return false;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                           bool normalInWorldSpace) override {
    btScalar f = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    const Body* b = bodyOf(m_collisionObject);
    if (b && b->scaledMesh) {
      // Bullet casts into the unscaled mesh and hands back that mesh's normal; under a
      // non-uniform scale the surface normal is the inverse-scaled one.
      const btMatrix3x3& basis = m_collisionObject->getWorldTransform().getBasis();
      btVector3 local = basis.transpose() * m_hitNormalWorld;
      local = local / b->scaledMesh->getLocalScaling();
      m_hitNormalWorld = basis * local;
    }
    return f;
  }

 private:
  // Slab test in the box's own frame. A ray that starts inside a box does not hit it.
  void intersectBox(const btCollisionObject& object, const Body& b) {
    const btTransform& t = object.getWorldTransform();
    btVector3 o = t.getBasis().transpose() * (m_rayFromWorld - t.getOrigin());
    btVector3 d = t.getBasis().transpose() * (m_rayToWorld - m_rayFromWorld);
    const float h[3] = {b.extents.x, b.extents.y, b.extents.z};
    float enter = -1e30f;
    float exit = 1e30f;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (std::fabs(o[i]) > h[i]) return;
        continue;
      }
      float t1 = (-h[i] - o[i]) / d[i];
      float t2 = (h[i] - o[i]) / d[i];
      float near = std::min(t1, t2);
      float far = std::max(t1, t2);
      if (near > enter) {
        enter = near;
        axis = i;
        sign = d[i] > 0 ? -1.0f : 1.0f;
      }
      exit = std::min(exit, far);
    }
    if (axis < 0 || enter > exit || enter < 0) return;
    if (enter == m_closestHitFraction && m_collisionObject) tied_ = true;
    if (enter >= m_closestHitFraction) return;
    btVector3 normal(0, 0, 0);
    normal[axis] = sign;
    m_closestHitFraction = enter;
    m_collisionObject = &object;
    m_hitNormalWorld = t.getBasis() * normal;
    m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, enter);
  }

 private:
  uint32_t mask_;
  bool tied_ = false;
};

}  // namespace

bool PhysicsWorld::Impl::LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                              btBroadphaseProxy* p1) const {
  const Body* a = bodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const Body* b = bodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return true;
  if (a->scaledMesh && b->scaledMesh) return false;  // two static strips report nothing
  return impl->collide(a->layer, b->layer);
}

void PhysicsWorld::Impl::refilterPairs() {
  // Pairs already in the cache were let in under the old matrix: put every object in anew.
  for (auto& b : bodies)
    if (b->inWorld) {
      world.removeCollisionObject(&b->object);
      world.addCollisionObject(&b->object);
    }
}

PhysicsWorld::Impl::Impl() {
  std::fill(std::begin(layerRows), std::end(layerRows), 0xFFFFFFFFu);
  dispatcher.setNearCallback(&Impl::nearCallback);
  world.getPairCache()->setOverlapFilterCallback(&layerFilter);
  // Moved objects find their new pairs once per step, all together, when the step asks for
  // them, not each time one is re-placed (a cast between steps re-places sensors too).
  broadphase.m_deferedcollide = true;
  bodies.reserve(256);
  freeSlots.reserve(256);
  pending.reserve(256);
  movedSlots.reserve(256);
  touching.reserve(256);
  current.reserve(256);
  lastFound.reserve(256);
  manifoldTouched.reserve(256);
  processedManifolds.reserve(16);
  begun.reserve(256);
}

PhysicsWorld::Impl::~Impl() {
  // The Bullet world must let go of the objects before they are freed.
  for (auto& b : bodies) {
    if (b->inWorld) world.removeCollisionObject(&b->object);
    b->inWorld = false;
  }
}

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
  Impl& impl = *static_cast<Dispatcher&>(d).impl;
  const Body* a = bodyOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  const Body* b = bodyOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  if (!a || !b) return;
  // Nothing moved: the contact points found last time still hold. Most pairs leave here, so
  // this comes before the tests below, all of which skip the pair as well.
  if (pair.m_algorithm && !a->moved && !b->moved && !impl.forceNarrowphase) return;
  if (!a->collider || !b->collider) return;
  if (!impl.collide(a->layer, b->layer)) return;
  // Two static strips never report anything to each other.
  if (a->scaledMesh && b->scaledMesh) return;
  if (&a->collider->node() == &b->collider->node()) return;
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  if (!impl.rescanManifolds) impl.checkProcessed(pair);
}

void PhysicsWorld::Impl::checkProcessed(btBroadphasePair& pair) {
  if (!pair.m_algorithm) return;
  processedManifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(processedManifolds);
  for (int i = 0; i < processedManifolds.size(); ++i) {
    const btPersistentManifold& m = *processedManifolds[i];
    const auto place = static_cast<size_t>(m.m_index1a);
    if (place >= manifoldTouched.size() || (manifoldTouched[place] != 0) != touches(m)) {
      rescanManifolds = true;
      return;
    }
  }
}

void PhysicsWorld::Impl::dispatchPairs() {
  // The pair cache's own walk over its pairs, in its order, minus a virtual call per pair:
  // the near callback neither adds nor removes pairs, so the array stands still meanwhile.
  btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  const btDispatcherInfo& info = world.getDispatchInfo();
  for (int i = 0; i < pairs.size(); ++i) nearCallback(pairs[i], dispatcher, info);
}

void PhysicsWorld::Impl::syncChanged() {
  if (pairsStale) {
    refilterPairs();
    pairsStale = false;
  }
  for (size_t i = 0; i < pending.size(); ++i)
    if (bodies[pending[i]]->collider) syncBody(*bodies[pending[i]]);
  pending.clear();
  if (!engine) return;
  Scene& scene = engine->scene();
  const std::vector<SceneNode*>& changed = scene.changedColliderNodes();
  for (size_t i = 0; i < changed.size(); ++i) syncBelow(*changed[i]);
  scene.clearChangedColliderNodes();
}

void PhysicsWorld::Impl::syncBelow(SceneNode& node) {
  if (node.ownMarks(SceneNode::Mark::Collider) > 0)
    for (const auto& c : node.components()) {
      // The two collider kinds are final: their type says it without a dynamic cast.
      const ComponentType* type = &c->type();
      if (type != boxType && type != meshType) continue;
      auto* collider = static_cast<Collider*>(c.get());
      if (collider->slot_ >= 0 && static_cast<size_t>(collider->slot_) < bodies.size() &&
          bodies[collider->slot_]->collider == collider)
        syncBody(*bodies[collider->slot_]);
    }
  for (size_t i = 0; i < node.childCount(); ++i)
    if (node.childAt(i)->marksBelow(SceneNode::Mark::Collider) > 0) syncBelow(*node.childAt(i));
}

void PhysicsWorld::Impl::markMoved(Body& b) {
  if (b.moved) return;
  b.moved = true;
  movedSlots.push_back(b.slot);
}

std::shared_ptr<const SharedMesh> PhysicsWorld::Impl::shareMesh(const MeshCollider& mesh) {
  std::vector<float> vertices;
  vertices.reserve(3 * mesh.vertices.size());
  for (const Vec3& v : mesh.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
  std::erase_if(sharedMeshes, [](const auto& w) { return w.expired(); });
  // The same bits make the same tree, so a shared mesh answers every query as its own would.
  for (const auto& w : sharedMeshes) {
    std::shared_ptr<const SharedMesh> m = w.lock();
    if (m->indices == mesh.indices && m->vertices.size() == vertices.size() &&
        std::memcmp(m->vertices.data(), vertices.data(), vertices.size() * sizeof(float)) == 0)
      return m;
  }
  auto m = std::make_shared<SharedMesh>();
  m->vertices = std::move(vertices);
  m->indices = mesh.indices;
  m->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(m->indices.size() / 3), m->indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(mesh.vertices.size()), m->vertices.data(),
      static_cast<int>(3 * sizeof(float)));
  m->shape = std::make_unique<btBvhTriangleMeshShape>(m->array.get(), true);
  sharedMeshes.push_back(m);
  return m;
}

bool PhysicsWorld::Impl::buildMesh(Body& b, const MeshCollider& mesh) {
  b.builtMeshVersion = mesh.meshVersion();
  if (b.inWorld) leave(b, false);
  b.object.setCollisionShape(&b.box);
  b.scaledMesh.reset();
  b.mesh.reset();
  if (!mesh.hasMesh()) return false;
  b.mesh = shareMesh(mesh);
  b.scaledMesh =
      std::make_unique<btScaledBvhTriangleMeshShape>(b.mesh->shape.get(), btVector3(1, 1, 1));
  b.object.setCollisionShape(b.scaledMesh.get());
  b.extents = Vec3{1, 1, 1};
  markMoved(b);
  return true;
}

void PhysicsWorld::Impl::syncBody(Body& b) {
  Collider& c = *b.collider;
  SceneNode& node = c.node();
  bool wanted = c.enabled() && node.activeInHierarchy();
  auto* mesh = c.shape() == Collider::Shape::Mesh ? static_cast<MeshCollider*>(&c) : nullptr;
  if (mesh && mesh->meshVersion() != b.builtMeshVersion) buildMesh(b, *mesh);
  if (mesh && !b.scaledMesh) wanted = false;
  if (!wanted) {
    if (b.inWorld) leave(b, true);
    return;
  }
  // Nothing on the node's chain moved and the box kept its shape: the object stands as placed.
  const uint64_t stamp = node.worldStamp();
  const auto* boxShape = mesh ? nullptr : static_cast<const BoxCollider*>(&c);
  const bool sameBox =
      !boxShape || (boxShape->center == b.placedCenter && boxShape->size == b.placedSize);
  if (b.inWorld && stamp == b.placedStamp && sameBox && node.layer() == b.layer) return;
  b.placedStamp = stamp;
  if (boxShape) {
    b.placedCenter = boxShape->center;
    b.placedSize = boxShape->size;
  }

  Mat4 m = node.localToWorld();
  Quat rotation = node.rotation();
  Vec3 scale = lossyScale(m, rotation);
  Vec3 origin;
  Vec3 extents;
  if (mesh) {
    origin = m.translation();
    extents = {keepAwayFromZero(scale.x), keepAwayFromZero(scale.y), keepAwayFromZero(scale.z)};
  } else {
    auto& box = static_cast<BoxCollider&>(c);
    origin = m.transformPoint(box.center);
    Vec3 half = Vec3::scale(box.size, scale) * 0.5f;
    extents = {std::max(std::fabs(half.x), kMinExtent), std::max(std::fabs(half.y), kMinExtent),
               std::max(std::fabs(half.z), kMinExtent)};
  }
  if (!finite(origin) || !finite(extents)) {
    // A node at NaN or infinity cannot be placed; keep it out rather than poison the tree.
    if (b.inWorld) leave(b, true);
    return;
  }

  bool placed = origin == b.origin && rotation == b.rotation;
  bool shaped = extents == b.extents;
  if (!placed || !shaped || !b.inWorld) {
    b.object.setWorldTransform(
        btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), toBt(origin)));
    if (mesh) {
      b.scaledMesh->setLocalScaling(toBt(extents));
    } else {
      float margin = std::min({kBoxMargin, extents.x, extents.y, extents.z});
      b.box.setMargin(margin);
      b.box.setImplicitShapeDimensions(toBt(extents) - btVector3(margin, margin, margin));
    }
    b.origin = origin;
    b.rotation = rotation;
    b.extents = extents;
    if (mesh) boundMesh(b);
    markMoved(b);
  }
  if (node.layer() != b.layer) {
    if (b.inWorld) tally(b, -1);
    b.layer = node.layer();
    markMoved(b);
    // The pair cache let this object's pairs in under its old layer.
    if (b.inWorld) {
      tally(b, 1);
      world.removeCollisionObject(&b.object);
      world.addCollisionObject(&b.object);
    }
  }
  if (!b.inWorld) {
    enter(b);
    return;
  }
  if (placed && shaped) return;
  // The broadphase only knows where objects were when their box was last given to it. The
  // collision world's own update, with the box worked out once for the broadphase and the
  // box index both. Collision objects without dynamics count as static, which the world
  // places at any size; the size test stays for any that do not.
  btVector3 lo, hi;
  b.object.getCollisionShape()->getAabb(b.object.getWorldTransform(), lo, hi);
  if (!mesh) placeInIndex(b, lo, hi);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                            gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
  if (b.object.isStaticObject() || (hi - lo).length2() < btScalar(1e12))
    broadphase.setAabb(b.object.getBroadphaseHandle(), lo, hi, &dispatcher);
  else
    world.updateSingleAabb(&b.object);
}

void PhysicsWorld::Impl::indexBox(Body& b) {
  std::vector<int>& slots = boxIndex[static_cast<size_t>(b.layer)].slots;
  b.indexPlace = static_cast<int>(slots.size());
  slots.push_back(b.slot);
  placeInIndex(b);
}

void PhysicsWorld::Impl::unindexBox(Body& b) {
  if (b.indexPlace < 0) return;
  BoxIndex& index = boxIndex[static_cast<size_t>(b.layer)];
  index.slots.erase(index.slots.begin() + b.indexPlace);
  for (size_t i = static_cast<size_t>(b.indexPlace); i < index.slots.size(); ++i)
    bodies[static_cast<size_t>(index.slots[i])]->indexPlace = static_cast<int>(i);
  b.indexPlace = -1;
  if (index.slots.empty()) index.widest = 0.0f;
}

void PhysicsWorld::Impl::placeInIndex(Body& b) {
  if (b.indexPlace < 0) return;
  btVector3 lo, hi;
  b.box.getAabb(b.object.getWorldTransform(), lo, hi);
  placeInIndex(b, lo, hi);
}

void PhysicsWorld::Impl::placeInIndex(Body& b, const btVector3& lo, const btVector3& hi) {
  if (b.indexPlace < 0) return;
  // A box is hit only on its surface, give or take rounding: a unit around it is room enough.
  b.indexMin = lo - btVector3(1, 1, 1);
  b.indexMax = hi + btVector3(1, 1, 1);
  BoxIndex& index = boxIndex[static_cast<size_t>(b.layer)];
  index.widest = std::max(index.widest, b.indexMax.x() - b.indexMin.x());
  // Back into order: boxes move little between steps, so a few swaps with neighbours do.
  std::vector<int>& slots = index.slots;
  size_t k = static_cast<size_t>(b.indexPlace);
  auto lowX = [&](size_t i) { return bodies[static_cast<size_t>(slots[i])]->indexMin.x(); };
  auto swapWith = [&](size_t other) {
    std::swap(slots[k], slots[other]);
    bodies[static_cast<size_t>(slots[k])]->indexPlace = static_cast<int>(k);
    k = other;
    b.indexPlace = static_cast<int>(k);
  };
  while (k > 0 && lowX(k - 1) > b.indexMin.x()) swapWith(k - 1);
  while (k + 1 < slots.size() && lowX(k + 1) < b.indexMin.x()) swapWith(k + 1);
}

void PhysicsWorld::Impl::boundMesh(Body& b) {
  btVector3 lo, hi;
  b.scaledMesh->getAabb(b.object.getWorldTransform(), lo, hi);
  // Bullet's triangle test lets hits through a ten-thousandth of a triangle's size beyond its
  // edges, and the cast and the bounds each round on the way into the world; a thousandth of
  // the mesh's size, plus room for rounding at its distance from the origin, covers all three.
  const btVector3 size = hi - lo;
  const float reach = std::max({std::fabs(lo.x()), std::fabs(lo.y()), std::fabs(lo.z()),
                                std::fabs(hi.x()), std::fabs(hi.y()), std::fabs(hi.z())});
  const float pad = 1e-3f * std::max({size.x(), size.y(), size.z()}) + 1e-4f * reach + 1e-3f;
  b.boundsMin = lo - btVector3(pad, pad, pad);
  b.boundsMax = hi + btVector3(pad, pad, pad);
}

void PhysicsWorld::Impl::enter(Body& b) {
  world.addCollisionObject(&b.object);
  ++entriesSinceRebuild;
  b.inWorld = true;
  markMoved(b);
  ++inWorldCount;
  tally(b, 1);
}

void PhysicsWorld::Impl::tally(Body& b, int delta) {
  if (b.scaledMesh) {
    if (delta > 0)
      meshesInWorld.push_back(b.slot);
    else
      std::erase(meshesInWorld, b.slot);
    return;
  }
  if (delta > 0)
    indexBox(b);
  else
    unindexBox(b);
  int& n = boxesOnLayer[static_cast<size_t>(b.layer)];
  n += delta;
  if (n > 0)
    boxLayers |= 1u << b.layer;
  else
    boxLayers &= ~(1u << b.layer);
}

void PhysicsWorld::Impl::leave(Body& b, bool forgetPairs) {
  world.removeCollisionObject(&b.object);
  tally(b, -1);
  b.inWorld = false;
  --inWorldCount;
  // Gone from the world is no longer touching: coming back is a new contact. A shape rebuilt
  // in place keeps its pairs, so a regenerated strip under a sensor begins nothing.
  if (forgetPairs) forgetPairsOf(b.slot);
}

void PhysicsWorld::Impl::forgetPairsOf(int slot) {
  if (std::erase_if(touching,
                    [slot](uint64_t k) { return pairFirst(k) == slot || pairSecond(k) == slot; }))
    touchingIsLastFound = false;
}

void PhysicsWorld::Impl::collectTouching() {
  // No manifold came, went or changed its touch since the last scan: it would find the same.
  if (!rescanManifolds && touchingIsLastFound) {
    unchanged = true;
    return;
  }
  rescanManifolds = false;
  current.clear();
  int count = dispatcher.getNumManifolds();
  manifoldTouched.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (!touches(*m)) continue;
    manifoldTouched[static_cast<size_t>(i)] = 1;
    const Body* a = bodyOf(m->getBody0());
    const Body* b = bodyOf(m->getBody1());
    if (!a || !b || !a->collider || !b->collider || !a->inWorld || !b->inWorld) continue;
    if (!collide(a->layer, b->layer)) continue;
    current.push_back(pairKey(a->slot, b->slot));
  }
  // Manifolds keep their order in the dispatcher from step to step, so the same pairs in the
  // same order as last time, with nothing forgotten since, are the pairs touching now.
  unchanged = touchingIsLastFound && current == lastFound;
  if (unchanged) return;
  lastFound = current;
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end()), current.end());
}

void PhysicsWorld::Impl::fireBegun() {
  if (unchanged) return;
  begun.clear();
  std::set_difference(current.begin(), current.end(), touching.begin(), touching.end(),
                      std::back_inserter(begun));
  touching.swap(current);
  // Set before the hooks run: one that takes a collider away forgets its pairs.
  touchingIsLastFound = true;
  auto tell = [](SceneNode& node, SceneNode& other) {
    // By index: a hook may add components to its node.
    for (size_t i = 0; i < node.components().size(); ++i) {
      Component* c = node.components()[i].get();
      guardHook(c, "contact", [c, &other] { c->onContactBegin(other); });
    }
  };
  for (uint64_t key : begun) {
    Body& a = *bodies[pairFirst(key)];
    Body& b = *bodies[pairSecond(key)];
    if (!a.collider || !b.collider) continue;
    tell(a.collider->node(), b.collider->node());
    // A hook that reloaded the scene has taken the colliders with it.
    if (a.collider && b.collider) tell(b.collider->node(), a.collider->node());
  }
}

void PhysicsWorld::Impl::castMeshes(const btVector3& from, const btVector3& to,
                                    LayerRayCallback& callback, uint32_t layerMask) {
  const btTransform fromT(btMatrix3x3::getIdentity(), from);
  const btTransform toT(btMatrix3x3::getIdentity(), to);
  for (int slot : meshesInWorld) {
    Body& b = *bodies[static_cast<size_t>(slot)];
    if (!((layerMask >> b.layer) & 1u)) continue;
    if (castRoute == CastRoute::Shortest && !segmentMeetsBox(from, to, b.boundsMin, b.boundsMax))
      continue;
    btCollisionWorld::rayTestSingle(fromT, toT, &b.object, b.object.getCollisionShape(),
                                    b.object.getWorldTransform(), callback);
  }
}

namespace {

// Bullet's own ray test of one triangle, asked only whether it hits.
class FirstTriangleHit : public btTriangleRaycastCallback {
 public:
  FirstTriangleHit(const btVector3& from, const btVector3& to)
      : btTriangleRaycastCallback(from, to, 0) {}
  btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
    hit = true;
    return fraction;
  }
  bool hit = false;
};

// Whether the segment hits a triangle of the mesh, as Bullet's ray test of the mesh would
// answer: the same ray in the mesh's unscaled frame, the same walk of its quantized tree with
// the same bounds tests, the same triangle test; only the walk leaves off at the first
// triangle hit instead of going on for a closer one. A leaf that passes the bounds tests is
// one the walk reaches (each node above it holds its bounds, and rounding keeps that order),
// so the leaves near `lastHit` are tried first, and the walk made only when none of them is
// hit. nullopt for a tree that is not quantized (the caller asks Bullet then).
std::optional<bool> meshHitBy(const btCollisionObject& object,
                              const btScaledBvhTriangleMeshShape& scaled, const btVector3& from,
                              const btVector3& to, int& lastHit) {
  auto* shape = static_cast<btBvhTriangleMeshShape*>(
      const_cast<btScaledBvhTriangleMeshShape&>(scaled).getChildShape());
  btOptimizedBvh* bvh = shape->getOptimizedBvh();
  if (!bvh || !bvh->isQuantized()) return std::nullopt;
  const btTransform toLocal = object.getWorldTransform().inverse();
  const btVector3 scale = scaled.getLocalScaling();
  const btVector3 a = (toLocal * from) / scale;
  const btVector3 b = (toLocal * to) / scale;

  btVector3 dir = b - a;
  dir.normalize();
  const btScalar lambdaMax = dir.dot(b - a);
  for (int i = 0; i < 3; ++i)
    dir[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
  const unsigned int signs[3] = {dir[0] < 0.0, dir[1] < 0.0, dir[2] < 0.0};
  btVector3 lo = a;
  btVector3 hi = a;
  lo.setMin(b);
  hi.setMax(b);
  unsigned short qlo[3], qhi[3];
  bvh->quantizeWithClamp(qlo, lo, 0);
  bvh->quantizeWithClamp(qhi, hi, 1);

  const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
  if (nodes.size() == 0) return false;
  // The root's escape index is the number of nodes in use (the array holds a spare one).
  const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  auto onRay = [&](const btQuantizedBvhNode& node) {
    if (!testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node.m_quantizedAabbMin,
                                               node.m_quantizedAabbMax))
      return false;
    const btVector3 bounds[2] = {bvh->unQuantize(node.m_quantizedAabbMin),
                                 bvh->unQuantize(node.m_quantizedAabbMax)};
    btScalar param = 1.0;
    return btRayAabb2(a, dir, signs, bounds, param, 0.0f, lambdaMax);
  };
  btStridingMeshInterface& mesh = *shape->getMeshInterface();
  FirstTriangleHit triangleTest(a, b);
  auto triangleHit = [&](const btQuantizedBvhNode& node) {
    const unsigned char* vertexBase;
    int vertexCount, stride, indexStride, faceCount;
    PHY_ScalarType vertexType, indexType;
    const unsigned char* indexBase;
    const int part = node.getPartId();
    mesh.getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, stride, &indexBase,
                                          indexStride, faceCount, indexType, part);
    const unsigned char* face = indexBase + node.getTriangleIndex() * indexStride;
    const btVector3& meshScale = mesh.getScaling();
    btVector3 triangle[3];
    for (int j = 2; j >= 0; --j) {
      const int v = indexType == PHY_SHORT ? reinterpret_cast<const unsigned short*>(face)[j]
                                           : reinterpret_cast<const int*>(face)[j];
      if (vertexType == PHY_FLOAT) {
        const auto* p = reinterpret_cast<const float*>(vertexBase + v * stride);
        triangle[j] =
            btVector3(p[0] * meshScale.getX(), p[1] * meshScale.getY(), p[2] * meshScale.getZ());
      } else {
        const auto* p = reinterpret_cast<const double*>(vertexBase + v * stride);
        triangle[j] =
            btVector3(btScalar(p[0]) * meshScale.getX(), btScalar(p[1]) * meshScale.getY(),
                      btScalar(p[2]) * meshScale.getZ());
      }
    }
    triangleTest.processTriangle(triangle, part, node.getTriangleIndex());
    mesh.unLockReadOnlyVertexBase(part);
    return triangleTest.hit;
  };

  constexpr int kNearNodes = 12;
  if (lastHit >= 0 && lastHit < end) {
    const int last = std::min(end, lastHit + kNearNodes + 1);
    for (int i = std::max(0, lastHit - kNearNodes); i < last; ++i) {
      const btQuantizedBvhNode& node = nodes[i];
      if (node.isLeafNode() && onRay(node) && triangleHit(node)) {
        lastHit = i;
        return true;
      }
    }
  }
  for (int i = 0; i < end;) {
    const btQuantizedBvhNode& node = nodes[i];
    const bool reached = onRay(node);
    if (!node.isLeafNode()) {
      i += reached ? 1 : node.getEscapeIndex();
      continue;
    }
    if (reached && triangleHit(node)) {
      lastHit = i;
      return true;
    }
    ++i;
  }
  return false;
}

}  // namespace

bool PhysicsWorld::Impl::hits(Vec3 from, Vec3 to, uint32_t layerMask) {
  // Boxes, and the other routes, take the full cast: only strips have a walk worth cutting.
  if (castRoute != CastRoute::Shortest || !finite(from) || !finite(to) || from == to ||
      layerMask == 0) {
    RayHit hit;
    return cast(from, to, hit, layerMask);
  }
  syncChanged();
  if ((layerMask & boxLayers) != 0) {
    RayHit hit;
    return cast(from, to, hit, layerMask);
  }
  const btVector3 btFrom = toBt(from);
  const btVector3 btTo = toBt(to);
  for (int slot : meshesInWorld) {
    Body& b = *bodies[static_cast<size_t>(slot)];
    if (!((layerMask >> b.layer) & 1u) || !b.collider ||
        !segmentMeetsBox(btFrom, btTo, b.boundsMin, b.boundsMax))
      continue;
    const std::optional<bool> hit = meshHitBy(b.object, *b.scaledMesh, btFrom, btTo, b.lastHitNode);
    if (!hit) {
      RayHit full;
      return cast(from, to, full, layerMask);
    }
    if (*hit) return true;
  }
  return false;
}

bool PhysicsWorld::Impl::castBoxes(const btVector3& from, const btVector3& to,
                                   LayerRayCallback& callback, uint32_t layerMask) {
  // The walk's own ray set-up, so that the same boxes pass its bounds test: a box's leaf
  // passes only if every node above it does (each holds its children's bounds, and rounding
  // keeps that order), so testing the leaf alone reaches what the walk reaches.
  btVector3 dir = to - from;
  dir.normalize();
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
    signs[i] = inverse[i] < 0.0;
  }
  const btScalar lambdaMax = dir.dot(to - from);
  btVector3 lo = from;
  btVector3 hi = from;
  lo.setMin(to);
  hi.setMax(to);
  for (uint32_t layers = layerMask & boxLayers; layers != 0; layers &= layers - 1) {
    const BoxIndex& index = boxIndex[static_cast<size_t>(std::countr_zero(layers))];
    const std::vector<int>& slots = index.slots;
    const float firstX = lo.x() - index.widest;
    auto it = std::partition_point(slots.begin(), slots.end(), [&](int slot) {
      return bodies[static_cast<size_t>(slot)]->indexMin.x() < firstX;
    });
    for (; it != slots.end(); ++it) {
      Body& b = *bodies[static_cast<size_t>(*it)];
      if (b.indexMin.x() > hi.x()) break;
      if (b.indexMax.x() < lo.x() || b.indexMin.y() > hi.y() || b.indexMax.y() < lo.y() ||
          b.indexMin.z() > hi.z() || b.indexMax.z() < lo.z())
        continue;
      const btDbvtNode* leaf =
          static_cast<const btDbvtProxy*>(b.object.getBroadphaseHandle())->leaf;
      const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
      btScalar tmin = 1.0f;
      if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0.0f, lambdaMax)) continue;
      callback.needsCollision(b.object.getBroadphaseHandle());
    }
  }
  return !callback.tied();
}

bool PhysicsWorld::Impl::cast(Vec3 from, Vec3 to, RayHit& hit, uint32_t layerMask) {
  hit.clear();
  if (!finite(from) || !finite(to) || from == to || layerMask == 0) return false;
  syncChanged();
  btVector3 btFrom = toBt(from);
  btVector3 btTo = toBt(to);
  LayerRayCallback callback(btFrom, btTo, layerMask);
  uint32_t meshLayers = 0;
  for (int slot : meshesInWorld) meshLayers |= 1u << bodies[static_cast<size_t>(slot)]->layer;
  // The broadphase walk, with a callback of its own when the direct try was undecided.
  std::optional<LayerRayCallback> walked;
  const LayerRayCallback* answer = &callback;
  if (castRoute != CastRoute::Broadphase && (layerMask & boxLayers) == 0) {
    castMeshes(btFrom, btTo, callback, layerMask);
  } else if (castRoute != CastRoute::Shortest || (layerMask & meshLayers) != 0 ||
             !castBoxes(btFrom, btTo, callback, layerMask)) {
    walked.emplace(btFrom, btTo, layerMask);
    world.rayTest(btFrom, btTo, *walked);
    answer = &*walked;
  }
  if (!answer->hasHit()) return false;
  const Body* b = bodyOf(answer->m_collisionObject);
  if (!b || !b->collider) return false;
  hit.point = fromBt(answer->m_hitPointWorld);
  hit.normal = fromBt(answer->m_hitNormalWorld).normalized();
  hit.distance = static_cast<float>(answer->m_closestHitFraction) * Vec3::distance(from, to);
  hit.node = &b->collider->node();
  return true;
}

// ---------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  for (auto& b : impl_->bodies) {
    if (!b->collider) continue;
    b->collider->node().addMark(SceneNode::Mark::Collider, -1);
    b->collider->world_ = nullptr;
    b->collider->slot_ = -1;
    b->collider = nullptr;
  }
}

void PhysicsWorld::addCollider(Collider& collider) {
  if (collider.world_) return;
  Impl& w = *impl_;
  if (!w.engine) w.engine = &collider.engine();
  int slot;
  if (!w.freeSlots.empty()) {
    slot = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    slot = static_cast<int>(w.bodies.size());
    w.bodies.push_back(std::make_unique<Body>());
  }
  Body& b = *w.bodies[slot];
  b.collider = &collider;
  b.slot = slot;
  b.builtMeshVersion = 0;
  b.inWorld = false;
  b.extents = Vec3{};
  b.object.setUserPointer(&b);
  b.object.setCollisionShape(&b.box);
  // Without dynamics nothing would wake an object that Bullet put to sleep.
  b.object.forceActivationState(DISABLE_DEACTIVATION);
  collider.world_ = this;
  collider.slot_ = slot;
  collider.node().addMark(SceneNode::Mark::Collider, 1);
  w.pending.push_back(slot);
  w.reserveBroadphase(w.bodies.size() - w.freeSlots.size());
}

void PhysicsWorld::removeCollider(Collider& collider) {
  if (collider.world_ != this) return;
  Impl& w = *impl_;
  int slot = collider.slot_;
  Body& b = *w.bodies[slot];
  if (b.inWorld) w.leave(b, true);
  w.forgetPairsOf(slot);
  b.collider = nullptr;
  b.object.setCollisionShape(&b.box);
  b.scaledMesh.reset();
  b.mesh.reset();
  std::erase(w.pending, slot);
  collider.node().addMark(SceneNode::Mark::Collider, -1);
  w.freeSlots.push_back(slot);
  collider.world_ = nullptr;
  collider.slot_ = -1;
}

void PhysicsWorld::colliderChanged(Collider& collider) {
  if (collider.world_ != this) return;
  impl_->pending.push_back(collider.slot_);
}

void PhysicsWorld::setCastRoute(CastRoute route) {
  impl_->castRoute = route;
}

void PhysicsWorld::syncTransforms() {
  impl_->syncChanged();
}

void PhysicsWorld::afterPhysicsStep(Engine& engine) {
  Impl& w = *impl_;
  w.engine = &engine;
  w.syncChanged();
  // performDiscreteCollisionDetection would recompute every bounding box; the sync has already
  // given the broadphase each one that changed, so only the pair search and narrowphase run.
  w.world.computeOverlappingPairs();
  w.dispatchPairs();
  if (w.entriesSinceRebuild >= kEntriesBeforeRebuild) {
    w.entriesSinceRebuild = 0;
    w.stepsUntilRebuild = kStepsBeforeRebuild;
  }
  if (w.stepsUntilRebuild >= 0 && w.stepsUntilRebuild-- == 0) w.broadphase.optimize();
  for (int slot : w.movedSlots) w.bodies[slot]->moved = false;
  w.movedSlots.clear();
  if (w.forceNarrowphase) w.rescanManifolds = true;
  w.forceNarrowphase = false;
  w.collectTouching();
  w.fireBegun();
}

void PhysicsWorld::onSceneLoaded(Engine& engine, const nlohmann::json& settings) {
  impl_->engine = &engine;
  if (!settings.is_object()) return;
  auto it = settings.find("layerCollisionMatrix");
  if (it == settings.end()) return;
  std::string where = engine.sceneFile().string() + ": settings.layerCollisionMatrix";
  applyLayerCollisionMatrix(*it, where);
}

bool PhysicsWorld::lineCast(Vec3 from, Vec3 to, RayHit& hit, uint32_t layerMask) {
  return impl_->cast(from, to, hit, layerMask);
}

bool PhysicsWorld::lineHits(Vec3 from, Vec3 to, uint32_t layerMask) {
  return impl_->hits(from, to, layerMask);
}

bool PhysicsWorld::rayCast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                           uint32_t layerMask) {
  Vec3 dir = direction.normalized();
  if (!(maxDistance > 0) || dir == Vec3{}) {
    hit.clear();
    return false;
  }
  float length = std::min(maxDistance, kMaxRayDistance);
  return impl_->cast(origin, origin + dir * length, hit, layerMask);
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::print("PhysicsWorld::setLayersCollide: layers ", a, " and ", b,
               " must both be 0 to 31; nothing changed");
    return;
  }
  Impl& w = *impl_;
  if (collide) {
    w.layerRows[a] |= 1u << b;
    w.layerRows[b] |= 1u << a;
  } else {
    w.layerRows[a] &= ~(1u << b);
    w.layerRows[b] &= ~(1u << a);
  }
  w.forceNarrowphase = true;
  w.pairsStale = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return impl_->collide(a, b);
}

void PhysicsWorld::resetLayerCollisions() {
  std::fill(std::begin(impl_->layerRows), std::end(impl_->layerRows), 0xFFFFFFFFu);
  impl_->forceNarrowphase = true;
  impl_->pairsStale = true;
}

void PhysicsWorld::applyLayerCollisionMatrix(const nlohmann::json& matrix, std::string_view where) {
  resetLayerCollisions();
  if (!matrix.is_object()) {
    Log::print(where,
               ": expected an object from layer number to a list of layer numbers, like "
               "{\"2\": [10]}; every layer touches every layer");
    return;
  }
  uint32_t listed[32];
  std::fill(std::begin(listed), std::end(listed), 0xFFFFFFFFu);
  uint32_t listedLayers = 0;
  for (auto it = matrix.begin(); it != matrix.end(); ++it) {
    const std::string& key = it.key();
    int layer = -1;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), layer);
    if (ec != std::errc{} || end != key.data() + key.size() || layer < 0 || layer > 31) {
      Log::print(where, ": key \"", key, "\" is not a layer number 0 to 31; entry ignored");
      continue;
    }
    if (!it.value().is_array()) {
      Log::print(where, ".\"", key, "\": expected a list of layer numbers 0 to 31, got ",
                 it.value().dump(), "; entry ignored");
      continue;
    }
    uint32_t row = 0;
    const nlohmann::json& list = it.value();
    for (size_t i = 0; i < list.size(); ++i) {
      const nlohmann::json& v = list[i];
      if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31) {
        Log::print(where, ".\"", key, "\"[", i, "]: expected a layer number 0 to 31, got ",
                   v.dump(), "; value ignored");
        continue;
      }
      row |= 1u << v.get<int>();
    }
    listed[layer] = row;
    listedLayers |= 1u << layer;
  }
  for (int a = 0; a < 32; ++a)
    for (int b = a + 1; b < 32; ++b) {
      bool ab = (listed[a] >> b) & 1u;
      bool ba = (listed[b] >> a) & 1u;
      bool bothListed = ((listedLayers >> a) & 1u) && ((listedLayers >> b) & 1u);
      if (bothListed && ab != ba)
        Log::print(where, ": layer ", ab ? a : b, " lists layer ", ab ? b : a, " but layer ",
                   ab ? b : a, " does not list layer ", ab ? a : b, "; the two do not touch");
      setLayersCollide(a, b, ab && ba);
    }
  for (int a = 0; a < 32; ++a) setLayersCollide(a, a, (listed[a] >> a) & 1u);
}

void PhysicsWorld::reserve(size_t colliders, size_t pairs) {
  Impl& w = *impl_;
  w.bodies.reserve(colliders);
  w.freeSlots.reserve(colliders);
  w.pending.reserve(colliders);
  w.movedSlots.reserve(colliders);
  w.touching.reserve(pairs);
  w.current.reserve(pairs);
  w.lastFound.reserve(pairs);
  w.manifoldTouched.reserve(pairs);
  w.begun.reserve(pairs);
  w.reserveBroadphase(colliders);
}

void PhysicsWorld::Impl::reserveBroadphase(size_t colliders) {
  // Tree nodes (an object's leaf and an inner node, in either of the broadphase's two trees)
  // and proxies: the blocks that objects entering, leaving and moving between trees take.
  // In steps of 64 colliders, so that loading many does not top up at every one.
  const size_t room = (colliders + 63) / 64 * 64;
  if (room <= broadphaseRoom) return;
  broadphaseRoom = room;
  meshesInWorld.reserve(room);
  movedSlots.reserve(room);
  for (BoxIndex& index : boxIndex) index.slots.reserve(room);
  CollisionHeap::reserve(sizeof(btDbvtNode), 4 * room);
  CollisionHeap::reserve(sizeof(btDbvtProxy), 2 * room);
  // A rebalancing of the resting tree sorts its leaves into lists halved at every level; a
  // few lists of each size up to all the leaves are alive at once.
  for (size_t bytes = 32; bytes < 2 * room * sizeof(btDbvtNode*); bytes *= 2)
    CollisionHeap::reserve(bytes, 8);
}

size_t PhysicsWorld::colliderCount() const {
  return impl_->bodies.size() - impl_->freeSlots.size();
}

size_t PhysicsWorld::collidersInWorld() const {
  return impl_->inWorldCount;
}

size_t PhysicsWorld::touchingPairCount() const {
  return impl_->touching.size();
}

}  // namespace engine
