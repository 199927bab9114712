// Copies are switched off while they wait, so nothing of theirs runs, collides or is drawn;
// a take only moves the top node and switches it on.
#include "engine/scene/TemplatePool.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/Template.h"

namespace engine {

void TemplatePool::fill(Scene& scene, const std::vector<const Template*>& templates, int copies) {
  scene_ = &scene;
  entries_.reserve(entries_.size() +
                   templates.size() * static_cast<size_t>(copies > 0 ? copies : 0));
  // A template listed twice (to be drawn more often) still gets `copies` copies.
  for (const Template* t : templates) {
    if (!t) continue;
    int have = 0;
    for (const Entry& e : entries_) have += e.source == t ? 1 : 0;
    for (; have < copies; ++have) add(*t);
  }
}

SceneNode* TemplatePool::add(const Template& source) {
  SceneNode& copy = scene_->instantiate(source);
  copy.setActive(false);
  entries_.push_back({&source, &copy, false});
  return &copy;
}

SceneNode* TemplatePool::take(const Template* source, Vec3 position, const Quat& rotation) {
  if (!source || !scene_) return nullptr;
  Entry* found = nullptr;
  for (Entry& e : entries_)
    if (e.source == source && !e.out) {
      found = &e;
      break;
    }
  if (!found) {
    add(*source);
    found = &entries_.back();
  }
  found->out = true;
  SceneNode& n = *found->node;
  n.setLocalPosition(position);
  n.setLocalRotation(rotation);
  n.setLocalScale(source->root().localScale());
  n.setActive(source->root().activeSelf());
  return &n;
}

bool TemplatePool::giveBack(SceneNode& copy) {
  for (Entry& e : entries_)
    if (e.node == &copy) {
      e.out = false;
      copy.setActive(false);
      return true;
    }
  return false;
}

size_t TemplatePool::outCount() const {
  size_t n = 0;
  for (const Entry& e : entries_) n += e.out ? 1 : 0;
  return n;
}

}  // namespace engine
