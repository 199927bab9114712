// Reads and checks animator controllers from content, and the field codec that finds them
// inline or in files below the assets folder. Everything is checked here, once, so that the
// animator never meets a bad index or an unordered key at run time.
#include "engine/animation/AnimatorController.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/model/ModelClips.h"
#include "engine/model/ModelLibrary.h"
#include "engine/platform/FileText.h"
#include "engine/platform/FloatChars.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/FieldReadContext.h"

namespace engine {

using nlohmann::json;

namespace {

// Turns controller JSON into a read-only AnimatorController and back again for content fields. A
// field holds either an inline object, parsed at once, or a path string, which is looked up in a
// cache by full path and write time before the file is read. Parsing goes through clips, states,
// the default and then triggers, since later sections name entries of earlier ones and keep only
// their indices. Problems are reported as they turn up and parsing carries on, so one run shows
// them across all sections. A single problem makes the result null, so the filler indices set
// after a failed look-up never leave parse().
std::string formatNumber(float v) {
  char buffer[64];
  return std::string(buffer, formatShortest(buffer, buffer + sizeof buffer, v));
}

std::string inQuotes(std::string_view s) {
  // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "..." + std::string.
  std::string out(1, '"');
  out += s;
  out += '"';
  return out;
}

// Walks one controller value, collecting every problem rather than stopping at the first.
class ControllerParser {
 public:
  explicit ControllerParser(const AnimatorController::ProblemSink& report) : report_(report) {}

  bool failed() const { return failed_; }

  // Sets the flag that makes parse() return null. The readers' own bool results only steer what is
  // read or checked next, so a problem reported here counts even if the caller ignores the result.
  void problem(const std::string& at, const std::string& message) {
    failed_ = true;
    report_(at, message);
  }

  // A misspelt optional key would otherwise be passed over and its default used without a word:
  // "lop" in the first state is reported at /states/0/lop. There is no return value, so an unknown
  // key rejects the controller through failed_ alone.
  void checkKeys(const json& object, const std::string& at,
                 std::initializer_list<const char*> known, const char* what) {
    for (const auto& [key, value] : object.items()) {
      bool ok = false;
      for (const char* k : known) ok = ok || key == k;
      if (!ok) problem(at + "/" + key, "unknown " + std::string(what) + " key " + inQuotes(key));
    }
  }

  // Writes `out` only on success, so a member's default survives a bad value.
  bool readNumber(const json& v, const std::string& at, float& out) {
    if (v.is_number()) {
      double d = v.get<double>();
      // Tested as a double, before narrowing: 1e39 is finite as a double but beyond the largest
      // float, about 3.4e38, and converting it would be undefined.
      if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
        out = static_cast<float>(d);
        return true;
      }
    }
    problem(at, "expected a number");
    return false;
  }

  bool readVec3(const json& v, const std::string& at, Vec3& out) {
    if (!v.is_array() || v.size() != 3) {
      problem(at, "expected [x, y, z]");
      return false;
    }
    bool ok = readNumber(v[0], at + "/0", out.x);
    // The read stands before `&& ok` so that it runs even after a failure. With ["a", 1, "b"] both
    // /0 and /2 are reported in one go.
    ok = readNumber(v[1], at + "/1", out.y) && ok;
    return readNumber(v[2], at + "/2", out.z) && ok;
  }

  // A required non-empty string member.
  bool readName(const json& object, const char* key, const std::string& at, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) {
      problem(at + "/" + key, std::string("missing ") + key + " (string)");
      return false;
    }
    if (!it->is_string() || it->get<std::string>().empty()) {
      problem(at + "/" + key, "expected a non-empty string");
      return false;
    }
    out = it->get<std::string>();
    return true;
  }

  // An absent flag counts as success and leaves `out` at the default the caller put there.
  bool readFlag(const json& object, const char* key, const std::string& at, bool& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) {
      problem(at + "/" + key, "expected true or false");
      return false;
    }
    out = it->get<bool>();
    return true;
  }

  // An array member, which may be absent when not `required`.
  const json* findArray(const json& object, const char* key, const std::string& at, bool required) {
    // Null covers three cases: absent, absent though required, and not an array. Only the absent
    // optional array goes unreported, so callers can skip the section on null without reporting
    // anything themselves.
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) problem(at + "/" + key, std::string("missing ") + key + " (array)");
      return nullptr;
    }
    if (!it->is_array()) {
      problem(at + "/" + key, "expected an array");
      return nullptr;
    }
    return &*it;
  }

  // Reads as much of the clip as it can and returns false if a part of it was unusable. Unknown
  // keys do not affect the result.
  bool readClip(const json& j, const std::string& at, AnimationClip& clip) {
    if (!j.is_object()) {
      problem(at, "expected a clip object");
      return false;
    }
    checkKeys(j, at, {"name", "length", "tracks"}, "clip");
    bool ok = readName(j, "name", at, clip.name);
    // Kept apart from `ok` so that a clip with a bad name but a good length still has its key
    // times checked against that length.
    bool lengthOk = false;
    if (auto l = j.find("length"); l == j.end()) {
      problem(at + "/length", "missing length (seconds)");
    } else if (readNumber(*l, at + "/length", clip.length)) {
      if (clip.length <= 0.0f)
        problem(at + "/length", "length must be above 0 seconds, got " + formatNumber(clip.length));
      else
        lengthOk = true;
    }
    ok = ok && lengthOk;
    if (const json* tracks = findArray(j, "tracks", at, false)) {
      clip.tracks.resize(tracks->size());
      for (size_t i = 0; i < tracks->size(); ++i) {
        std::string trackAt = at + "/tracks/" + std::to_string(i);
        // -1 stands for an unknown length. Passing on a refused one, such as 0, would report every
        // key after time 0 as well and bury the real problem.
        if (!readTrack((*tracks)[i], trackAt, lengthOk ? clip.length : -1.0f, clip.tracks[i])) {
          ok = false;
          continue;
        }
        // Two tracks for one node and property would share a binding in Animator::sampleClip(),
        // where the later track overwrites the earlier, so the pair is refused.
        for (size_t k = 0; k < i; ++k)
          if (clip.tracks[k].nodePath == clip.tracks[i].nodePath &&
              clip.tracks[k].property == clip.tracks[i].property) {
            problem(trackAt, std::string("a second ") +
                                 animatedPropertyName(clip.tracks[i].property) +
                                 " track for node " + inQuotes(clip.tracks[i].nodePath));
            ok = false;
          }
      }
    }
    return ok;
  }

  // `length` below 0: unknown (already reported), key times are then not range-checked.
  bool readTrack(const json& j, const std::string& at, float length, AnimationTrack& track) {
    if (!j.is_object()) {
      problem(at, "expected a track object");
      return false;
    }
    checkKeys(j, at, {"node", "property", "keys", "interpolation"}, "track");
    bool ok = true;
    if (auto in = j.find("interpolation"); in != j.end()) {
      // Comparing a JSON value of another type with a string gives false, so a number or null also
      // ends up in the problem below.
      if (*in == "step") {
        track.step = true;
      } else if (*in != "linear") {
        problem(at + "/interpolation", "expected \"linear\" or \"step\"");
        ok = false;
      }
    }
    // Optional: without it nodePath keeps its default, the animator's own node.
    if (auto n = j.find("node"); n != j.end()) {
      if (!n->is_string()) {
        problem(at + "/node", "expected a node path below the animator (string, \"\" for itself)");
        ok = false;
      } else {
        track.nodePath = n->get<std::string>();
      }
    }
    std::string property;
    if (readName(j, "property", at, property)) {
      if (property == "position") {
        track.property = AnimatedProperty::Position;
      } else if (property == "rotation") {
        track.property = AnimatedProperty::Rotation;
      } else if (property == "scale") {
        track.property = AnimatedProperty::Scale;
      } else {
        problem(at + "/property",
                "unknown property " + inQuotes(property) + " (position, rotation or scale)");
        ok = false;
      }
    } else {
      ok = false;
    }
    const json* keys = findArray(j, "keys", at, true);
    if (!keys) return false;
    // The sampling functions index the first key without looking at the size, so a track without
    // keys must not get through.
    if (keys->empty()) {
      problem(at + "/keys", "a track needs at least one key");
      return false;
    }
    track.keys.resize(keys->size());
    for (size_t i = 0; i < keys->size(); ++i) {
      const json& k = (*keys)[i];
      std::string keyAt = at + "/keys/" + std::to_string(i);
      if (!k.is_array() || k.size() != 2) {
        problem(keyAt, "expected a key [time, [x, y, z]]");
        ok = false;
        continue;
      }
      Keyframe& key = track.keys[i];
      if (readNumber(k[0], keyAt + "/0", key.time)) {
        // Both ends are allowed: in a 2 second clip, keys at 0 and 2 pass. An unknown length lifts
        // only the upper bound; a negative time is refused either way.
        if (key.time < 0.0f || (length >= 0.0f && key.time > length)) {
          problem(keyAt + "/0", "key time " + formatNumber(key.time) +
                                    " lies outside the clip (0 to " +
                                    formatNumber(length < 0.0f ? 0.0f : length) + " s)");
          ok = false;
        } else if (i > 0 && key.time <= track.keys[i - 1].time) {
          // Sampling finds its place among the keys by binary search, which needs them in order.
          // Equal times are refused too: with keys at 0, 0.5 and 0.5 the third is reported.
          problem(keyAt + "/0", "key times must increase: " + formatNumber(key.time) + " follows " +
                                    formatNumber(track.keys[i - 1].time));
          ok = false;
        }
      } else {
        ok = false;
      }
      // Done for every property, though only rotation tracks use the quaternion. The angles stay
      // in `value` because toJson() writes those, not the quaternion.
      if (readVec3(k[1], keyAt + "/1", key.value))
        key.rotation = Quat::euler(key.value);
      else
        ok = false;
    }
    return ok;
  }

 private:
  // Held by reference, so the sink has to outlive the parser. It does in parse(), where the parser
  // is a local and the sink a parameter.
  const AnimatorController::ProblemSink& report_;
  bool failed_ = false;
};

// The first match wins, and the duplicate checks in parse() build on that: with names run, idle,
// run, looking up entry 2 gives 0, which differs from its own index, so it is reported. Entries
// not read yet have empty names and cannot match, as readName() accepts no empty name.
template <class T>
int indexByName(const std::vector<T>& items, std::string_view name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

int AnimatorController::findState(std::string_view name) const {
  return indexByName(states_, name);
}

int AnimatorController::findTrigger(std::string_view name) const {
  return indexByName(triggers_, name);
}

// Problem paths start at `value` itself, empty for the whole value and otherwise beginning with
// "/", so a caller can put its own path in front. An empty `sourcePath` marks an inline
// controller.
std::shared_ptr<const AnimatorController> AnimatorController::parse(
    const json& value, const ProblemSink& report, std::string sourcePath,
    const std::filesystem::path& assetsDir) {
  ControllerParser p(report);
  if (!value.is_object()) {
    p.problem("", "expected an animator controller object");
    return nullptr;
  }
  p.checkKeys(value, "", {"clips", "states", "default", "triggers", "model"}, "controller");
  std::shared_ptr<AnimatorController> c(new AnimatorController);
  c->sourcePath_ = std::move(sourcePath);
  // Kept aside because the written clips are read into clips_ from slot 0 up; the model's are
  // appended behind them. With a model named, "clips" may be left out altogether.
  std::vector<AnimationClip> modelClips;
  if (auto m = value.find("model"); m != value.end()) {
    // Anything but a string becomes an empty path and gets the same message as a path that leaves
    // the folder.
    const std::filesystem::path relative = m->is_string() ? m->get<std::string>() : "";
    // Normalizing first exposes a climb in the middle: a/../../b becomes ../b and is refused,
    // while a/../b becomes b and passes.
    if (relative.empty() || relative.is_absolute() ||
        relative.lexically_normal().string().rfind("..", 0) == 0) {
      p.problem("/model", "expected a model file path below the assets folder");
    } else {
      std::string error;
      auto model = loadModelFile((assetsDir / relative).lexically_normal(), error);
      if (!model)
        p.problem("/model", error);
      else
        modelClips = clipsFromModel(*model);
    }
  }

  // Clip names first, then states, whose references may point forward.
  if (const json* clips = p.findArray(value, "clips", "", !value.contains("model"))) {
    c->clips_.resize(clips->size());
    for (size_t i = 0; i < clips->size(); ++i) {
      std::string at = "/clips/" + std::to_string(i);
      // readClip() has to come first, as it fills in the name that is looked up. A clip that
      // failed to read is not checked for a repeated name.
      if (p.readClip((*clips)[i], at, c->clips_[i]) &&
          indexByName(c->clips_, c->clips_[i].name) != static_cast<int>(i))
        p.problem(at + "/name", "clip name " + inQuotes(c->clips_[i].name) + " is used twice");
    }
  }
  for (AnimationClip& clip : modelClips) {
    // Model clips added in earlier passes are in clips_ by now, so a name repeated within the
    // model is caught here too. The look-up comes before the move below, which may empty the name.
    if (indexByName(c->clips_, clip.name) >= 0)
      p.problem("/clips", "clip name " + inQuotes(clip.name) + " is also a clip of the model");
    c->clips_.push_back(std::move(clip));
  }

  const json* states = p.findArray(value, "states", "", true);
  if (states && states->empty()) p.problem("/states", "a controller needs at least one state");
  if (states) {
    c->states_.resize(states->size());
    for (size_t i = 0; i < states->size(); ++i) {
      const json& s = (*states)[i];
      std::string at = "/states/" + std::to_string(i);
      if (!s.is_object()) {
        p.problem(at, "expected a state object");
        continue;
      }
      if (p.readName(s, "name", at, c->states_[i].name) &&
          indexByName(c->states_, c->states_[i].name) != static_cast<int>(i))
        p.problem(at + "/name", "state name " + inQuotes(c->states_[i].name) + " is used twice");
    }
    // A second pass, once all names are in place: state 0 may give state 1 as its "next", which a
    // single pass would look up while that name was still empty.
    for (size_t i = 0; i < states->size(); ++i) {
      const json& s = (*states)[i];
      if (!s.is_object()) continue;
      std::string at = "/states/" + std::to_string(i);
      AnimatorState& state = c->states_[i];
      p.checkKeys(s, at, {"name", "clip", "loop", "speed", "next"}, "state");
      std::string clip;
      if (p.readName(s, "clip", at, clip)) {
        state.clip = indexByName(c->clips_, clip);
        if (state.clip < 0) {
          p.problem(at + "/clip", "no clip named " + inQuotes(clip));
          state.clip = 0;
        }
      }
      // Read before "next", whose check depends on it.
      p.readFlag(s, "loop", at, state.loop);
      // Zero and negative speeds are accepted. At those Animator::advance() does not go on to the
      // next state.
      if (auto sp = s.find("speed"); sp != s.end()) p.readNumber(*sp, at + "/speed", state.speed);
      // readName() reports a missing key as a problem, so this optional one is looked for first.
      if (s.contains("next")) {
        std::string next;
        if (p.readName(s, "next", at, next)) {
          state.next = c->findState(next);
          // Animator::advance() returns from a looping state before it looks at `next`, and
          // Animator::update() merely counts frames in a looping state on the strength of its
          // never ending. Allowing both would give a reference that is never followed.
          if (state.next < 0)
            p.problem(at + "/next", "no state named " + inQuotes(next));
          else if (state.loop)
            p.problem(at + "/next", "a looping state never ends, so it cannot have a next state");
        }
      }
    }
  }

  if (!value.contains("default")) {
    p.problem("/default", "missing default (the name of the state played first)");
  } else {
    std::string name;
    if (p.readName(value, "default", "", name)) {
      // Works on the unfinished controller because every state name has been read by this point.
      c->defaultState_ = c->findState(name);
      if (c->defaultState_ < 0) p.problem("/default", "no state named " + inQuotes(name));
    }
  }

  if (const json* triggers = p.findArray(value, "triggers", "", false)) {
    c->triggers_.resize(triggers->size());
    for (size_t i = 0; i < triggers->size(); ++i) {
      const json& t = (*triggers)[i];
      std::string at = "/triggers/" + std::to_string(i);
      if (!t.is_object()) {
        p.problem(at, "expected a trigger object");
        continue;
      }
      AnimatorTrigger& trigger = c->triggers_[i];
      p.checkKeys(t, at, {"name", "state", "from", "fade"}, "trigger");
      if (p.readName(t, "name", at, trigger.name) &&
          indexByName(c->triggers_, trigger.name) != static_cast<int>(i))
        p.problem(at + "/name", "trigger name " + inQuotes(trigger.name) + " is used twice");
      std::string target;
      if (p.readName(t, "state", at, target)) {
        trigger.state = c->findState(target);
        if (trigger.state < 0) {
          p.problem(at + "/state", "no state named " + inQuotes(target));
          trigger.state = 0;
        }
      }
      // Left out or given as [], it leaves trigger.from empty, which Animator::setTrigger() takes
      // to mean that the trigger applies from any state.
      if (const json* from = p.findArray(t, "from", at, false)) {
        for (size_t k = 0; k < from->size(); ++k) {
          std::string fromAt = at + "/from/" + std::to_string(k);
          const json& f = (*from)[k];
          // The type is tested first because get<std::string>() throws on anything but a string.
          int state = f.is_string() ? c->findState(f.get<std::string>()) : -1;
          if (!f.is_string())
            p.problem(fromAt, "expected a state name");
          else if (state < 0)
            p.problem(fromAt, "no state named " + inQuotes(f.get<std::string>()));
          else
            trigger.from.push_back(state);
        }
      }
      // A share of the target clip's length, not seconds: Animator::crossFadeTo() multiplies the
      // two, so 0.25 into a 2 second clip gives a fade of 0.5 clip seconds. At 0 the state is
      // switched at once.
      if (auto fade = t.find("fade"); fade != t.end()) {
        if (p.readNumber(*fade, at + "/fade", trigger.fade) && trigger.fade < 0.0f)
          p.problem(at + "/fade", "fade must be 0 or more, got " + formatNumber(trigger.fade));
      }
    }
  }

  if (p.failed()) return nullptr;
  return c;
}

// Turns indices back into the names parse() looks up. Clips that came from a model are written out
// in full and no "model" key is added; with both present, parse() would report those clip names as
// clashing with the model's.
void AnimatorController::toJson(json& out) const {
  json clips = json::array();
  for (const AnimationClip& clip : clips_) {
    json tracks = json::array();
    for (const AnimationTrack& track : clip.tracks) {
      json keys = json::array();
      for (const Keyframe& k : track.keys)
        keys.push_back(json::array({k.time, json::array({k.value.x, k.value.y, k.value.z})}));
      tracks.push_back({{"node", track.nodePath},
                        {"property", animatedPropertyName(track.property)},
                        {"keys", std::move(keys)}});
      // Blended tracks need no key, since readTrack() leaves `step` false without one.
      if (track.step) tracks.back()["interpolation"] = "step";
    }
    clips.push_back({{"name", clip.name}, {"length", clip.length}, {"tracks", std::move(tracks)}});
  }
  json states = json::array();
  for (const AnimatorState& s : states_) {
    json state = {
        {"name", s.name}, {"clip", clips_[s.clip].name}, {"loop", s.loop}, {"speed", s.speed}};
    // Left out rather than written as null, which readName() would refuse.
    if (s.next >= 0) state["next"] = states_[s.next].name;
    states.push_back(std::move(state));
  }
  json triggers = json::array();
  for (const AnimatorTrigger& t : triggers_) {
    json trigger = {{"name", t.name}, {"state", states_[t.state].name}};
    if (!t.from.empty()) {
      json from = json::array();
      for (int f : t.from) from.push_back(states_[f].name);
      trigger["from"] = std::move(from);
    }
    if (t.fade > 0.0f) trigger["fade"] = t.fade;
    triggers.push_back(std::move(trigger));
  }
  // The default can be indexed unchecked because parse() returns no controller whose default state
  // was not found.
  out = {{"clips", std::move(clips)},
         {"states", std::move(states)},
         {"default", states_[defaultState_].name},
         {"triggers", std::move(triggers)}};
}

namespace {

using ControllerPtr = std::shared_ptr<const AnimatorController>;

// Controller files already read, by full path. Entries are weak so that an edited file is read
// afresh once nothing uses the old version; the write time catches edits made meanwhile.
class ControllerFileCache {
 public:
  // One cache for the process, created on first use; the language makes that first call
  // thread-safe.
  static ControllerFileCache& instance() {
    static ControllerFileCache cache;
    return cache;
  }

  // Returns null for an unknown path, a different write time or a controller no one holds any
  // longer. In each case the caller reads the file again, and store() then overwrites the entry.
  // lock() tests and takes ownership in one step, so the controller cannot vanish in between.
  ControllerPtr find(const std::string& key, std::filesystem::file_time_type written) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.written != written) return nullptr;
    return it->second.controller.lock();
  }

  void store(const std::string& key, std::filesystem::file_time_type written,
             const ControllerPtr& controller) {
    std::lock_guard lock(mutex_);
    entries_[key] = Entry{controller, written};
  }

 private:
  struct Entry {
    std::weak_ptr<const AnimatorController> controller;
    std::filesystem::file_time_type written;
  };
  // Held for a single find or store, not while a file is read. Two threads that miss on the same
  // file each parse it and the later store wins; both controllers stay valid for their holders.
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// Below the assets folder and nowhere else.
bool isAssetPath(const std::string& text) {
  if (text.empty()) return false;
  std::filesystem::path p(text);
  // On Windows is_absolute() is false for "/a.json" and "C:a.json", yet joining such a path to the
  // assets folder can drop part or all of that folder.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Compares whole path parts, so "a..b.json" passes. Any ".." part is refused, even in
  // "a/../b.json", which would stay inside; the "model" path in parse() is more lenient there.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

ControllerPtr loadControllerFile(const std::string& relative, FieldReadContext& ctx) {
  const std::string at = ctx.jsonPath();
  if (!isAssetPath(relative)) {
    ctx.problemAt(
        at, inQuotes(relative) + " is not an animation file path (a path below the assets folder)");
    return nullptr;
  }
  std::filesystem::path file = (ctx.library().assetsDir() / relative).lexically_normal();
  std::error_code error;
  // Taken before the text is read. If the file is saved in between, the entry holds the older time
  // and the next load reads it afresh; taken afterwards, old text could be filed under the new
  // time. The error_code form makes a missing file a reported problem, not an exception.
  auto written = std::filesystem::last_write_time(file, error);
  if (error) {
    ctx.problemAt(at, "animation file " + inQuotes(relative) + " not found (looked for " +
                          file.string() + ")");
    return nullptr;
  }
  // Built from the normalized path, so "anims/./a.json" and "anims/a.json" share an entry.
  const std::string key = file.string();
  if (ControllerPtr cached = ControllerFileCache::instance().find(key, written)) return cached;

  std::string text, problem;
  if (!readTextFile(file, text, problem)) {
    ctx.problemAt(at, "animation file " + inQuotes(relative) + " " + problem + " (" + key + ")");
    return nullptr;
  }
  json value;
  if (!parseContentJson(text, value, problem)) {
    ctx.problemAt(at, relative + ": " + problem);
    return nullptr;
  }
  ControllerPtr controller = AnimatorController::parse(
      value,
      [&](const std::string& path, const std::string& message) {
        // The problem is placed at the field that names the file, and the path inside the file
        // goes into the text, as in "anims/a.json: /clips/0/length: ...". An empty path is shown
        // as "/".
        ctx.problemAt(at, relative + ": " + (path.empty() ? "/" : path) + ": " + message);
      },
      relative, ctx.library().assetsDir());
  // Failures are not stored, so each field naming a broken file reads it again and reports the
  // problems at its own place.
  if (controller) ControllerFileCache::instance().store(key, written, controller);
  return controller;
}

// Returns false only for a value that is neither null, an object nor a string. A controller that
// was refused still returns true, with the field left null.
bool readControllerField(const json& value, void* field, FieldReadContext& ctx) {
  auto& out = *static_cast<ControllerPtr*>(field);
  // Cleared first, so a failed read does not leave the previous controller in the field.
  out.reset();
  if (value.is_null()) return true;
  if (value.is_object()) {
    const std::string at = ctx.jsonPath();
    out = AnimatorController::parse(
        value,
        [&](const std::string& path, const std::string& message) {
          ctx.problemAt(at + path, message);
        },
        {}, ctx.library().assetsDir());
    // Problems are already reported with their own paths; no "expected ..." after them.
    return true;
  }
  if (value.is_string()) {
    out = loadControllerFile(value.get<std::string>(), ctx);
    return true;
  }
  return false;
}

// A controller read from a file goes out as its path, leaving the contents in that file; an inline
// one is written whole.
void writeControllerField(const void* field, json& out) {
  const auto& controller = *static_cast<const ControllerPtr*>(field);
  if (!controller)
    out = nullptr;
  else if (!controller->sourcePath().empty())
    out = controller->sourcePath();
  else
    controller->toJson(out);
}

}  // namespace

const FieldCodec& FieldCodecFor<ControllerPtr>::get() {
  // Copying a field copies the pointer, so both animators share one controller. That works because
  // it is const and the playing state lives in each Animator. The node remap goes unused, as
  // tracks name their nodes by path and hold no node pointers.
  static const FieldCodec codec{
      "animator controller (object, animation file path or null)", &readControllerField,
      &writeControllerField, [](const void* from, void* to, const NodeRemap&) {
        *static_cast<ControllerPtr*>(to) = *static_cast<const ControllerPtr*>(from);
      }};
  return codec;
}

}  // namespace engine
