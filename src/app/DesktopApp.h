// The game in a window: opens the SDL window and GL context, wires the engine to the renderer,
// the screen-control drawer, SDL input, OpenAL sound and the collision world, and runs the
// frame loop in real time. `getaway` without --headless and `make play` end up here; tests
// drive single frames through the same path.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace engine {
class Engine;
class Renderer;
class ScreenRenderer;
class SdlInput;
class Window;
}  // namespace engine

namespace app {

class AutoplayBot;

class DesktopApp {
 public:
  // Opens everything and loads the options' scene (the game's scene by default). Null with
  // `error` set (one line) when there is no display, no usable GL, or the scene cannot load;
  // `noDisplay` tells the first case apart. `hiddenWindow` is for tests.
  static std::unique_ptr<DesktopApp> open(const Options& options, std::string& error,
                                          bool& noDisplay, bool hiddenWindow = false);
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;
  ~DesktopApp();

  // One frame of `seconds`: input, the engine's frame with drawing, and the buffer swap.
  void runFrame(double seconds);
  // Real-time frames until the window closes, then the quit hooks. Returns the exit code. In
  // the browser it hands the frames to the page's animation frames and returns at once.
  int run();
  bool quitRequested() const;

  engine::Engine& engine();
  engine::Window& window();
  engine::Renderer& renderer();
  engine::ScreenRenderer& screenRenderer();
  engine::SdlInput& sdlInput();
  // The bot of --autoplay; null without it.
  AutoplayBot* autoplayBot();

 private:
#ifdef __EMSCRIPTEN__
  // One animation frame; `immediately` runs it even when the target rate says it is early.
  void runBrowserFrame(bool immediately);
#endif
  struct Impl;
  explicit DesktopApp(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// `getaway` in window mode: returns the process exit code (0 closed, 1 no display or bad
// content). Messages go to `err`.
int runDesktop(const Options& options, std::ostream& err);

}  // namespace app
