// Fuzzes the input-script reader: a script is refused with one message per bad line, or read;
// a script that was read, written out again line by line, reads back to the same events.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  engine::InputScript script;
  try {
    script = engine::parseInputScript(in, "fuzzed.txt");
  } catch (const engine::InputScriptError& e) {
    const std::string what = e.what();
    // Every message names its line and carries no raw control bytes.
    if (what.rfind("fuzzed.txt:", 0) != 0) std::abort();
    for (char c : what)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) std::abort();
    return 0;
  }
  std::string again;
  for (const engine::ScriptedSeed& s : script.seeds)
    again += std::to_string(s.frame) + " seed " + std::to_string(s.seed) + "\n";
  for (const engine::ScriptedEvent& e : script.events)
    again += engine::formatInputEvent(e.frame, e.event) + "\n";
  std::istringstream in2(again);
  const engine::InputScript back = engine::parseInputScript(in2, "written.txt");
  if (back.events.size() != script.events.size() || back.seeds.size() != script.seeds.size())
    std::abort();
  for (size_t i = 0; i < back.events.size(); ++i) {
    const auto& a = script.events[i];
    const auto& b = back.events[i];
    if (a.frame != b.frame || a.event.type != b.event.type || a.event.key != b.event.key ||
        std::memcmp(&a.event.x, &b.event.x, sizeof a.event.x) != 0 ||
        std::memcmp(&a.event.y, &b.event.y, sizeof a.event.y) != 0 ||
        std::memcmp(&a.event.z, &b.event.z, sizeof a.event.z) != 0)
      std::abort();
  }
  for (size_t i = 0; i < back.seeds.size(); ++i)
    if (back.seeds[i].frame != script.seeds[i].frame || back.seeds[i].seed != script.seeds[i].seed)
      std::abort();
  return 0;
}
