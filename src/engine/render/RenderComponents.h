// Makes the drawing components (Camera, TextLabel, ScreenTextLabel) known to content by their
// class names. Called by the application's component registration and by tests.
#pragma once

namespace engine {

// Idempotent.
void registerRenderComponents();

}  // namespace engine
