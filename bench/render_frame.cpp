// Drawn frames, timed with the GPU's work finished inside the timing, with draw calls and heap
// allocations of a steady-state frame (expected: 0): a synthetic scene of 500 boxes in 10
// colours and 2 materials under a perspective camera, a HUD camera with a label and a screen
// label; and the real game in a run at 1280x720, the autoplay bot steering, every frame a whole
// engine frame (game, drawing, screen controls, swap). Runs on whatever GL the offscreen driver
// gives (Mesa's software GL in CI), so the times say more about the CPU.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "app/DesktopApp.h"
#include "engine/EngineComponents.h"
#include "engine/loop/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenRenderer.h"

namespace {

void buildScene(engine::Engine& e) {
  auto& cam = e.scene().createNode("Main Camera");
  cam.setLocalPosition({0, 25, -30});
  cam.setLocalEulerAngles({35, 0, 0});
  auto& c = cam.addComponent<engine::Camera>();
  c.setClearColor(engine::Vec3{0.4f, 0.6f, 0.9f});
  c.setCullingMask(~(1 << 5));
  for (int i = 0; i < 500; ++i) {
    auto& group = e.scene().createNode("Box" + std::to_string(i));
    group.setLocalPosition(
        {static_cast<float>(i % 25) * 2 - 24, 0, static_cast<float>(i / 25) * 2});
    auto& m = group.addComponent<engine::MeshRenderer>();
    m.color = {static_cast<float>(i % 10) / 10.0f, 0.5f, 0.3f};
    m.shininess = i % 2 ? 0.1f : 0.6f;
  }
  auto& hud = e.scene().createNode("HUDCamera");
  hud.setLayer(5);
  hud.setLocalPosition({500, 0, 0});
  auto& h = hud.addComponent<engine::Camera>();
  h.setDepth(1);
  h.setCullingMask(1 << 5);
  h.setClearDepthOnly(true);
  auto& score = e.scene().createNode("Score", &hud);
  score.setLayer(5);
  score.setLocalPosition({0, 2, 6});
  score.addComponent<engine::TextLabel>().setText("SCORE 12345");
  e.scene().createNode("Fps").addComponent<engine::ScreenTextLabel>().setText("FPS 60");
}

void BM_RenderFrame500Boxes(benchmark::State& state) {
  engine::registerEngineComponents();
  engine::WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.hidden = true;
  o.vsync = false;
  o.requireDisplay = false;
  std::string error;
  auto window = engine::Window::open(o, error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  auto renderer = engine::Renderer::create(error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer->setFramebufferSize(window->drawableWidth(), window->drawableHeight());
  engine::Engine e(std::make_unique<engine::ContentLibrary>("/nonexistent"));
  e.addSystem(renderer.get());
  buildScene(e);
  for (int i = 0; i < 30; ++i) e.runFrame(1.0 / 60.0);
  glFinish();
  const long long before = bench::allocations();
  for (auto _ : state) {
    e.runFrame(1.0 / 60.0);
    glFinish();
  }
  state.counters["draw_calls"] = renderer->drawCalls();
  state.counters["instances"] = renderer->instancesDrawn();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
  e.removeSystem(renderer.get());
}
BENCHMARK(BM_RenderFrame500Boxes)->Unit(benchmark::kMillisecond);

void BM_RenderFrameGameRun(benchmark::State& state) {
  const bench::BenchFolder data("render");
  app::Options o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  o.seed = 11;
  o.autoplay = true;
  o.dataDir = data.path().string();
  // Without a display the game's window falls back to the offscreen driver, as in the tests.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::string error;
  bool noDisplay = false;
  auto game = app::DesktopApp::open(o, error, noDisplay, /*hiddenWindow=*/true);
  if (!game) {
    state.SkipWithError(("no game window: " + error).c_str());
    return;
  }
  // The bot taps "Tap to play" a quarter second in; three seconds later the run is going.
  for (int i = 0; i < 240; ++i) game->runFrame(1.0 / 60.0);
  glFinish();
  const long long before = bench::allocations();
  for (auto _ : state) {
    game->runFrame(1.0 / 60.0);
    glFinish();
  }
  state.counters["draw_calls"] = game->renderer().drawCalls() + game->screenRenderer().drawCalls();
  state.counters["instances"] = game->renderer().instancesDrawn();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
  game.reset();
  engine::SettingsStore::resetGlobal();
  engine::DataPaths::reset();
}
BENCHMARK(BM_RenderFrameGameRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
