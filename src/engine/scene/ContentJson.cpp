// The nesting scan walks the bytes once, skipping strings with their escapes; it runs before
// the JSON reader so that a hostile file never reaches a recursive copy or loader.
#include "engine/scene/ContentJson.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace engine {

namespace {

using nlohmann::json;

// Walks the text keeping the JSON pointer of the value being read. Two walks use it: after a
// failed parse, to say where the bad number or token sits, and after a good one, to find a key
// an object names twice (the reader keeps only the last, so a hand-edited or merged file could
// lose a node's components without a word).
class PathWalk : public nlohmann::json_sax<json> {
 public:
  // Stop at the first key an object repeats (true) or at a parse error (false).
  explicit PathWalk(bool findRepeatedKey) : findRepeatedKey_(findRepeatedKey) {}

  std::string path;  // where the walk stopped; empty while it did not

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(false); }
  bool key(string_t& k) override {
    Frame& f = frames_.back();
    f.key = k;
    f.keyed = true;
    if (findRepeatedKey_ && !f.seen.insert(k).second) return stopHere();
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return findRepeatedKey_ ? false : stopHere();
  }

 private:
  struct Frame {
    bool array = false;
    bool keyed = false;
    size_t index = 0;
    std::string key;
    std::set<std::string> seen;  // keys of this object so far (repeated-key walk only)
  };
  bool stopHere() {
    for (const Frame& f : frames_) {
      if (f.array) {
        path += '/';
        path += std::to_string(f.index);
      } else if (f.keyed) {
        path += '/';
        for (char c : f.key) path += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
      }
    }
    if (path.empty()) path = "/";
    return false;
  }
  bool value() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    return true;
  }
  bool open(bool array) {
    frames_.push_back(Frame{array, false, 0, {}, {}});
    return true;
  }
  bool close() {
    frames_.pop_back();
    return value();
  }
  bool findRepeatedKey_;
  std::vector<Frame> frames_;
};

}  // namespace

size_t findNestingBeyond(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

bool parseContentJson(std::string_view text, nlohmann::json& out, std::string& problem) {
  if (size_t at = findNestingBeyond(text, kMaxContentNesting); at != std::string_view::npos) {
    problem = "nested deeper than " + std::to_string(kMaxContentNesting) +
              " levels of arrays and objects (at byte " + std::to_string(at + 1) + ")";
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    // Keep the reader's own words without its internal exception label.
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != what.npos)
      what = what.substr(close + 2);
    PathWalk walk(false);
    json::sax_parse(text, &walk);
    problem = (walk.path.empty() ? std::string("/") : walk.path) + ": " + what;
    return false;
  }
  PathWalk repeated(true);
  json::sax_parse(text, &repeated);
  if (!repeated.path.empty()) {
    problem = repeated.path + ": the key appears twice in one object (only one can count)";
    return false;
  }
  return true;
}

}  // namespace engine
