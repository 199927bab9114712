// Particles move and fade in the frame hook; making, reusing and hiding them is all here.
#include "engine/effects/ParticlePool.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(ParticlePool)

void ParticlePool::describe(TypeBuilder<ParticlePool>& t) {
  t.field<&ParticlePool::capacity>("capacity")
      .field<&ParticlePool::shape>("shape")
      .field<&ParticlePool::layer>("layer");
}

void ParticlePool::start() {
  const int n = std::clamp(capacity, 1, 4096);
  particles_.resize(static_cast<size_t>(n));
  const MeshShape s = shape == MeshShape::Triangles ? MeshShape::Box : shape;
  for (Particle& p : particles_) {
    p.node = &scene().createNode("Particle", &node());
    p.node->setLayer(std::clamp(layer, 0, 31));
    p.mesh = &p.node->addComponent<MeshRenderer>();
    p.mesh->shape = s;
    p.mesh->visible = false;
  }
}

float ParticlePool::unit() {
  random_ = random_ * 1664525u + 1013904223u;
  return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

void ParticlePool::emit(const Burst& b) {
  // Nothing is drawn (a headless run): no one would see the burst, and nothing else reads it.
  if (particles_.empty() || !engine().renderSettings().posesShown) return;
  for (int i = 0; i < b.count; ++i) {
    // A free particle from where the last burst stopped, else the oldest one.
    Particle* chosen = nullptr;
    for (size_t k = 0; k < particles_.size() && !chosen; ++k) {
      Particle& p = particles_[(next_ + k) % particles_.size()];
      if (!p.alive) chosen = &p;
    }
    if (!chosen) {
      chosen = &particles_[0];
      for (Particle& p : particles_)
        if (p.age / p.life > chosen->age / chosen->life) chosen = &p;
    }
    next_ = (static_cast<size_t>(chosen - particles_.data()) + 1) % particles_.size();
    // A direction on the sphere, bent towards up by `upward`.
    const float z = unit() * 2.0f - 1.0f, a = unit() * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    Vec3 dir{r * std::cos(a), z, r * std::sin(a)};
    dir = Vec3::lerp(dir, Vec3::up(), std::clamp(b.upward, 0.0f, 1.0f)).normalized();
    Particle& p = *chosen;
    p.position = b.at;
    p.velocity = dir * (b.speed * (0.5f + 0.5f * unit()));
    p.color = b.color;
    p.alpha = std::clamp(b.alpha, 0.0f, 1.0f);
    p.age = 0;
    p.life = std::max(b.life, 0.01f);
    p.size = std::max(b.size, 0.0f);
    p.grow = b.grow;
    p.gravity = b.gravity;
    if (!p.alive) ++live_;
    p.alive = true;
    p.mesh->visible = true;
    place(p);
  }
}

void ParticlePool::place(Particle& p) {
  const float t = p.age / p.life;
  const float size = std::max(p.size + p.grow * p.age, 0.0f);
  p.node->setPosition(p.position);
  p.node->setRotation(facing_);
  p.node->setLocalScale({size, size, size});
  p.mesh->color = p.color;
  // Fully faded is drawn as nothing; just below 1 keeps even a fresh one blended.
  p.mesh->alpha = std::min(p.alpha * (1.0f - t), 0.99f);
}

void ParticlePool::advance(float seconds) {
  // Most frames have no burst in the air.
  if (live_ == 0) return;
  for (Particle& p : particles_) {
    if (!p.alive) continue;
    p.age += seconds;
    if (p.age >= p.life) {
      p.alive = false;
      --live_;
      p.mesh->visible = false;
      continue;
    }
    p.velocity.y -= p.gravity * seconds;
    p.position += p.velocity * seconds;
    place(p);
  }
}

void ParticlePool::setFacing(const Quat& rotation) {
  if (rotation == facing_) return;
  facing_ = rotation;
  for (Particle& p : particles_)
    if (p.alive) p.node->setRotation(facing_);
}

void ParticlePool::update() {
  advance(engine().clock().frameDuration());
}

int ParticlePool::live() const {
  return live_;
}

}  // namespace engine
