// The engine: owns the scene, the clock, the scheduler, the input state and the content
// library, and runs the frame loop in a fixed order. Devices and facilities (physics, audio,
// drawing, input devices) plug in through small interfaces.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/loop/Clock.h"
#include "engine/loop/EngineSystem.h"
#include "engine/loop/Scheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

class AudioDevice;
class ContentLibrary;
class Engine;
class PhysicsWorld;
struct LoadedScene;

// State the renderer reads; the game sets it.
struct RenderSettings {
  int targetFrameRate = -1;  // frames per second; -1 is the platform's default
  bool fog = false;
  // False when nothing is ever drawn (a headless run): animators then keep their states and
  // clocks but leave the animated nodes where they are.
  bool posesShown = true;
};

class Engine {
 public:
  Engine();
  explicit Engine(std::unique_ptr<ContentLibrary> content);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  Scene& scene() { return *scene_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Scheduler& scheduler() { return scheduler_; }
  InputState& input() { return input_; }
  ContentLibrary& content() { return *content_; }
  RenderSettings& renderSettings() { return renderSettings_; }
  // Grows, from 1, at every frame hook pass whose frame duration or pose display differs from
  // the pass before; components asleep while frames are alike wake when it moves.
  uint64_t frameTerms() const { return frameTerms_; }

  // Loads a scene file; on success it replaces the current scene content (nodes kept across
  // loads stay) and becomes the file a reload loads. Throws ContentError, and then nothing of
  // the file is in the scene.
  void loadScene(const std::filesystem::path& file);
  // The same with the file already read by content().readScene(file), which touches nothing
  // but the content library: the window reads the scene on a worker thread while it opens.
  void loadScene(const std::filesystem::path& file, LoadedScene loaded);
  const std::filesystem::path& sceneFile() const { return sceneFile_; }
  // The scene file's "settings" object, null when it has none.
  const nlohmann::json& sceneSettings() const { return *sceneSettings_; }

  // One frame of `realSeconds`: poll input; pending starts; due physics steps (each: step
  // hooks, then collision detection); frame hooks; due delayed calls; drawing; end-of-frame
  // routines; deferred destroys; a requested reload.
  void runFrame(double realSeconds);

  // Hands an input event to the input state; pause and resume go to the components.
  void deliver(const InputEvent& event);
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return applicationPaused_; }
  // Calls every component's on-quit hook.
  void quit();

  // The collision world and the sound device the scene's components use; either may be
  // absent (then colliders and sources do nothing). Not owned. Both take part in the frame as
  // systems too.
  PhysicsWorld* physics() const { return physics_; }
  void setPhysics(PhysicsWorld* world);
  AudioDevice* audio() const { return audio_; }
  void setAudio(AudioDevice* device);

  void addSystem(EngineSystem* system) { systems_.push_back(system); }
  void removeSystem(EngineSystem* system);
  void setInputDevice(InputDevice* device) { inputDevice_ = device; }

 private:
  void reload();
  // Moves frameTerms_ on when this frame's terms differ from the last frame hook pass's.
  void noteFrameTerms();
  void instantiateSceneSource();

  std::unique_ptr<ContentLibrary> content_;
  Clock clock_;
  Scheduler scheduler_;
  InputState input_;
  RenderSettings renderSettings_;
  uint64_t frameTerms_ = 1;
  // The terms of the last frame hook pass; a duration below zero stands for none yet.
  float lastFrameDuration_ = -1.0f;
  bool lastPosesShown_ = true;
  std::vector<EngineSystem*> systems_;
  InputDevice* inputDevice_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
  AudioDevice* audio_ = nullptr;
  std::filesystem::path sceneFile_;
  std::unique_ptr<nlohmann::json> sceneSettings_;
  // The scene file as read, kept so that a reload needs no disk and cannot fail.
  std::unique_ptr<LoadedScene> sceneSource_;
  std::unique_ptr<Scene> scene_;
  bool applicationPaused_ = false;
};

}  // namespace engine
