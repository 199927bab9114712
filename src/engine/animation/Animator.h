// Plays an AnimatorController on the nodes below its own: advances the current state every
// frame, cross-fades between states, follows triggers and next states. Headless: the game
// asks it for state names, and it only writes local transforms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateId.h"
#include "engine/scene/Component.h"

namespace engine {

class SceneNode;

class Animator : public Component {
  ENGINE_COMPONENT(Animator)

 public:
  static void describe(TypeBuilder<Animator>& t);

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  // Replaces the controller and enters its default state; node paths are resolved again.
  void setController(std::shared_ptr<const AnimatorController> controller);

  // Starts a state from its beginning, ending any cross-fade.
  void play(std::string_view stateName);
  // Blends from the current pose to `stateName` (from its beginning) over `normalizedDuration`
  // times that state's length; 0 or less is play().
  void crossFade(std::string_view stateName, float normalizedDuration);
  // Moves to the trigger's state when the trigger applies from the current state; otherwise
  // nothing happens. Triggers are never kept for later.
  void setTrigger(std::string_view triggerName);

  // The id of `stateName` in the current controller (not found before one is set). Ids stay
  // valid until setController replaces it.
  AnimatorStateId stateId(std::string_view stateName) const;
  // As play, crossFade and isInState by name; a not-found id logs as a missing name does.
  void play(AnimatorStateId state);
  void crossFade(AnimatorStateId state, float normalizedDuration);
  bool isInState(AnimatorStateId state) const { return state.found() && current_ == state.index; }

  // Multiplies every state's speed; 0 freezes the pose, negative plays backwards.
  void setSpeed(float speed);
  float speed() const { return speed_; }

  // The current state of the first layer; during a cross-fade, the state faded to.
  bool isInState(std::string_view stateName) const;
  // "" before a controller is set.
  const std::string& currentStateName() const;
  // Place in the current state's clip, 0 to 1 (a looping state wraps back to 0).
  float normalizedTime() const;
  // Moves to `place` (0 to 1) in the current state's clip without leaving the state: a
  // looping state wraps `place`, any other clamps it. Copies of one template call this to show
  // their clips out of step with each other.
  void setNormalizedTime(float place);
  bool inTransition() const { return fading_; }

  // Where the animator is in its states and the pose it left on its nodes, so that something
  // else can be played for a while (an idle on a menu) and the animation put back exactly.
  class Snapshot;
  // `into` keeps its storage between saves.
  void save(Snapshot& into) const;
  // The states, times, speed and pose of `from` come back; the enabled flag is left alone.
  // A snapshot of another controller is ignored.
  void restore(const Snapshot& from);

  void onCreate() override;
  void start() override;
  void update() override;

 private:
  // Where one (node, property) pair animated by any clip of the controller lives.
  struct Binding {
    SceneNode* node;
    AnimatedProperty property;
  };
  // A value of a binding: `vector` for position and scale, `rotation` for rotation.
  struct BindingValue {
    Vec3 vector;
    Quat rotation;
  };

  void enterState(int state);
  void crossFadeTo(int state, float normalizedDuration);
  void resolveBindings();
  void readPose(std::vector<BindingValue>& out) const;
  void sampleClip(int state, float time, std::vector<BindingValue>& out);
  // The current pose (blended during a fade) onto the nodes.
  void applyPose();
  // One state's pose at `time`, unblended, onto the nodes.
  void writeClipPose(int state, float time);
  // toPose_ (blended from fromPose_ by `weight` below 1) onto every touched binding's node.
  void writeTouched(float weight);
  // Moves `time` on by `animatorSeconds` in `state` (its own speed applied): wraps, holds, or,
  // with `followNext`, goes on to next states, updating `state` and carrying the rest. A state
  // left that way has its last pose written first and ends any fade.
  void advance(int& state, float& time, float animatorSeconds, bool followNext);
  // The frame hook's work beyond only counting the frame: `seconds` of animator time.
  void playFrame(float seconds);
  // Plays the frames counted while nothing was drawn, one by one as update() would have.
  void settle() const;
  // Adds the frames slept through since they were last counted to the owed frames: each was
  // one the frame hook would only have counted.
  void countSleptFrames() const;
  // Owed frames counted, back in the frame list: for any change after which a frame may do
  // more than count itself.
  void stopCounting();

  std::shared_ptr<const AnimatorController> controller_;
  float speed_ = 1.0f;

  int current_ = -1;  // state index, -1 before a controller is entered
  // Clip seconds into the current state. While poses are not shown, a looping state (which
  // never leaves itself) only counts its frames: `owedFrames_` frames of `owedSeconds_`
  // animator seconds each, played into time_ by settle() when something asks for it.
  mutable float time_ = 0.0f;
  mutable uint32_t owedFrames_ = 0;
  // Of the frames slept through in the current sleep, those already in owedFrames_. While it
  // only counts frames the animator sleeps, so that the frame loop need not call it.
  mutable uint32_t sleptCounted_ = 0;
  float owedSeconds_ = 0.0f;
  bool fading_ = false;
  int fadeSource_ = -1;  // state still playing under the fade; -1 when fading from a still pose
  float fadeSourceTime_ = 0.0f;
  float fadeElapsed_ = 0.0f;   // target-state clip seconds since the fade began
  float fadeDuration_ = 0.0f;  // clip seconds of the target state

  bool resolved_ = false;
  std::vector<Binding> bindings_;
  // Per clip, per track: index into bindings_, or -1 for a track whose node is missing.
  std::vector<std::vector<int>> trackBindings_;
  // The pose when the current fade began, and scratch poses; all sized to bindings_.
  std::vector<BindingValue> fadeStart_, fromPose_, toPose_;
  std::vector<uint8_t> touched_;
};

class Animator::Snapshot {
  friend class Animator;
  const AnimatorController* controller_ = nullptr;
  float speed_ = 1.0f;
  int current_ = -1;
  float time_ = 0.0f;
  bool fading_ = false;
  int fadeSource_ = -1;
  float fadeSourceTime_ = 0.0f;
  float fadeElapsed_ = 0.0f;
  float fadeDuration_ = 0.0f;
  std::vector<BindingValue> pose_, fadeStart_;
};

}  // namespace engine
