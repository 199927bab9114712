// Ready-made copies of templates, made when the pool is filled (at load) and handed out again
// and again, so that a running game needs no heap for them. Used by the patch sequencer; the
// copies are top nodes of the scene and go with it.
#pragma once

#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {

class Scene;
class SceneNode;
class Template;

class TemplatePool {
 public:
  // Makes `copies` copies of each template (null entries skipped) as top nodes of the scene,
  // all switched off.
  void fill(Scene& scene, const std::vector<const Template*>& templates, int copies);
  // A waiting copy of `source`, placed (as a top node: world = local) and switched on as the
  // template's top node is. When every copy of it is out, one
  // more is made (the pool grows, which costs the heap once); null if `source` is null.
  // A copy comes back as the template made it only as far as its top node goes: the game
  // must not change anything below it.
  SceneNode* take(const Template* source, Vec3 position, const Quat& rotation);
  // Switches a copy from this pool off until it is taken again; false (and nothing done)
  // for any other node.
  bool giveBack(SceneNode& copy);
  // Copies made, and those of them out now.
  size_t size() const { return entries_.size(); }
  // Copy `index` of size(), out or waiting, in the order they were made.
  SceneNode* copyAt(size_t index) const { return entries_[index].node; }
  size_t outCount() const;

 private:
  struct Entry {
    const Template* source = nullptr;
    SceneNode* node = nullptr;
    bool out = false;
  };
  SceneNode* add(const Template& source);

  Scene* scene_ = nullptr;
  std::vector<Entry> entries_;
};

}  // namespace engine
