// A pool of particles on its node: `capacity` child nodes with a mesh each, made at start and
// reused, so that bursts during a run allocate nothing. A burst sends particles out from a
// point with a speed, an upward bias, gravity, growth and a fade; each lives a set time and is
// hidden (not deactivated, so no activity caches are touched) when it ends. When every particle
// is alive, a new burst takes over the oldest. The pool draws its own random numbers, so the
// game's shared generator (and with it every seeded run) is not touched by effects. Particles
// all share one turn, so that flat shapes (a Spot faces +y) can be kept facing the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace engine {

class ParticlePool : public Component {
  ENGINE_COMPONENT(ParticlePool)

 public:
  int32_t capacity = 48;             // particles made at start, 1 to 4096
  MeshShape shape = MeshShape::Box;  // every particle's mesh (Triangles is taken as a box)
  int32_t layer = 0;                 // drawing layer of the particles

  struct Burst {
    Vec3 at{};  // world position
    int count = 8;
    Vec3 color{1, 1, 1};   // RGB 0..1
    float alpha = 1.0f;    // at birth; fades to 0 over the life
    float speed = 10.0f;   // world units a second, each particle 50..100 % of it
    float upward = 0.5f;   // 0: any direction, 1: straight up
    float gravity = 0.0f;  // world units a second², pulling down
    float size = 1.0f;     // edge at birth, world units
    float grow = 0.0f;     // size added a second
    float life = 0.5f;     // seconds
  };

  static void describe(TypeBuilder<ParticlePool>& t);
  void start() override;
  void update() override;

  // Sends out a burst; particles beyond the capacity take over the oldest ones. While poses
  // are not shown (headless) bursts send out nothing.
  void emit(const Burst& burst);
  // Particles alive now.
  int live() const;
  // Advances every live particle by `seconds` (the frame hook does it with the frame's time).
  void advance(float seconds);
  // The world turn of every particle, live ones at once; identity until set.
  void setFacing(const Quat& rotation);

 private:
  struct Particle {
    SceneNode* node = nullptr;
    MeshRenderer* mesh = nullptr;
    Vec3 position, velocity, color;
    float age = 0, life = 0, size = 0, grow = 0, gravity = 0, alpha = 1;
    bool alive = false;
  };
  float unit();  // [0, 1)
  void place(Particle& p);

  std::vector<Particle> particles_;
  Quat facing_{};
  size_t next_ = 0;  // where the next burst starts looking
  int live_ = 0;     // particles alive, 0 to the capacity
  uint32_t random_ = 0x9E3779B9u;
};

}  // namespace engine
