// A branch the renderer may pass over whole: a sphere (in the node's space) holding everything
// drawn on and below the node. When no camera's view of the last frame reaches the sphere, or
// it lies wholly past the fog's end, the drawing walk skips the branch without visiting its
// nodes. Street scenery groups its blocks so; a branch that moves out of its sphere is the
// content's fault (it is then culled too early).
#pragma once

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

namespace engine {

class CullGroup : public Component {
  ENGINE_COMPONENT(CullGroup)

 public:
  Vec3 center{0, 0, 0};  // node space
  float radius = 0.0f;   // node-space units (the node's largest scale applies); 0: never culled

  static void describe(TypeBuilder<CullGroup>& t);
};

}  // namespace engine
