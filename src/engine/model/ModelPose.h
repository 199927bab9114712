// Posing and skinning maths on ModelData without a GPU: sampling a clip's channels onto the
// nodes, node transforms to model space, a skin's joint matrices, and one vertex skinned the
// way the skinned shader does it. The renderer feeds the same joint matrices to the GPU;
// tests and the model tool use these to check poses.
#pragma once

#include <vector>

#include "engine/model/ModelData.h"

namespace engine {

// A channel's value at `time` (seconds; held before the first and after the last key):
// three floats for translation and scale, four (x y z w) for rotation. Linear keys blend,
// rotations along the shorter arc; step keys hold until the next key.
void sampleChannel(const ModelChannel& channel, float time, float out[4]);

// The model's rest pose with `animation` (may be null) applied at `time`: each node's local
// transform as ModelNode fields.
std::vector<ModelNode> poseNodes(const ModelData& model, const ModelAnimation* animation,
                                 float time);
// Model-space transforms of posed nodes (poseNodes' result), parents before children.
std::vector<Mat4> modelMatrices(const ModelData& model, const std::vector<ModelNode>& posed);

// Joint matrices of `skin`: each joint's transform times its inverse bind matrix, from the
// joints' transforms in `nodeMatrices` (indexed by node). At rest these are identity.
void skinMatrices(const ModelSkin& skin, const std::vector<Mat4>& nodeMatrices, Mat4* out);
// A skinned vertex's position: the weighted sum of its joints' matrices applied to it.
Vec3 skinPosition(const ModelVertex& vertex, const Mat4* jointMatrices);

}  // namespace engine
