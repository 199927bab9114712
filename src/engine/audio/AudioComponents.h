// Registers the audio components (AudioSource) so that content can name them. Called once at
// start-up by the application and by tests.
#pragma once

namespace engine {

void registerAudioComponents();

}  // namespace engine
