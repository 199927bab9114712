// The one line an escaped hook error leaves in the log.
#include "engine/scene/HookGuard.h"

#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

void reportHookError(const Component* owner, const char* hook, const char* what) {
  if (owner)
    Log::print(owner->type().name(), " on '", owner->node().path(), "' stopped in ", hook, ": ",
               what);
  else
    Log::print("A ", hook, " stopped: ", what);
}

}  // namespace engine
