// The handle by which game code names an animator state found once at start (see
// Animator::stateId); kept apart from Animator.h so that components can hold ids cheaply.
#pragma once

#include <string_view>

namespace engine {

// A state of an animator's controller found by name once, so that per-frame code plays and
// tests states without comparing names. `name` must outlive the id (a literal, as a rule); it
// only names the state in the log when the controller has no such state.
struct AnimatorStateId {
  int index = -1;  // into the controller's states; -1 when it has none of that name
  std::string_view name;
  bool found() const { return index >= 0; }
};

}  // namespace engine
