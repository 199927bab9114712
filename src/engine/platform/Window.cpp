// SDL window and GL context creation, with the checks that turn a missing display or an old GL
// driver into one clear message.
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace engine {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Placement windowed;  // before going fullscreen; width 0 when it started fullscreen
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

// True when a good part of the rectangle (its top band, where the title bar is) lies on a
// display, so that a remembered place never puts the window out of reach.
bool onSomeDisplay(int x, int y, int w, int h) {
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    const SDL_Rect top{x, y, std::max(w, 1), std::min(std::max(h, 1), 64)};
    SDL_Rect overlap;
    if (SDL_IntersectRect(&b, &top, &overlap) && overlap.w >= 64) return true;
  }
  return false;
}

// Offscreen and dummy drivers draw into nothing a person sees.
bool isScreenlessDriver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

#ifndef __EMSCRIPTEN__
// Mesa's drivers can queue GL calls to a thread of their own, so the game thread spends its
// frame on the game and hands the driver's work (state validation, vertex set-up, and with a
// software rasteriser the binning) to another core. The option is read from the environment when
// the driver loads, so it is set before SDL opens the display; a value the user set (false to
// switch it off) stays. Other drivers ignore it.
//
// Mesa announces every option taken from the environment with a line on stderr, which is meant
// for the person who set it; the player did not, so while the game's own choice is read the
// driver's option notices are held back (MESA_DEBUG=silent, which in release drivers silences
// nothing else), and MESA_DEBUG is taken away again once the context exists. A MESA_DEBUG the
// user set is left as it is, and so are the notices it asks for.
class DriverThreadOption {
 public:
  DriverThreadOption() {
    static bool setByGame = false;
    if (!std::getenv(kOption)) {
      setenv(kOption, kValue, 1);
      setByGame = true;
    }
    const char* value = std::getenv(kOption);
    quieted_ = setByGame && value && std::string_view(value) == kValue &&
               !std::getenv("MESA_DEBUG") && setenv("MESA_DEBUG", "silent", 1) == 0;
  }
  ~DriverThreadOption() {
    if (quieted_) unsetenv("MESA_DEBUG");
  }
  DriverThreadOption(const DriverThreadOption&) = delete;
  DriverThreadOption& operator=(const DriverThreadOption&) = delete;

 private:
  static constexpr const char* kOption = "mesa_glthread";
  static constexpr const char* kValue = "true";
  bool quieted_ = false;
};
#endif

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
#ifndef __EMSCRIPTEN__
  const DriverThreadOption driverThread;
#endif
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // the input device reads fingers itself
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display found (") + SDL_GetError() + ")";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (o.requireDisplay && (!driver || isScreenlessDriver(driver)) && (!asked || !*asked)) {
    error = "no display found (no X11 or Wayland session to open a window on)";
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // OpenGL ES 3.0 is WebGL2 in the browser.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The renderer's flattened shadows darken each pixel once by counting in the stencil.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (o.x && o.y && onSomeDisplay(*o.x, *o.y, o.width, o.height)) {
    x = *o.x;
    y = *o.y;
  }
  impl->window = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
#ifndef __EMSCRIPTEN__
  if (epoxy_gl_version() < 33) {
    error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10) + "; the game needs 3.3";
    return nullptr;
  }
#endif
  std::unique_ptr<Window> w(new Window(std::move(impl)));
  w->setVsync(o.vsync);
  return w;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

void Window::toggleFullscreen() {
  if (!fullscreen()) impl_->windowed = windowedPlacement();
  SDL_SetWindowFullscreen(impl_->window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

Window::Placement Window::windowedPlacement() const {
  if (fullscreen()) return impl_->windowed;
  Placement p;
  SDL_GetWindowPosition(impl_->window, &p.x, &p.y);
  SDL_GetWindowSize(impl_->window, &p.width, &p.height);
  return p;
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

int Window::pointWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}

int Window::pointHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}

unsigned Window::id() const {
  return SDL_GetWindowID(impl_->window);
}

bool Window::minimised() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::setVsync(bool on) {
  // Adaptive vsync first (tears rather than halving the rate on a late frame), then plain.
  bool ok = false;
  if (on) ok = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  if (!on) SDL_GL_SetSwapInterval(0);
  vsyncActive_ = on && ok && SDL_GL_GetSwapInterval() != 0;
  return vsyncActive_ == on;
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(impl_->window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

std::string Window::glDescription() const {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "OpenGL " + text(GL_VERSION) + " on " + text(GL_RENDERER);
}

void Window::swap() {
  SDL_GL_SwapWindow(impl_->window);
}

void Window::releaseContext() {
  SDL_GL_MakeCurrent(impl_->window, nullptr);
}

bool Window::takeContext() {
  return SDL_GL_MakeCurrent(impl_->window, impl_->context) == 0;
}

bool Window::waitForEvent(int timeoutMs) {
  return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
}

}  // namespace engine
