// The first frame that sees the key held quits; nothing is asked.
#include "game/presentation/BackPress.h"

#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"

namespace game {

ENGINE_DEFINE_COMPONENT(BackPress)

void BackPress::update() {
  if (engine::Application::platform() == engine::RuntimePlatform::Android &&
      engine().input().keyHeld(engine::Key::Escape))
    engine::Application::quit();
}

}  // namespace game
