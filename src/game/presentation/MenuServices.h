// What the menus ask of the platform's services without knowing them: starting advertising at
// every menu start, and putting the quit question on screen. The application installs the two
// calls once at start-up, next to the component registrations; until then (or with either left
// empty) the menus start without advertising and quit without asking.
#pragma once

#include <string>

namespace engine {
class Scene;
}

namespace game {

struct MenuServices {
  // Called at the end of every start of the menus, with their scene.
  void (*menusStarted)(engine::Scene& scene) = nullptr;
  // Puts the question up with OK (quit), cancel and rate; false when it cannot be shown.
  bool (*askToQuit)(engine::Scene& scene, const std::string& question) = nullptr;

  // The installed calls; the same for every engine in the process, as they keep no state.
  static const MenuServices& installed();
  static void install(const MenuServices& calls);
};

}  // namespace game
