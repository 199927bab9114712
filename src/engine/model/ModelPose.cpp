// Key search and blending for model channels, and the joint-matrix product of skinning.
#include "engine/model/ModelPose.h"

#include <algorithm>

#include "engine/animation/AnimationClip.h"

namespace engine {

// Poses a model at a given time and prepares it for skinning. sampleChannel reads one channel,
// poseNodes applies an animation's channels to a copy of the nodes, modelMatrices turns that copy
// into model-space matrices, and skinMatrices combines those with the inverse binds for
// skinPosition to blend. sampleChannel itself needs at least one key, which poseNodes checks
// first.
void sampleChannel(const ModelChannel& c, float time, float out[4]) {
  const int width = c.path == ModelChannelPath::Rotation ? 4 : 3;
  const size_t keys = c.times.size();
  size_t i = 0;
  float w = 0.0f;
  // Times up to the first key hold key 0, and times from the last key on hold the last, so clips
  // do not extrapolate.
  if (keys > 1 && time > c.times.front()) {
    if (time >= c.times.back()) {
      i = keys - 1;
    } else {
      // The last key at or before `time`: with keys at 0, 1 and 2, time 1.5 gives i = 1 and w =
      // 0.5. Step keys leave w at 0 and take the plain copy below.
      i = static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), time) -
                              c.times.begin()) -
          1;
      if (c.interpolation == ModelInterpolation::Linear)
        w = (time - c.times[i]) / (c.times[i + 1] - c.times[i]);
    }
  }
  const float* a = &c.values[i * width];
  if (w <= 0.0f) {
    std::copy(a, a + width, out);
    return;
  }
  const float* b = a + width;
  if (width == 4) {
    const Quat q = slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, w);
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    return;
  }
  for (int k = 0; k < 3; ++k) out[k] = a[k] + (b[k] - a[k]) * w;
}

// Nodes and properties without a channel keep their rest values, and a null animation gives the
// rest pose.
std::vector<ModelNode> poseNodes(const ModelData& model, const ModelAnimation* animation,
                                 float time) {
  std::vector<ModelNode> posed = model.nodes;
  if (!animation) return posed;
  for (const ModelChannel& c : animation->channels) {
    if (c.node < 0 || static_cast<size_t>(c.node) >= posed.size() || c.times.empty()) continue;
    float v[4];
    sampleChannel(c, time, v);
    ModelNode& n = posed[c.node];
    switch (c.path) {
      case ModelChannelPath::Translation:
        n.translation = {v[0], v[1], v[2]};
        break;
      case ModelChannelPath::Rotation:
        n.rotation = Quat{v[0], v[1], v[2], v[3]}.normalized();
        break;
      case ModelChannelPath::Scale:
        n.scale = {v[0], v[1], v[2]};
        break;
    }
  }
  return posed;
}

std::vector<Mat4> modelMatrices(const ModelData& model, const std::vector<ModelNode>& posed) {
  // Borrows restMatrices by filling in just the two lists it reads.
  ModelData copy;
  copy.nodes = posed;
  copy.roots = model.roots;
  return copy.restMatrices();
}

// `out` must have room for one matrix a joint. The inverse bind applies first, taking a vertex
// into joint space before the posed joint moves it.
void skinMatrices(const ModelSkin& skin, const std::vector<Mat4>& nodeMatrices, Mat4* out) {
  for (size_t j = 0; j < skin.joints.size(); ++j)
    out[j] = nodeMatrices[skin.joints[j]] * skin.inverseBind[j];
}

Vec3 skinPosition(const ModelVertex& v, const Mat4* joints) {
  Vec3 sum{};
  for (int k = 0; k < 4; ++k) {
    // An unused slot's joint index is not looked up at all.
    if (v.weights[k] == 0.0f) continue;
    sum = sum + joints[v.joints[k]].transformPoint(v.position) * v.weights[k];
  }
  return sum;
}

}  // namespace engine
