// The states, clips and triggers an Animator plays: parsed and checked once from content
// (inline in the Animator's "controller" field or a JSON file below the assets folder) and
// shared, read-only, by every animator that names it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Reflection.h"

namespace engine {

struct AnimatorState {
  std::string name;
  int clip = 0;        // index into the controller's clips
  bool loop = false;   // wraps at the clip's end; otherwise holds the last pose
  float speed = 1.0f;  // clip seconds per animator second; negative plays backwards
  int next = -1;       // state entered when a non-looping clip ends, -1 for none
};

struct AnimatorTrigger {
  std::string name;
  int state = 0;          // index of the state the trigger moves to
  std::vector<int> from;  // states it applies from; empty for any state
  // Blend length as a fraction of the target state's length; 0 switches at once.
  float fade = 0.0f;
};

class AnimatorController {
 public:
  // Receives each problem with its JSON path below the parsed value ("/clips/0/length").
  using ProblemSink = std::function<void(const std::string& jsonPath, const std::string& message)>;

  // Checks the whole value and reports every problem; null when there was any.
  // `sourcePath` is the content file it came from ("" for inline content). A "model" key
  // names a model file below `assetsDir` whose clips join the controller's own.
  static std::shared_ptr<const AnimatorController> parse(
      const nlohmann::json& value, const ProblemSink& report, std::string sourcePath = {},
      const std::filesystem::path& assetsDir = {});

  const std::vector<AnimationClip>& clips() const { return clips_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTrigger>& triggers() const { return triggers_; }
  int defaultState() const { return defaultState_; }
  // Index by name, -1 when there is none.
  int findState(std::string_view name) const;
  int findTrigger(std::string_view name) const;
  const AnimationClip& clipOf(int state) const { return clips_[states_[state].clip]; }

  // The assets-relative file it was read from, "" when it was inline.
  const std::string& sourcePath() const { return sourcePath_; }
  // The content form: what parse() reads back into an equal controller.
  void toJson(nlohmann::json& out) const;

 private:
  // Only parse() makes controllers, so that every one has been checked.
  AnimatorController() = default;

  std::vector<AnimationClip> clips_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTrigger> triggers_;
  int defaultState_ = 0;
  std::string sourcePath_;
};

// The Animator's "controller" field: an inline object, a file path below the assets folder
// (files read once and shared while in use), or null.
template <>
struct FieldCodecFor<std::shared_ptr<const AnimatorController>> {
  static const FieldCodec& get();
};

}  // namespace engine
