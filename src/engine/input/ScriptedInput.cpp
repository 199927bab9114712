// The input script reader and writer. Nothing is guessed: an unknown event, a missing or extra
// argument, or a number that does not parse is an error with its line number.
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/platform/FloatChars.h"

namespace engine {

namespace {

struct EventSyntax {
  const char* name;
  InputEvent::Type type;
  int numbers;  // numeric arguments
  bool keyArg;  // takes a key name
};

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
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

std::string formatFloat(float v) {
  char buf[32];
  return std::string(buf, formatShortest(buf, buf + sizeof buf, v));
}

}  // namespace

std::vector<ScriptedEvent> parseInputScript(std::istream& in, const std::string& name) {
  std::vector<ScriptedEvent> events;
  std::string problems;
  std::string line;
  int lineNo = 0;
  auto bad = [&](const std::string& what) {
    if (!problems.empty()) problems += '\n';
    problems += name + ":" + std::to_string(lineNo) + ": " + what;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty() || w[0][0] == '#') continue;
    uint64_t frame = 0;
    auto fr = std::from_chars(w[0].data(), w[0].data() + w[0].size(), frame);
    if (fr.ec != std::errc() || fr.ptr != w[0].data() + w[0].size()) {
      bad("\"" + w[0] + "\" is not a frame number");
      continue;
    }
    if (w.size() < 2) {
      bad("an event is missing after the frame number");
      continue;
    }
    const EventSyntax* syntax = nullptr;
    for (const EventSyntax& e : kEvents)
      if (w[1] == e.name) syntax = &e;
    if (!syntax) {
      bad("unknown event \"" + w[1] +
          "\" (screen, down, move, up, key, keydown, keyup, pause, resume, accel)");
      continue;
    }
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
        bad("unknown key \"" + w[2] +
            "\" (W, A, S, D, Up, Down, Left, Right, Escape, P, Enter, Space)");
        continue;
      }
      ev.key = *key;
    }
    float values[3] = {0, 0, 0};
    bool ok = true;
    for (int i = 0; i < syntax->numbers; ++i)
      if (!parseFloat(w[2 + static_cast<size_t>(i)], values[i])) {
        bad("\"" + w[2 + static_cast<size_t>(i)] + "\" is not a number");
        ok = false;
        break;
      }
    if (!ok) continue;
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
  if (!problems.empty()) throw InputScriptError(problems);
  std::stable_sort(
      events.begin(), events.end(),
      [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  return events;
}

std::vector<ScriptedEvent> readInputScript(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw InputScriptError(file.string() + ": cannot be read");
  return parseInputScript(in, file.string());
}

std::string formatInputEvent(uint64_t frame, const InputEvent& e) {
  std::string out = std::to_string(frame) + " ";
  for (const EventSyntax& s : kEvents) {
    if (s.type != e.type) continue;
    out += s.name;
    if (s.keyArg) out += std::string(" ") + keyName(e.key);
    const float values[3] = {e.x, e.y, e.z};
    for (int i = 0; i < s.numbers; ++i) out += " " + formatFloat(values[i]);
    break;
  }
  return out;
}

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events) : events_(std::move(events)) {}

void ScriptedInput::poll(Engine& engine) {
  const uint64_t frame = engine.clock().frameCount();
  while (next_ < events_.size() && events_[next_].frame <= frame)
    engine.deliver(events_[next_++].event);
}

void InputRecorder::onInputEvent(uint64_t frame, const InputEvent& event) {
  out_ << formatInputEvent(frame, event) << '\n';
}

}  // namespace engine
