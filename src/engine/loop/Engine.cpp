// The frame loop. The order of a frame is fixed here and nowhere else.
#include "engine/loop/Engine.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/HookGuard.h"

namespace engine {

// Runs the game frame by frame, with one clock, one scene and one list of systems shared by all
// phases. A loaded scene is kept as a source tree and only clones of it enter the scene, so a
// reload clones again without reading the disk. Systems are called in the order they were added
// and are not owned, so each must outlive its place in the list.
Engine::Engine() : Engine(std::make_unique<ContentLibrary>(defaultAssetsDir() / "templates")) {}

Engine::Engine(std::unique_ptr<ContentLibrary> content)
    : content_(std::move(content)),
      sceneSettings_(std::make_unique<nlohmann::json>()),
      scene_(std::make_unique<Scene>(*this)) {
  systems_.reserve(8);
}

// Destroys the scene while the clock, scheduler and content library are still alive.
Engine::~Engine() {
  scene_.reset();
}

void Engine::loadScene(const std::filesystem::path& file) {
  // The file is read before any member changes, so a throw leaves the current scene as it was.
  loadScene(file, content_->readScene(file));
}

void Engine::loadScene(const std::filesystem::path& file, LoadedScene loaded) {
  sceneFile_ = file;
  sceneSource_ = std::make_unique<LoadedScene>(std::move(loaded));
  scene_->destroyAllForReload();
  instantiateSceneSource();
}

void Engine::instantiateSceneSource() {
  std::vector<const SceneNode*> sources;
  for (const auto& r : sceneSource_->roots) sources.push_back(r.get());
  for (auto& tree : cloneTrees(sources)) scene_->adopt(std::move(tree), nullptr);
  *sceneSettings_ = sceneSource_->settings ? *sceneSource_->settings : nlohmann::json();
  scene_->flushCreated();
  for (EngineSystem* s : systems_) s->onSceneLoaded(*this, *sceneSettings_);
}

void Engine::reload() {
  scene_->destroyAllForReload();
  if (sceneSource_) instantiateSceneSource();
}

void Engine::runFrame(double realSeconds) {
  input_.beginFrame(clock_.frameCount());
  if (inputDevice_) inputDevice_->poll(*this);
  for (EngineSystem* s : systems_) s->afterInput(*this);
  clock_.beginFrame(realSeconds);
  scene_->runPendingStarts();
  // With 0.02 s steps from time zero, a 0.05 s frame runs two steps, ending at 0.02 and 0.04; the
  // 0.01 s left counts towards the next frame.
  while (clock_.beginStep()) {
    scene_->runPendingStarts();
    scene_->forEachStepHook(
        [](Component& c) { guardHook(&c, "physics step", [&c] { c.fixedUpdate(); }); });
    for (EngineSystem* s : systems_) s->afterPhysicsStep(*this);
    clock_.endStep();
  }
  // Must come before the hook pass, which captures the counter by value.
  noteFrameTerms();
  scene_->forEachFrameHook([terms = frameTerms_](Component& c) {
    if (c.sleepThroughFrame(terms)) return false;
    guardHook(&c, "frame", [&c] { c.update(); });
    return true;
  });
  scheduler_.runDue(clock_.timeExact());
  for (EngineSystem* s : systems_) s->render(*this);
  for (EngineSystem* s : systems_) s->afterFrame(*this);
  scheduler_.runEndOfFrame();
  scene_->runDeferredDestroys();
  // Reloading waits until here so that no hook has its component destroyed while it runs.
  if (scene_->reloadRequested()) reload();
  clock_.endFrame();
}

// The first pass only records its terms. Frame durations of 0.016, 0.016 and 0.033 therefore give
// 1, 1 and 2.
void Engine::noteFrameTerms() {
  const float duration = clock_.frameDuration();
  const bool shown = renderSettings_.posesShown;
  if (lastFrameDuration_ < 0.0f) {
    lastFrameDuration_ = duration;
    lastPosesShown_ = shown;
    return;
  }
  // Compared as the frame hooks read them: two durations that round to one float are alike.
  if (duration != lastFrameDuration_ || shown != lastPosesShown_) ++frameTerms_;
  lastFrameDuration_ = duration;
  lastPosesShown_ = shown;
}

void Engine::deliver(const InputEvent& event) {
  input_.apply(event);
  if (event.type == InputEvent::Type::Pause) setApplicationPaused(true);
  if (event.type == InputEvent::Type::Resume) setApplicationPaused(false);
}

// The flag is set first, so hooks read the new state. Repeating the same value calls the hooks
// again.
void Engine::setApplicationPaused(bool paused) {
  applicationPaused_ = paused;
  for (Component* c : scene_->orderedComponents())
    if (c->node().activeInHierarchy())
      guardHook(c, "application pause", [c, paused] { c->onApplicationPause(paused); });
}

void Engine::quit() {
  for (Component* c : scene_->orderedComponents())
    guardHook(c, "application quit", [c] { c->onApplicationQuit(); });
}

// The new world joins at the end of the systems list, so replacing one can change the calling
// order; null just detaches.
void Engine::setPhysics(PhysicsWorld* world) {
  if (physics_) removeSystem(physics_);
  physics_ = world;
  if (world) addSystem(world);
}

void Engine::setAudio(AudioDevice* device) {
  if (audio_) removeSystem(audio_);
  audio_ = device;
  if (device) addSystem(device);
}

// Drops every entry for the system and ignores an unknown one. Don't call it from a system's hook:
// erasing invalidates the loop's iterators.
void Engine::removeSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

}  // namespace engine
