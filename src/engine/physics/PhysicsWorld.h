// The collision world of the scene: colliders, line and ray casts, contact-begin events and
// the layer collision matrix. Colliders register themselves; the engine calls it after every
// physics step; game code casts through `engine().physics()`. Bullet stays in the .cpp file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "engine/loop/EngineSystem.h"
#include "engine/math/Vec3.h"
#include "engine/physics/RayHit.h"

namespace engine {

class Collider;

class PhysicsWorld : public EngineSystem {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
  // Longest ray a rayCast follows, in world units; longer requests (infinity too) are cut.
  static constexpr float kMaxRayDistance = 100000.0f;

  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  // Colliders still registered are let go of; they do nothing from then on.
  ~PhysicsWorld() override;

  // Brings every collider to its node, finds the pairs that touch now and calls
  // onContactBegin on every component of both nodes of each pair that did not touch before.
  void afterPhysicsStep(Engine& engine) override;
  // Applies settings["layerCollisionMatrix"] when present (see applyLayerCollisionMatrix).
  void onSceneLoaded(Engine& engine, const nlohmann::json& settings) override;

  // Closest collider hit on the segment from `from` to `to` among nodes whose layer bit is in
  // `layerMask`. On a miss `hit` is cleared and the result is false.
  bool lineCast(Vec3 from, Vec3 to, RayHit& hit, uint32_t layerMask = kAllLayers);
  // The same along `direction` (any length above zero) up to `maxDistance` world units.
  bool rayCast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
               uint32_t layerMask = kAllLayers);
  // Whether lineCast(from, to, ..., layerMask) would hit, found sooner: a strip's triangles
  // are tried only until one is hit, not on for the closest (casts whose layers hold boxes,
  // or on another route, take lineCast itself).
  bool lineHits(Vec3 from, Vec3 to, uint32_t layerMask = kAllLayers);

  // How casts find what they hit; tests compare the routes. Shortest (the default): a cast
  // whose layers hold no box goes straight to the strips on its layers, skipping those whose
  // bounds it misses; one whose layers hold boxes but no strip tries the boxes near it, as
  // Bullet's broadphase walk would, and takes the walk itself only when two boxes tie.
  // EveryStrip: strips as above but every one tried; boxes by the walk. Broadphase: Bullet's
  // walk for every cast, which misses a segment lying exactly on a strip's bounding face (a
  // probe along a strip's edge) that the other two hit; elsewhere all three agree.
  enum class CastRoute { Shortest, EveryStrip, Broadphase };
  void setCastRoute(CastRoute route);

  // Brings every collider to its node's current transform, activity and layer now. Casts and
  // steps do this themselves, touching only colliders whose nodes (or a node above them)
  // changed; a box's `center` or `size` changed after it entered the world is seen once its
  // node next changes or it calls BoxCollider::reshape().
  void syncTransforms();

  // Layers 0 to 31. Symmetric; every layer touches every layer until told otherwise.
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;
  void resetLayerCollisions();
  // `matrix`: {"2": [10], "10": [2, 0], ...}: layer number (as text) to the layers it touches.
  // Listed layers touch only what they list (both sides must list each other); unlisted
  // layers touch every layer that does not exclude them. Bad entries are logged with
  // `where` and ignored.
  void applyLayerCollisionMatrix(const nlohmann::json& matrix, std::string_view where);

  // Room for this many colliders and touching pairs before any allocation (load time).
  void reserve(size_t colliders, size_t pairs);
  // Registered colliders, and those of them that currently take part in the world.
  size_t colliderCount() const;
  size_t collidersInWorld() const;
  // Pairs found touching by the last step.
  size_t touchingPairCount() const;

 private:
  friend class Collider;
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  // The collider's shape data changed; it is rebuilt before the next cast or step.
  void colliderChanged(Collider& collider);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
