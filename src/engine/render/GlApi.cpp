// What kind of GL context the drawers run on: desktop OpenGL through libepoxy, or WebGL2.
#include "engine/render/GlApi.h"

namespace engine {

bool glContextIsEs() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

bool glContextSufficient() {
#ifdef __EMSCRIPTEN__
  // The browser side asks for WebGL2 and fails to create the context without it.
  return true;
#else
  return epoxy_gl_version() >= (epoxy_is_desktop_gl() ? 33 : 30);
#endif
}

}  // namespace engine
