// The sound output the scene's audio sources play through.
#pragma once

#include "engine/loop/Engine.h"

namespace engine {

class AudioDevice : public EngineSystem {
 public:
  ~AudioDevice() override = default;
};

}  // namespace engine
