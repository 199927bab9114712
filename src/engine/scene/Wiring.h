// Finds what a component works with, once, in its start: nodes by name or path, components on
// them, or a component reference the content set. Anything missing is reported in one line
// naming the component, its node and what is missing, and complete() turns false so that the
// component can leave every hook and public entry at once instead of failing on first use.
// Scene content is outside input: a missing node is no reason to crash.
#pragma once

#include <string_view>

#include "engine/scene/Component.h"

namespace engine {

class Wiring {
 public:
  // `consequence` ends each report line ("the runner stays still").
  explicit Wiring(const Component& owner, std::string_view consequence = "it stays idle");
  // One that reports nothing: for a first look before the scene is complete.
  static Wiring silent(const Component& owner) {
    Wiring w(owner);
    w.report_ = false;
    return w;
  }

  // A node anywhere in the scene by name, or by path when the text has a slash; active only.
  SceneNode* find(std::string_view nameOrPath);
  // A node by its path from a root, active or not.
  SceneNode* findPath(std::string_view path);
  // A node below the owner's own node.
  SceneNode* below(std::string_view path);
  // A node below `parent` (null, and not reported again, when the parent was missing).
  SceneNode* below(SceneNode* parent, std::string_view path);

  // The T on `node` (`what` names it in a report); null, and reported, when either is missing.
  template <class T>
  T* on(SceneNode* node, std::string_view what) {
    if (!node) return nullptr;
    T* c = node->getComponent<T>();
    if (!c) reportComponent(what, T::staticType().name());
    return c;
  }
  // The T on the node found by find(nameOrPath).
  template <class T>
  T* on(std::string_view nameOrPath) {
    return on<T>(find(nameOrPath), nameOrPath);
  }
  // The T on the owner's own node.
  template <class T>
  T* own() {
    return on<T>(&owner_.node(), owner_.node().name());
  }
  // A reference the content set, or else the T on the owner's own node.
  template <class T>
  T* own(T* reference) {
    return reference ? reference : own<T>();
  }
  // A reference the content set, or else the T on the node found by find(nameOrPath).
  template <class T>
  T* given(T* reference, std::string_view nameOrPath) {
    return reference ? reference : on<T>(nameOrPath);
  }

  // Nothing asked for was missing.
  bool complete() const { return complete_; }

 private:
  SceneNode* checked(SceneNode* node, std::string_view what);
  void reportComponent(std::string_view what, std::string_view type);

  const Component& owner_;
  std::string_view consequence_;
  bool report_ = true;
  bool complete_ = true;
};

}  // namespace engine
