// The GL entry points of the scene renderer, the screen-control drawer and the window:
// libepoxy over desktop OpenGL 3.3 core, or the browser's WebGL2 (OpenGL ES 3.0) when built with
// emscripten. Only engine .cpp files include this.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

// True when the current context is OpenGL ES (WebGL2 in a browser), whose shaders take the
// ES 3.00 preamble instead of 3.30 core.
bool glContextIsEs();

// True when the current context offers what the drawers use: OpenGL 3.3 or OpenGL ES 3.0.
bool glContextSufficient();

}  // namespace engine
