// Calls a component hook so that an error thrown inside it ends that hook only: one log line
// naming the component, its node and the error, and the frame goes on. Game code raises
// nothing by design; this keeps an engine error (a failed settings write, say) from ending
// the game.
#pragma once

#include <exception>

#include "engine/scene/Component.h"

namespace engine {

void reportHookError(const Component* owner, const char* hook, const char* what);

// Always inlined: the frame loop calls it for every component every frame, and the try costs
// nothing until something throws, while a call per component does.
template <class Fn>
[[gnu::always_inline]] inline void guardHook(const Component* owner, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    reportHookError(owner, hook, e.what());
  } catch (...) {
    reportHookError(owner, hook, "unknown error");
  }
}

}  // namespace engine
