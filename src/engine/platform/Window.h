// The game window: an SDL window with an OpenGL 3.3 core context (functions through libepoxy;
// WebGL2 in the browser build),
// its drawable size in pixels, vsync and buffer swaps. The desktop application opens it; the
// renderer draws into its framebuffer and the SDL input device reads its events.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

struct WindowOptions {
  std::string title = "Getaway";
  int width = 1280;  // window size in screen points; high-DPI screens give more pixels
  int height = 720;
  bool fullscreen = false;  // desktop-sized borderless fullscreen
  // Where the window's top left corner goes, screen points; centred when absent or when the
  // place lies on no display (a screen unplugged since).
  std::optional<int> x, y;
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // tests draw into a window nobody sees
  // SDL falls back to its offscreen driver when there is no display; the game wants a real
  // screen and refuses that unless the environment asked for it (SDL_VIDEODRIVER), as tests do.
  bool requireDisplay = true;
};

class Window {
 public:
  // Null with `error` set when SDL finds no display or cannot make a GL 3.3 core context. Only
  // one window at a time.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // The framebuffer's size in pixels (larger than the window's points on high-DPI screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // The window's size in screen points, the unit of SDL's mouse coordinates.
  int pointWidth() const;
  int pointHeight() const;
  // SDL's id of the window, to match window events.
  unsigned id() const;
  bool minimised() const;

  // Asks for vsync; false when the driver refused (the caller then paces by sleeping).
  bool setVsync(bool on);
  bool vsyncActive() const { return vsyncActive_; }
  // The display's refresh rate in Hz, 0 when unknown.
  int refreshRate() const;
  // The GL context's version and renderer, for the log.
  std::string glDescription() const;

  // Between a window and desktop-sized borderless fullscreen (F11).
  void toggleFullscreen();
  bool fullscreen() const;
  // The window's place and size in screen points while windowed; while fullscreen, the ones it
  // had before and goes back to (width 0 when it opened fullscreen).
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Placement windowedPlacement() const;

  // Makes the drawn frame visible.
  void swap();
  // The GL context is current on one thread at a time: the thread that has it gives it up with
  // releaseContext(), and another takes it with takeContext() (false when the driver refused).
  // The window opens with the context current on the thread that opened it.
  void releaseContext();
  bool takeContext();
  // Sleeps until an event arrives or `timeoutMs` pass, leaving the event queued; for waiting
  // while the window is minimised. True when an event is waiting.
  bool waitForEvent(int timeoutMs);

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  bool vsyncActive_ = false;
};

}  // namespace engine
