// Window-mode wiring (with the autoplay bot over the window's input on --autoplay, and a frame
// log on --frame-times) and the real-time loop: fixed physics steps with the clock's catch-up cap,
// frames paced at the game's target rate by vsync where the display matches it and by sleeping
// otherwise, and no catching up after the window was minimised. In the browser the frames come
// from the page's animation frames instead, with the same frame-length rules.
#include "app/DesktopApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <ostream>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "app/AutoplayBot.h"
#include "app/HeadlessRunner.h"
#include "app/RecordingFile.h"
#include "app/StartupTimes.h"
#include "app/Tracer.h"
#include "app/registerComponents.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Window.h"
#include "engine/platform/WorkerLaunch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenRenderer.h"
#include "services/MoreAppsConfig.h"

namespace app {

namespace {

// A frame longer than this (a stalled window drag, a debugger) counts as this long.
constexpr double kLongestFrame = 0.25;

// The settings keys of the window's last place and size, in screen points.
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr int kSmallestWindow = 64;
constexpr int kLargestWindow = 16384;

// The size and place the window had when the game last ended, unless the command line sets a
// size; stored values out of range are ignored.
void recallPlacement(const Options& o, engine::WindowOptions& wo) {
  engine::SettingsStore& s = engine::SettingsStore::global();
  if (!o.sizeGiven && s.hasKey(kWindowWidth) && s.hasKey(kWindowHeight)) {
    const int w = s.getInt(kWindowWidth), h = s.getInt(kWindowHeight);
    if (w >= kSmallestWindow && w <= kLargestWindow && h >= kSmallestWindow &&
        h <= kLargestWindow) {
      wo.width = w;
      wo.height = h;
    }
  }
  if (s.hasKey(kWindowX) && s.hasKey(kWindowY)) {
    wo.x = s.getInt(kWindowX);
    wo.y = s.getInt(kWindowY);
  }
}

void rememberPlacement(const engine::Window& window) {
  const engine::Window::Placement p = window.windowedPlacement();
  if (p.width <= 0 || p.height <= 0) return;  // opened fullscreen: nothing windowed to keep
  try {
    engine::SettingsStore& s = engine::SettingsStore::global();
    s.setInt(kWindowX, p.x);
    s.setInt(kWindowY, p.y);
    s.setInt(kWindowWidth, p.width);
    s.setInt(kWindowHeight, p.height);
  } catch (const engine::SettingsError&) {
    engine::Log::print("The window's size and place are not kept for the next start");
  }
}

// Stamps the start-up table when the first frame reaches it in the frame's drawing order: set
// before the renderer, it marks the end of the first frame's starts and hooks; between the
// renderers, the end of the 3D scene's drawing.
class FirstFrameStamp : public engine::EngineSystem {
 public:
  FirstFrameStamp(StartupTimes& times, const char* phase) : times_(times), phase_(phase) {}
  void render(engine::Engine&) override {
    if (done_) return;
    done_ = true;
    times_.mark(phase_);
  }

 private:
  StartupTimes& times_;
  const char* phase_;
  bool done_ = false;
};

// The shaders' first-use work (see Renderer::prepareShaders) on a worker that holds the GL
// context while the main thread builds the scene and runs the first frame's hooks, none of
// which draws. The context comes back to the main thread before the first frame's renderer,
// which this system runs just ahead of, or before anything asks for the window or a renderer.
// The game state never depends on it: the worker only draws nothing.
class ShaderPreparation : public engine::EngineSystem {
 public:
  void start(engine::Window& window, engine::Renderer& renderer, engine::ScreenRenderer& screen) {
#ifndef __EMSCRIPTEN__
    window_ = &window;
    window.releaseContext();
    done_ = std::async(std::launch::async, [&window, &renderer, &screen] {
      if (window.takeContext()) {
        renderer.prepareShaders();
        screen.prepareShaders();
      }
      window.releaseContext();
    });
#else
    (void)window, (void)renderer, (void)screen;  // the page has no threads to share it with
#endif
  }
  // Waits for the worker and takes the context back; at once when there is nothing to wait for.
  void finish() {
    if (!done_.valid()) return;
    done_.get();
    if (!window_->takeContext())
      engine::Log::print(
          "getaway: the GL context could not be taken back after the shaders' "
          "preparation");
  }
  void render(engine::Engine&) override {
    finish();
  }

 private:
  engine::Window* window_ = nullptr;
  std::future<void> done_;
};

}  // namespace

struct DesktopApp::Impl {
  // Declared in destruction order: the engine goes before the devices it points to.
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::ScreenRenderer> screen;
  std::unique_ptr<engine::AudioDevice> audio;
  engine::PhysicsWorld physics;
  std::unique_ptr<engine::SdlInput> input;
  // --autoplay: plays over the window's input until the player presses something.
  std::unique_ptr<AutoplayBot> bot;
  std::FILE* frameTimes = nullptr;  // --frame-times
  StartupTimes startup;
  std::FILE* startupTimes = nullptr;  // --startup-times: written once the first frame is shown
  FirstFrameStamp hooksDone{startup, "first-frame-hooks"};
  FirstFrameStamp sceneDrawn{startup, "first-frame-3d"};
  ShaderPreparation shaders;
  bool firstFrameShown = false;
  RecordingFile recordFile;
  std::unique_ptr<engine::InputRecorder> recorder;
  std::unique_ptr<Tracer> tracer;
  std::unique_ptr<engine::Engine> engine;
#ifdef __EMSCRIPTEN__
  double lastFrame = 0;  // seconds, the browser's clock at the last frame run
#endif

  ~Impl() {
    shaders.finish();  // the GL objects go with the context current here
    engine.reset();
    if (frameTimes) std::fclose(frameTimes);
    if (startupTimes) std::fclose(startupTimes);
  }
};

DesktopApp::DesktopApp(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopApp::~DesktopApp() = default;

engine::Engine& DesktopApp::engine() {
  return *impl_->engine;
}
engine::Window& DesktopApp::window() {
  impl_->shaders.finish();
  return *impl_->window;
}
engine::Renderer& DesktopApp::renderer() {
  impl_->shaders.finish();
  return *impl_->renderer;
}
engine::ScreenRenderer& DesktopApp::screenRenderer() {
  impl_->shaders.finish();
  return *impl_->screen;
}
engine::SdlInput& DesktopApp::sdlInput() {
  return *impl_->input;
}
AutoplayBot* DesktopApp::autoplayBot() {
  return impl_->bot.get();
}
bool DesktopApp::quitRequested() const {
  return impl_->input->quitRequested();
}

std::unique_ptr<DesktopApp> DesktopApp::open(const Options& o, std::string& error, bool& noDisplay,
                                             bool hiddenWindow) {
  noDisplay = false;
  applyProcessOptions(o);
  auto impl = std::make_unique<Impl>();
  StartupTimes& stamps = impl->startup;
  stamps.mark("options");
  impl->engine = std::make_unique<engine::Engine>();
  engine::Engine& eng = *impl->engine;
  const std::string sceneFile = o.sceneFile.empty() ? defaultSceneFile() : o.sceneFile;
  // Reading the scene and its templates needs no GL and the sound device needs no window, so
  // both run on worker threads while the window and its GL context open (most of that is the
  // loader mapping the GL driver). The main thread waits for both before the scene is built,
  // so the order of everything the game sees stays the same.
  std::future<engine::LoadedScene> sceneRead = std::async(
      engine::kWorkerLaunch, [&eng, &sceneFile] { return eng.content().readScene(sceneFile); });
  std::future<std::unique_ptr<engine::AudioDevice>> audioOpened =
      std::async(engine::kWorkerLaunch, [] { return engine::OpenAlAudioDevice::openBest(); });

  engine::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  recallPlacement(o, wo);
  wo.fullscreen = o.fullscreen;
  wo.vsync = o.vsync;
  wo.hidden = hiddenWindow;
  impl->window = engine::Window::open(wo, error);
  if (!impl->window) {
    noDisplay = error.rfind("no display", 0) == 0;
    return nullptr;
  }
  engine::Log::print("Window: ", impl->window->glDescription(), ", ", impl->window->drawableWidth(),
                     "x", impl->window->drawableHeight(), " pixels, vsync ",
                     impl->window->vsyncActive() ? "on" : "off");
  stamps.mark("window");
  impl->renderer = engine::Renderer::create(error);
  if (!impl->renderer) return nullptr;
  stamps.mark("renderer");
  // The whole window by default: on Mesa's software rasteriser (where the game is measured) the
  // stretch back to the window costs more than the smaller scene saves.
  impl->renderer->setSceneScale(o.renderScale.value_or(1.0f));
  if (impl->renderer->sceneScale() < 1.0f)
    engine::Log::print("Renderer: the 3D scene is drawn at ",
                       static_cast<int>(std::lround(impl->renderer->sceneScale() * 100.0f)),
                       " % of the window's size and stretched over it");
  impl->screen = engine::ScreenRenderer::create(error);
  if (!impl->screen) return nullptr;
  // Behind a popup's opaque cover the street is not drawn at all; a see-through one dims it.
  impl->renderer->setScreenCover([screen = impl->screen.get()](engine::Engine& e, int w, int h) {
    return screen->takeScreenVeil(e, w, h);
  });
  stamps.mark("screen-controls");
  impl->shaders.start(*impl->window, *impl->renderer, *impl->screen);
  impl->audio = audioOpened.get();
  stamps.mark("audio");

  eng.setPhysics(&impl->physics);
  eng.setAudio(impl->audio.get());
  impl->input = std::make_unique<engine::SdlInput>(*impl->window);
  if (o.autoplay) {
    AutoplayBot::Settings bs;
    bs.replayAfterGameOver = true;  // a demo goes on run after run
    impl->bot = std::make_unique<AutoplayBot>(impl->input.get(), bs);
    eng.setInputDevice(impl->bot.get());
  } else {
    eng.setInputDevice(impl->input.get());
  }
  if (!o.frameTimesFile.empty()) {
    impl->frameTimes = std::fopen(o.frameTimesFile.c_str(), "w");
    if (!impl->frameTimes) {
      error = "--frame-times: cannot write " + o.frameTimesFile;
      return nullptr;
    }
  }
  if (!o.startupTimesFile.empty()) {
    impl->startupTimes = std::fopen(o.startupTimesFile.c_str(), "w");
    if (!impl->startupTimes) {
      error = "--startup-times: cannot write " + o.startupTimesFile;
      return nullptr;
    }
  }
  eng.addSystem(&impl->hooksDone);
  eng.addSystem(&impl->shaders);
  eng.addSystem(impl->renderer.get());
  eng.addSystem(&impl->sceneDrawn);
  eng.addSystem(impl->screen.get());

  if (!o.recordFile.empty()) {
    if (!impl->recordFile.open(o.recordFile, error)) return nullptr;
    impl->recorder =
        std::make_unique<engine::InputRecorder>(impl->recordFile.stream(), impl->engine.get());
    eng.input().setListener(impl->recorder.get());
  }

  // --trace in a window: the page of the browser build reads the game's state from these lines.
  if (!o.trace.empty()) {
    impl->tracer = std::make_unique<Tracer>(o.trace, std::cout);
    eng.addSystem(impl->tracer.get());
  }

  try {
    engine::LoadedScene loaded = sceneRead.get();
    stamps.mark("scene-read");
    eng.loadScene(sceneFile, std::move(loaded));
  } catch (const engine::ContentError& e) {
    error = e.what();
    return nullptr;
  }
  if (impl->tracer && !impl->tracer->problems().empty()) {
    error = "--trace: " + impl->tracer->problems().front();
    return nullptr;
  }
  stamps.mark("scene");
  return std::unique_ptr<DesktopApp>(new DesktopApp(std::move(impl)));
}

void DesktopApp::runFrame(double seconds) {
  Impl& a = *impl_;
  const int w = a.window->drawableWidth(), h = a.window->drawableHeight();
  a.renderer->setFramebufferSize(w, h);
  a.screen->setFramebufferSize(w, h);
  a.engine->runFrame(seconds);
  // The wheel turned during this frame's poll scrolls in the next frame's drawing pass.
  if (a.input->wheelSteps() != 0)
    a.screen->addWheel(a.input->wheelSteps(), a.input->hoverPosition());
  if (!a.firstFrameShown) a.startup.mark("first-frame-drawn");
  a.window->swap();
  if (!a.firstFrameShown) {
    a.firstFrameShown = true;
    a.startup.mark("first-frame-shown");
    if (a.startupTimes && !a.startup.write(a.startupTimes))
      engine::Log::print("getaway: the start-up times could not be written");
  }
}

#ifdef __EMSCRIPTEN__
// One animation frame of the page. The browser stops animation frames while the page is
// hidden; the input device then reports the pause, and the frame timing starts afresh when the
// page comes back.
void DesktopApp::runBrowserFrame(bool immediately) {
  Impl& a = *impl_;
  const int target = a.engine->renderSettings().targetFrameRate;
  const double nominal = 1.0 / (target > 0 ? target : 60);
  const double now = emscripten_get_now() / 1000.0;
  double dt = now - a.lastFrame;
  // A display faster than the game's target rate: skip animation frames until one is due
  // (a millisecond early is on time, so that 60 Hz is not halved by jitter).
  if (!immediately && target > 0 && dt < nominal - 0.001 && a.lastFrame > 0) return;
  if (a.lastFrame == 0 || a.input->takeTimingReset()) dt = nominal;
  a.lastFrame = now;
  runFrame(std::clamp(dt, 0.0, kLongestFrame));
}
#endif

int DesktopApp::run() {
#ifdef __EMSCRIPTEN__
  // Hands the frames to the browser; main() returns at once and the page keeps the program.
  emscripten_set_main_loop_arg(
      [](void* app) { static_cast<DesktopApp*>(app)->runBrowserFrame(false); }, this, 0, false);
  // Hidden pages get no animation frames: one frame at once delivers the pause (the run stops
  // and its sounds with it) instead of when the page comes back.
  emscripten_set_visibilitychange_callback(
      this, false, [](int, const EmscriptenVisibilityChangeEvent* e, void* app) -> EM_BOOL {
        if (e->hidden) static_cast<DesktopApp*>(app)->runBrowserFrame(true);
        return 0;
      });
  return 0;
#endif
  using Clock = std::chrono::steady_clock;
  Impl& a = *impl_;
  engine::Engine& eng = *a.engine;
  auto last = Clock::now();
  double nominal = 1.0 / 60.0;
  // The window's close button, or the game's own quit (the exit popup's OK).
  while (!a.input->quitRequested() && !engine::Application::quitRequested()) {
    const int target = eng.renderSettings().targetFrameRate;
    const int refresh = a.window->refreshRate();
    const double rate = target > 0 ? target : (refresh > 0 ? refresh : 60);
    nominal = 1.0 / rate;

    // Minimised and paused: wait for the window to come back without running frames, then
    // start timing afresh so the game does not race to catch up.
    if (a.window->minimised() && eng.applicationPaused()) {
      a.window->waitForEvent(100);
      if (!a.window->minimised()) {
        last = Clock::now() -
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(nominal));
      } else {
        continue;
      }
    }
    auto start = Clock::now();
    double dt = std::chrono::duration<double>(start - last).count();
    if (a.input->takeTimingReset()) dt = nominal;
    dt = std::clamp(dt, 0.0, kLongestFrame);
    last = start;
    runFrame(dt > 0 ? dt : nominal);
    if (a.frameTimes) {
      const double at = std::chrono::duration<double>(start.time_since_epoch()).count();
      const double work = std::chrono::duration<double>(Clock::now() - start).count();
      std::fprintf(a.frameTimes, "%.6f %.6f\n", at, work);
    }

    // Vsync paces when the display's rate is the target (within a frame a second);
    // otherwise sleep out the rest of the frame.
    const bool vsyncPaces = a.window->vsyncActive() && refresh > 0 && std::abs(refresh - rate) <= 1;
    if (!vsyncPaces) {
      const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(nominal));
      std::this_thread::sleep_until(deadline);
    }
  }
  rememberPlacement(*a.window);
  eng.quit();
  eng.input().setListener(nullptr);
  a.recorder.reset();
  if (std::string problem; !a.recordFile.finish(problem)) {
    engine::Log::print("getaway: ", problem);
    return 1;
  }
  return 0;
}

int runDesktop(const Options& options, std::ostream& err) {
  std::string error;
  bool noDisplay = false;
  std::unique_ptr<DesktopApp> app = DesktopApp::open(options, error, noDisplay);
  if (!app) {
    if (noDisplay)
      err << "getaway: " << error << "; to play without a window run: getaway --headless\n";
    else
      err << "getaway: " << error << '\n';
    return 1;
  }
#ifdef __EMSCRIPTEN__
  // The browser calls the frames after main() returned, so the game outlives this function.
  return app.release()->run();
#else
  return app->run();
#endif
}

}  // namespace app
