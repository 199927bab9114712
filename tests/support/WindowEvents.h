// Mouse and key events pushed into the hidden test window's own SDL queue, so that the game
// reads them as a player's: pixels from the lower left (the window's y runs down).
#pragma once

#include <SDL2/SDL.h>

#include "engine/loop/Engine.h"
#include "engine/math/Vec3.h"

namespace testing_support {

// One left-button edge at a pixel.
inline bool pushMouse(engine::Engine& eng, engine::Vec3 at, Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<int>(at.x);
  e.button.y = eng.input().screenHeight() - static_cast<int>(at.y);
  return SDL_PushEvent(&e) == 1;
}

// A left click with both edges in one frame, as a quick click arrives.
inline void pushClick(engine::Engine& eng, engine::Vec3 at) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) pushMouse(eng, at, type);
}

// A key pressed and let go.
inline void pushKey(SDL_Scancode code) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
}

}  // namespace testing_support
