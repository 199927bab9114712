// Marks a branch whose meshes cast shadows on the road: the renderer, when the scene turns
// shadows on, draws every opaque mesh on and below the node a second time flattened along the
// sun's light onto the ground plane, dark and blended. Where the ground is raised (pavements)
// the flat shadow stays hidden under it.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class ShadowCaster : public Component {
  ENGINE_COMPONENT(ShadowCaster)

 public:
  static void describe(TypeBuilder<ShadowCaster>& t);
};

}  // namespace engine
