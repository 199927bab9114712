// Input scripts: one event a line, "FRAME EVENT ARGS" (frames from 0), read into a device
// that feeds the engine frame by frame; and the recorder that writes what a run received in
// the same form, so that a recorded run can be played again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/loop/Engine.h"

namespace engine {

struct ScriptedEvent {
  uint64_t frame;
  InputEvent event;
};

// Bad script text: one message per bad line, "<file>:<line>: <what>".
class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a whole script; throws InputScriptError listing every bad line.
std::vector<ScriptedEvent> parseInputScript(std::istream& in, const std::string& name);
std::vector<ScriptedEvent> readInputScript(const std::filesystem::path& file);
// One script line for an event, without the newline.
std::string formatInputEvent(uint64_t frame, const InputEvent& event);

class ScriptedInput : public InputDevice {
 public:
  explicit ScriptedInput(std::vector<ScriptedEvent> events);
  // Delivers the events of the engine's current frame, in script order.
  void poll(Engine& engine) override;
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptedEvent> events_;
  size_t next_ = 0;
};

// Writes every event the input state receives, as script lines.
class InputRecorder : public InputEventListener {
 public:
  explicit InputRecorder(std::ostream& out) : out_(out) {}
  void onInputEvent(uint64_t frame, const InputEvent& event) override;

 private:
  std::ostream& out_;
};

}  // namespace engine
