// Channel-to-track conversion; rotation keys keep their quaternions and carry Euler angles
// for the controller's content form.
#include "engine/model/ModelClips.h"

namespace engine {

// Converts a model's animations one for one into animator clips, each channel becoming a track
// addressed by node path instead of node index. Values are copied without mirroring, as ModelData
// is already in the engine's space.
std::vector<AnimationClip> clipsFromModel(const ModelData& model) {
  std::vector<AnimationClip> clips;
  for (const ModelAnimation& a : model.animations) {
    AnimationClip clip;
    clip.name = a.name;
    // Keeps the length above zero for a clip with no keys or a single key at time 0.
    clip.length = a.length > 0.0f ? a.length : 1e-3f;
    for (const ModelChannel& c : a.channels) {
      AnimationTrack track;
      track.nodePath = model.nodePath(c.node);
      track.step = c.interpolation == ModelInterpolation::Step;
      track.property = c.path == ModelChannelPath::Translation ? AnimatedProperty::Position
                       : c.path == ModelChannelPath::Rotation  ? AnimatedProperty::Rotation
                                                               : AnimatedProperty::Scale;
      const size_t width = c.path == ModelChannelPath::Rotation ? 4 : 3;
      for (size_t k = 0; k < c.times.size(); ++k) {
        Keyframe key;
        key.time = c.times[k];
        // Relies on `values` holding `width` floats for each time: rotation key 2 starts at float
        // 8.
        const float* v = &c.values[k * width];
        if (width == 4) {
          key.rotation = Quat{v[0], v[1], v[2], v[3]}.normalized();
          key.value = key.rotation.eulerAngles();
        } else {
          key.value = {v[0], v[1], v[2]};
        }
        track.keys.push_back(key);
      }
      clip.tracks.push_back(std::move(track));
    }
    clips.push_back(std::move(clip));
  }
  return clips;
}

}  // namespace engine
