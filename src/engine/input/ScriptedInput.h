// Input scripts: one event a line, "FRAME EVENT ARGS" (frames from 0), read into a device
// that feeds the engine frame by frame; and the recorder that writes what a run received in
// the same form, so that a recorded run can be played again. "FRAME seed N" lines carry the
// seeds the shared generator restarted from, so a replay of an unseeded run is the same run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/loop/EngineSystem.h"
#include "engine/platform/Random.h"

namespace engine {

struct ScriptedEvent {
  uint64_t frame;
  InputEvent event;
};

// From this frame on, the shared generator restarts from `seed` whatever the game asks.
struct ScriptedSeed {
  uint64_t frame;
  uint32_t seed;
};

struct InputScript {
  std::vector<ScriptedEvent> events;  // by frame, script order within a frame
  std::vector<ScriptedSeed> seeds;    // by frame
};

// Bad script text: one message per bad line, "<file>:<line>: <what>".
class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a whole script; throws InputScriptError listing every bad line.
InputScript parseInputScript(std::istream& in, const std::string& name);
// Reads a script file (a regular file only: a folder or a FIFO is an error).
InputScript readInputScript(const std::filesystem::path& file);
// One script line for an event, without the newline.
std::string formatInputEvent(uint64_t frame, const InputEvent& event);

class ScriptedInput : public InputDevice {
 public:
  explicit ScriptedInput(std::vector<ScriptedEvent> events);
  // With `useSeeds` false the script's seeds are ignored (a seed given on the command line
  // wins).
  explicit ScriptedInput(InputScript script, bool useSeeds = true);
  // Hands the generator the seeds due by the engine's current frame, then delivers that
  // frame's events in script order.
  void poll(Engine& engine) override;
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptedEvent> events_;
  std::vector<ScriptedSeed> seeds_;
  size_t next_ = 0;
  size_t nextSeed_ = 0;
};

// Writes every event the input state receives, as script lines; given the engine, also every
// seed the shared generator restarts from, at the engine's frame (it is the generator's
// listener while it lives).
class InputRecorder : public InputEventListener, public Random::Listener {
 public:
  explicit InputRecorder(std::ostream& out, const Engine* engine = nullptr);
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  void onInputEvent(uint64_t frame, const InputEvent& event) override;
  void onSeed(uint32_t seed) override;

 private:
  std::ostream& out_;
  const Engine* engine_;
};

}  // namespace engine
