// The animator's state machine and pose writing. Node paths are resolved to nodes once (at
// start, or when the controller changes); a frame then only samples keys into buffers sized
// at that time and writes local transforms.
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(Animator)

namespace {

// Frame hook passes an animator that only counts its frames sleeps through at a time; when
// they run out it counts them and sleeps again.
constexpr uint32_t kCountingSleep = 1u << 20;

// A looping clip's time brought back into [0, length).
void wrapLoop(float& time, float length) {
  if (time >= length || time < 0.0f) {
    time = std::fmod(time, length);
    if (time < 0.0f) time += length;
    if (time >= length) time = 0.0f;
  }
}

}  // namespace

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field<&Animator::controller_>("controller");
  t.field<&Animator::speed_>("speed");
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  current_ = -1;
  fading_ = false;
  resolved_ = false;
  if (controller_) enterState(controller_->defaultState());
  if (started()) resolveBindings();
}

void Animator::onCreate() {
  if (controller_ && current_ < 0) enterState(controller_->defaultState());
}

void Animator::start() {
  if (controller_ && current_ < 0) enterState(controller_->defaultState());
  if (!resolved_) resolveBindings();
}

void Animator::enterState(int state) {
  stopCounting();
  current_ = state;
  time_ = 0.0f;
  owedFrames_ = 0;
  fading_ = false;
}

void Animator::play(std::string_view stateName) {
  play(stateId(stateName));
}

void Animator::crossFade(std::string_view stateName, float normalizedDuration) {
  crossFade(stateId(stateName), normalizedDuration);
}

AnimatorStateId Animator::stateId(std::string_view stateName) const {
  return {controller_ ? controller_->findState(stateName) : -1, stateName};
}

void Animator::play(AnimatorStateId state) {
  if (!controller_) return;
  if (!state.found() || static_cast<size_t>(state.index) >= controller_->states().size()) {
    Log::print("Animator on ", node().path(), ": no state \"", state.name, "\" to play");
    return;
  }
  enterState(state.index);
}

void Animator::crossFade(AnimatorStateId state, float normalizedDuration) {
  if (!controller_) return;
  if (!state.found() || static_cast<size_t>(state.index) >= controller_->states().size()) {
    Log::print("Animator on ", node().path(), ": no state \"", state.name, "\" to fade to");
    return;
  }
  crossFadeTo(state.index, normalizedDuration);
}

void Animator::crossFadeTo(int state, float normalizedDuration) {
  float duration = normalizedDuration * controller_->clipOf(state).length;
  if (!(duration > 0.0f) || current_ < 0) {
    enterState(state);
    return;
  }
  settle();
  stopCounting();
  // The pose on the nodes now is where the blend starts, whatever produced it.
  if (resolved_) readPose(fadeStart_);
  // A fade cut short leaves a blended pose that no single state reproduces: hold it still.
  fadeSource_ = fading_ ? -1 : current_;
  fadeSourceTime_ = time_;
  current_ = state;
  time_ = 0.0f;
  fadeElapsed_ = 0.0f;
  fadeDuration_ = duration;
  fading_ = true;
}

void Animator::setTrigger(std::string_view triggerName) {
  if (!controller_) return;
  int index = controller_->findTrigger(triggerName);
  if (index < 0) {
    Log::print("Animator on ", node().path(), ": no trigger \"", triggerName, "\"");
    return;
  }
  const AnimatorTrigger& trigger = controller_->triggers()[index];
  if (!trigger.from.empty() &&
      std::find(trigger.from.begin(), trigger.from.end(), current_) == trigger.from.end())
    return;
  crossFadeTo(trigger.state, trigger.fade);
}

bool Animator::isInState(std::string_view stateName) const {
  return current_ >= 0 && controller_->states()[current_].name == stateName;
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  return current_ >= 0 ? controller_->states()[current_].name : none;
}

float Animator::normalizedTime() const {
  if (current_ < 0) return 0.0f;
  settle();
  return time_ / controller_->clipOf(current_).length;
}

void Animator::setNormalizedTime(float place) {
  if (!controller_ || current_ < 0 || !std::isfinite(place)) return;
  const AnimatorState& state = controller_->states()[current_];
  place = state.loop ? place - std::floor(place) : std::clamp(place, 0.0f, 1.0f);
  time_ = place * controller_->clipOf(current_).length;
  countSleptFrames();
  owedFrames_ = 0;  // frames counted before the move no longer apply
}

void Animator::advance(int& state, float& time, float animatorSeconds, bool followNext) {
  const std::vector<AnimatorState>& states = controller_->states();
  // Each pass enters one next state; a chain longer than the state count is a cycle of
  // states shorter than one frame, which stops on its last state.
  for (size_t pass = 0; pass <= states.size(); ++pass) {
    const AnimatorState& s = states[state];
    const float length = controller_->clipOf(state).length;
    time += animatorSeconds * s.speed;
    if (s.loop) {
      wrapLoop(time, length);
      return;
    }
    if (time < 0.0f) {
      time = 0.0f;
      return;
    }
    if (time < length) return;
    if (!followNext || s.next < 0 || s.speed <= 0.0f || pass == states.size()) {
      time = length;
      return;
    }
    // The clip's last pose first, for the nodes the next state leaves alone; the part of the
    // frame after the clip's end belongs to the next state, at its own speed.
    fading_ = false;
    if (engine().renderSettings().posesShown) writeClipPose(state, length);
    animatorSeconds = (time - length) / s.speed;
    state = s.next;
    time = 0.0f;
  }
}

void Animator::setSpeed(float speed) {
  // The frames slept so far were counted at the old speed; the next one is not like them.
  if (speed != speed_) stopCounting();
  speed_ = speed;
}

void Animator::countSleptFrames() const {
  const uint32_t slept = framesSlept();
  owedFrames_ += slept - sleptCounted_;
  sleptCounted_ = slept;
}

void Animator::stopCounting() {
  countSleptFrames();
  wake();
}

void Animator::settle() const {
  countSleptFrames();
  if (owedFrames_ == 0) return;
  const AnimatorState& s = controller_->states()[current_];
  const float length = controller_->clipOf(current_).length;
  for (; owedFrames_ > 0; --owedFrames_) {
    time_ += owedSeconds_ * s.speed;
    wrapLoop(time_, length);
  }
}

void Animator::update() {
  countSleptFrames();
  if (!controller_ || current_ < 0) return;
  Engine& e = engine();
  const float seconds = e.clock().deltaTime() * speed_;
  if (resolved_ && !fading_ && !e.renderSettings().posesShown &&
      controller_->states()[static_cast<size_t>(current_)].loop) {
    // Nothing is drawn and the state cannot end: most animators (the pickups' spins) are never
    // asked where they stand, so their frames are only counted. Kept short, as it runs for
    // every such animator every frame.
    if (owedFrames_ > 0 && seconds != owedSeconds_) settle();
    owedSeconds_ = seconds;
    ++owedFrames_;
    // Every frame like this one only counts itself the same way, so the frame loop need not
    // call in: the frames slept through are counted when the animator wakes or is asked.
    sleepWhileFramesAlike(kCountingSleep);
    sleptCounted_ = 0;
    return;
  }
  playFrame(seconds);
}

void Animator::playFrame(float seconds) {
  if (!resolved_) resolveBindings();
  const std::vector<AnimatorState>& states = controller_->states();
  const bool shown = engine().renderSettings().posesShown;
  if (!shown && !fading_ && states[current_].loop) {
    if (owedFrames_ > 0 && seconds != owedSeconds_) settle();
    owedSeconds_ = seconds;
    ++owedFrames_;
    return;
  }
  settle();
  if (fading_) {
    fadeElapsed_ += std::fabs(seconds * states[current_].speed);
    if (fadeSource_ >= 0) advance(fadeSource_, fadeSourceTime_, seconds, false);
    if (fadeElapsed_ >= fadeDuration_) fading_ = false;
  }
  advance(current_, time_, seconds, true);
  if (shown) applyPose();
}

void Animator::resolveBindings() {
  resolved_ = true;
  bindings_.clear();
  trackBindings_.clear();
  if (controller_) {
    const std::vector<AnimationClip>& clips = controller_->clips();
    std::vector<const std::string*> missing;
    trackBindings_.resize(clips.size());
    for (size_t c = 0; c < clips.size(); ++c) {
      trackBindings_[c].assign(clips[c].tracks.size(), -1);
      for (size_t t = 0; t < clips[c].tracks.size(); ++t) {
        const AnimationTrack& track = clips[c].tracks[t];
        SceneNode* target = node().find(track.nodePath);
        if (!target) {
          bool known = false;
          for (const std::string* m : missing) known = known || *m == track.nodePath;
          if (!known) {
            missing.push_back(&track.nodePath);
            Log::print("Animator on ", node().path(), ": no node \"", track.nodePath,
                       "\" below it; its animation tracks are ignored");
          }
          continue;
        }
        int index = -1;
        for (size_t b = 0; b < bindings_.size() && index < 0; ++b)
          if (bindings_[b].node == target && bindings_[b].property == track.property)
            index = static_cast<int>(b);
        if (index < 0) {
          index = static_cast<int>(bindings_.size());
          bindings_.push_back({target, track.property});
        }
        trackBindings_[c][t] = index;
      }
    }
  }
  fadeStart_.resize(bindings_.size());
  fromPose_.resize(bindings_.size());
  toPose_.resize(bindings_.size());
  touched_.resize(bindings_.size());
  readPose(fadeStart_);
}

void Animator::readPose(std::vector<BindingValue>& out) const {
  for (size_t b = 0; b < bindings_.size(); ++b) {
    const SceneNode& n = *bindings_[b].node;
    switch (bindings_[b].property) {
      case AnimatedProperty::Position:
        out[b].vector = n.localPosition();
        break;
      case AnimatedProperty::Rotation:
        out[b].rotation = n.localRotation();
        break;
      case AnimatedProperty::Scale:
        out[b].vector = n.localScale();
        break;
    }
  }
}

void Animator::sampleClip(int state, float time, std::vector<BindingValue>& out) {
  const int clip = controller_->states()[state].clip;
  const std::vector<AnimationTrack>& tracks = controller_->clips()[clip].tracks;
  const std::vector<int>& map = trackBindings_[clip];
  for (size_t t = 0; t < tracks.size(); ++t) {
    const int b = map[t];
    if (b < 0) continue;
    if (tracks[t].property == AnimatedProperty::Rotation)
      out[b].rotation = tracks[t].sampleRotation(time);
    else
      out[b].vector = tracks[t].sampleVector(time);
    touched_[b] = 1;
  }
}

void Animator::writeClipPose(int state, float time) {
  std::fill(touched_.begin(), touched_.end(), uint8_t{0});
  sampleClip(state, time, toPose_);
  writeTouched(1.0f);
}

void Animator::applyPose() {
  std::fill(touched_.begin(), touched_.end(), uint8_t{0});
  float weight = 1.0f;
  if (fading_) {
    // Nodes a state does not animate take the pose the fade started from.
    std::copy(fadeStart_.begin(), fadeStart_.end(), fromPose_.begin());
    std::copy(fadeStart_.begin(), fadeStart_.end(), toPose_.begin());
    if (fadeSource_ >= 0) sampleClip(fadeSource_, fadeSourceTime_, fromPose_);
    weight = clamp01(fadeElapsed_ / fadeDuration_);
  }
  sampleClip(current_, time_, toPose_);
  writeTouched(weight);
}

void Animator::save(Snapshot& into) const {
  settle();  // the frames only counted so far belong to the saved time
  into.controller_ = controller_.get();
  into.speed_ = speed_;
  into.current_ = current_;
  into.time_ = time_;
  into.fading_ = fading_;
  into.fadeSource_ = fadeSource_;
  into.fadeSourceTime_ = fadeSourceTime_;
  into.fadeElapsed_ = fadeElapsed_;
  into.fadeDuration_ = fadeDuration_;
  into.pose_.resize(bindings_.size());
  readPose(into.pose_);
  into.fadeStart_ = fadeStart_;
}

void Animator::restore(const Snapshot& from) {
  if (from.controller_ != controller_.get() || from.pose_.size() != bindings_.size()) return;
  // Frames counted since the save belong to the time being replaced.
  stopCounting();
  owedFrames_ = 0;
  speed_ = from.speed_;
  current_ = from.current_;
  time_ = from.time_;
  fading_ = from.fading_;
  fadeSource_ = from.fadeSource_;
  fadeSourceTime_ = from.fadeSourceTime_;
  fadeElapsed_ = from.fadeElapsed_;
  fadeDuration_ = from.fadeDuration_;
  fadeStart_ = from.fadeStart_;
  // Every binding, not only those the current state touches: another state may have moved any.
  std::fill(touched_.begin(), touched_.end(), uint8_t{1});
  std::copy(from.pose_.begin(), from.pose_.end(), toPose_.begin());
  writeTouched(1.0f);
}

void Animator::writeTouched(float weight) {
  const bool blend = weight < 1.0f;
  for (size_t b = 0; b < bindings_.size(); ++b) {
    if (!touched_[b]) continue;
    SceneNode& n = *bindings_[b].node;
    const BindingValue& to = toPose_[b];
    switch (bindings_[b].property) {
      case AnimatedProperty::Position:
        n.setLocalPosition(blend ? Vec3::lerp(fromPose_[b].vector, to.vector, weight) : to.vector);
        break;
      case AnimatedProperty::Rotation:
        n.setLocalRotation(blend ? slerp(fromPose_[b].rotation, to.rotation, weight) : to.rotation);
        break;
      case AnimatedProperty::Scale:
        n.setLocalScale(blend ? Vec3::lerp(fromPose_[b].vector, to.vector, weight) : to.vector);
        break;
    }
  }
}

}  // namespace engine
