// The base of the service components: one instance per type T, found in the scene or created
// on first use through Instance. Once any T is destroyed, or the application quits, Instance
// hands out nothing for the rest of the process.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace services {

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // The single instance: the one handed out before, else the first active T in `scene`, else a
  // new T on a new top node named after the type. Nothing while the application quits. The
  // engine has no global scene, so the caller names the scene to search and create in.
  static T* Instance(engine::Scene& scene) {
    if (applicationIsQuitting) return nullptr;
    if (IsDestroyed()) _instance = scene.findComponent<T>();
    if (IsDestroyed()) {
      engine::SceneNode& node = scene.createNode("");
      // The creation step runs inside addComponent.
      _instance = &node.addComponent<T>();
      node.setName(T::staticType().name());
    }
    return _instance;
  }
  static bool HasInstance() { return !IsDestroyed(); }
  // The handle is cleared whenever a T is destroyed, so an empty handle is all there is to see.
  static bool IsDestroyed() { return _instance == nullptr; }

  void onDestroy() override {
    _instance = nullptr;
    applicationIsQuitting = true;
  }
  void onApplicationQuit() override {
    _instance = nullptr;
    applicationIsQuitting = true;
  }

  // Back to the state of a fresh process (tests).
  static void resetSingletonForTesting() {
    _instance = nullptr;
    applicationIsQuitting = false;
  }

 protected:
  // The managers' creation rule: a later copy removes itself, the first is kept across loads
  // and named in `ins`. False for a copy that goes.
  bool keepFirstCopy(T*& ins) {
    T* self = static_cast<T*>(this);
    if (ins && ins != self) {
      scene().destroy(node());
      return false;
    }
    ins = self;
    node().setKeepAcrossLoads(true);
    return true;
  }

  static inline T* _instance = nullptr;
  static inline bool applicationIsQuitting = false;
};

}  // namespace services
