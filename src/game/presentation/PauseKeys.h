// Desktop players pause a run with Escape or P, as desktop games do. A run that is not going
// (menus, pause menu, death scene) ignores the keys; the Android back key keeps its own meaning.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class InGameScript;

class PauseKeys : public engine::Component {
  ENGINE_COMPONENT(PauseKeys)

 public:
  InGameScript* hInGameScript = nullptr;

  void start() override;
  void update() override;
};

}  // namespace game
