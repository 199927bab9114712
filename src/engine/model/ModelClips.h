// A model's clips as the animator plays them: each glTF channel becomes a track on the node
// path the model's nodes take below the node that shows it ("Hips/Spine"), with linear or
// step keys. Lets an animator controller take its clips from a model file.
#pragma once

#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/model/ModelData.h"

namespace engine {

std::vector<AnimationClip> clipsFromModel(const ModelData& model);

}  // namespace engine
