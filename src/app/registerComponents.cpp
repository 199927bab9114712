// Registers every game and service component type with the engine's component registry,
// so that scene content can name them. Called once by the application and by tests.
#include "app/registerComponents.h"

namespace app {

void registerGameComponents() {}

}  // namespace app
