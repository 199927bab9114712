// The audio component types content may name.
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerAudioComponents() {
  ComponentRegistry::global().add<AudioSource>();
}

}  // namespace engine
