// The input script reader and writer. Nothing is guessed: an unknown event, a missing or extra
// argument, or a number that does not parse is an error with its line number.
#include "engine/input/ScriptedInput.h"

#include "engine/loop/Engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/platform/FileText.h"
#include "engine/platform/FloatChars.h"
#include "engine/platform/Text.h"

namespace engine {

namespace {

// One row of the script grammar. Reader and writer both work from these rows, which keeps recorded
// lines readable by the parser.
struct EventSyntax {
  const char* name;
  InputEvent::Type type;
  int numbers;  // numeric arguments
  bool keyArg;  // takes a key name
};

// "seed" has no row because it is not an InputEvent; parseInputScript() handles it before looking
// here. Each type has one row, so formatInputEvent() can stop at the first match.
constexpr EventSyntax kEvents[] = {
    {"screen", InputEvent::Type::Screen, 2, false},
    {"down", InputEvent::Type::PointerDown, 2, false},
    {"move", InputEvent::Type::PointerMove, 2, false},
    {"up", InputEvent::Type::PointerUp, 2, false},
    {"key", InputEvent::Type::KeyTap, 0, true},
    {"keydown", InputEvent::Type::KeyDown, 0, true},
    {"keyup", InputEvent::Type::KeyUp, 0, true},
    {"pause", InputEvent::Type::Pause, 0, false},
    {"resume", InputEvent::Type::Resume, 0, false},
    {"accel", InputEvent::Type::Accel, 3, false},
};

bool parseFloat(const std::string& s, float& out) {
  const char* end = s.data() + s.size();
  auto r = parseFloatChars(s.data(), end, out);
  // The whole word must be used up, so "12px" fails although it starts with a number. Infinity and
  // NaN are turned away too.
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// For the unsigned types used here, std::from_chars takes no sign and reports a value that does
// not fit: "-1" and, for a 32-bit seed, "4294967296" both fail.
template <class T>
bool parseWhole(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

std::string formatFloat(float v) {
  char buf[32];
  return std::string(buf, formatShortest(buf, buf + sizeof buf, v));
}

}  // namespace

InputScript parseInputScript(std::istream& in, const std::string& name) {
  InputScript script;
  std::vector<ScriptedEvent>& events = script.events;
  std::string problems;
  std::string line;
  int lineNo = 0;
  // Only collects the message; the caller then skips to the next line, so one run lists all bad
  // lines. The line break goes in before each message but the first, which leaves none at the end.
  auto bad = [&](const std::string& what) {
    if (!problems.empty()) problems += '\n';
    problems += escapedForLog(name) + ":" + std::to_string(lineNo) + ": " + what;
  };
  // Script words go into messages escaped: a NUL or a line break must not bend the message.
  auto quoted = [](const std::string& word) {
    std::string out(1, '"');
    out += escapedForLog(word);
    out += '"';
    return out;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // A word read with >> is not empty, so its first character can be read. A # starts a comment
    // only at the first word; later in a line it counts as part of the arguments.
    if (w.empty() || w[0][0] == '#') continue;
    uint64_t frame = 0;
    if (!parseWhole(w[0], frame)) {
      bad(quoted(w[0]) + " is not a frame number");
      continue;
    }
    if (w.size() < 2) {
      bad("an event is missing after the frame number");
      continue;
    }
    // Seeds go into their own list, as poll() hands them to the generator and not to the input
    // state.
    if (w[1] == "seed") {
      uint32_t seed = 0;
      if (w.size() != 3 || !parseWhole(w[2], seed))
        bad("\"seed\" takes one whole number from 0 to 4294967295");
      else
        script.seeds.push_back({frame, seed});
      continue;
    }
    const EventSyntax* syntax = nullptr;
    for (const EventSyntax& e : kEvents)
      if (w[1] == e.name) syntax = &e;
    if (!syntax) {
      bad("unknown event " + quoted(w[1]) +
          " (screen, down, move, up, key, keydown, keyup, pause, resume, accel, seed)");
      continue;
    }
    // The 2 stands for the frame number and the event name: "accel" with three numbers wants 5
    // words, and the message reports 3 arguments.
    size_t want = 2 + static_cast<size_t>(syntax->numbers) + (syntax->keyArg ? 1 : 0);
    if (w.size() != want) {
      bad(std::string("\"") + syntax->name + "\" takes " + std::to_string(want - 2) +
          " argument(s), got " + std::to_string(w.size() - 2));
      continue;
    }
    InputEvent ev{syntax->type};
    if (syntax->keyArg) {
      auto key = keyFromName(w[2]);
      if (!key) {
        bad("unknown key " + quoted(w[2]) +
            " (W, A, S, D, Up, Down, Left, Right, Escape, P, Enter, Space)");
        continue;
      }
      ev.key = *key;
    }
    // Numbers the event does not take stay 0, so a key event ends up with x, y and z all 0.
    float values[3] = {0, 0, 0};
    bool ok = true;
    for (int i = 0; i < syntax->numbers; ++i)
      if (!parseFloat(w[2 + static_cast<size_t>(i)], values[i])) {
        bad(quoted(w[2 + static_cast<size_t>(i)]) + " is not a number");
        ok = false;
        // Stops at the first bad number, which keeps it to one message a line.
        break;
      }
    if (!ok) continue;
    // InputState::apply() casts these values to int, so whole numbers in this range arrive there
    // unchanged.
    if (syntax->type == InputEvent::Type::Screen &&
        (values[0] < 1 || values[1] < 1 || values[0] > 16384 || values[1] > 16384 ||
         values[0] != std::floor(values[0]) || values[1] != std::floor(values[1]))) {
      bad("a screen size is two whole numbers of pixels from 1 to 16384");
      continue;
    }
    ev.x = values[0];
    ev.y = values[1];
    ev.z = values[2];
    events.push_back({frame, ev});
  }
  // Thrown only after the last line has been read, and before anything is returned, so a caller
  // gets a complete script or none.
  if (!problems.empty()) throw InputScriptError(problems);
  // Lines may stand in any frame order in the file, but poll() stops at the first event of a later
  // frame and so needs them sorted. The sort must be stable: a "down" and an "up" both at frame 5
  // have to stay in that order.
  std::stable_sort(
      events.begin(), events.end(),
      [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  std::stable_sort(script.seeds.begin(), script.seeds.end(),
                   [](const ScriptedSeed& a, const ScriptedSeed& b) { return a.frame < b.frame; });
  return script;
}

InputScript readInputScript(const std::filesystem::path& file) {
  std::string text, problem;
  if (!readTextFile(file, text, problem))
    throw InputScriptError(escapedForLog(file.string()) + ": " + problem);
  std::istringstream in(text);
  // The path goes along only as the name used in messages.
  return parseInputScript(in, file.string());
}

std::string formatInputEvent(uint64_t frame, const InputEvent& e) {
  std::string out = std::to_string(frame) + " ";
  for (const EventSyntax& s : kEvents) {
    if (s.type != e.type) continue;
    out += s.name;
    if (s.keyArg) out += std::string(" ") + keyName(e.key);
    // Same order as the parser fills them, so the first s.numbers values are the ones that the
    // event uses.
    const float values[3] = {e.x, e.y, e.z};
    for (int i = 0; i < s.numbers; ++i) {
      out += ' ';
      out += formatFloat(values[i]);
    }
    break;
  }
  return out;
}

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events) : events_(std::move(events)) {}

ScriptedInput::ScriptedInput(InputScript script, bool useSeeds)
    : events_(std::move(script.events)) {
  // When seeds are not wanted the list stays empty and the seed loop in poll() has nothing to do.
  if (useSeeds) seeds_ = std::move(script.seeds);
}

void ScriptedInput::poll(Engine& engine) {
  const uint64_t frame = engine.clock().frameCount();
  // Not seeded at once: the game restarts the generator itself later in this frame, and draws
  // made before that must still come from the old sequence.
  while (nextSeed_ < seeds_.size() && seeds_[nextSeed_].frame <= frame)
    Random::setSeedOverride(seeds_[nextSeed_++].seed, false);
  // Compared with <= so that nothing is lost when polling starts late: a first poll at frame 3
  // delivers the events of frames 0 to 3. The index moves on with each delivery, so no event is
  // delivered twice.
  while (next_ < events_.size() && events_[next_].frame <= frame)
    engine.deliver(events_[next_++].event);
}

// Both the stream and the engine are kept by reference or pointer and must outlive the recorder.
// Without an engine there is no frame number for seeds, so the recorder does not listen to the
// generator.
InputRecorder::InputRecorder(std::ostream& out, const Engine* engine) : out_(out), engine_(engine) {
  if (engine_) Random::setListener(this);
}

InputRecorder::~InputRecorder() {
  // Leaves the generator with no listener; one that was set before this recorder is not put back.
  if (engine_) Random::setListener(nullptr);
}

void InputRecorder::onInputEvent(uint64_t frame, const InputEvent& event) {
  out_ << formatInputEvent(frame, event) << '\n';
}

void InputRecorder::onSeed(uint32_t seed) {
  // The engine is not null here, because the constructor registers for seeds only when it has one.
  // The line comes out as, for example, "120 seed 7", which parseInputScript() reads back.
  out_ << engine_->clock().frameCount() << " seed " << seed << '\n';
}

}  // namespace engine
