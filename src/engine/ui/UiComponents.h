// Makes the screen controls (ScreenText, ScreenImage, ScreenButton, ScrollView) known to
// content by their class names. Called by the application's component registration and by tests.
#pragma once

namespace engine {

// Idempotent.
void registerUiComponents();

}  // namespace engine
