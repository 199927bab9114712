// The reader walks the text without recursion and stops one level past the deepest nesting
// allowed, so a hostile file never reaches a recursive copy or loader; the nesting scan (the
// bytes once, skipping strings with their escapes) then says where, and is asked only when the
// walk has stopped.
#include "engine/scene/ContentJson.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace engine {

namespace {

using nlohmann::json;

// Builds the value in one walk of the text, keeping the JSON pointer of the value being read:
// on a parse error it says where the bad number or token sits, and it notes the first key an
// object names twice (the reader would keep only the last, so a hand-edited or merged file
// could lose a node's components without a word). One walk, because the patch files run to
// hundreds of kilobytes and start-up reads them all.
class ValueBuilder : public nlohmann::json_sax<json> {
 public:
  explicit ValueBuilder(json& root) : root_(root) {}

  std::string errorPath;     // where a parse error stopped the walk; empty while none did
  std::string errorMessage;  // the reader's own words for it
  std::string repeatedPath;  // the first key named twice in one object; empty while none was
  bool tooDeep = false;      // stopped at an array or object nested deeper than allowed

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t& v) override { return put(json::binary_t(std::move(v))); }
  bool start_object(std::size_t) override { return open(json::value_t::object); }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    auto& object = f.value->get_ref<json::object_t&>();
    auto [it, fresh] = object.try_emplace(std::move(k));
    if (!fresh && repeatedPath.empty()) repeatedPath = pathHere(&it->first);
    f.key = &it->first;
    pendingValue_ = &it->second;
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(json::value_t::array); }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    errorMessage = e.what();
    errorPath = pathHere(nullptr);
    return false;
  }

 private:
  struct Frame {
    json* value;
    const std::string* key;  // the object's key being read; null before its first
  };

  bool open(json::value_t kind) {
    if (stack_.size() >= static_cast<size_t>(kMaxContentNesting)) {
      tooDeep = true;
      return false;
    }
    stack_.push_back(Frame{place(kind), nullptr});
    return true;
  }
  // Puts a value where the walk stands: the top, the next element of an array, or the value of
  // the key just read.
  json* place(json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& top = *stack_.back().value;
    if (top.is_array()) {
      auto& elements = top.get_ref<json::array_t&>();
      elements.push_back(std::move(v));
      return &elements.back();
    }
    *pendingValue_ = std::move(v);
    return pendingValue_;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }

  // The pointer of the value being read. An array's open child is its last element; the
  // innermost array's value being read is the next one. `innermostKey` replaces the innermost
  // object's key (the key just named twice).
  std::string pathHere(const std::string* innermostKey) const {
    std::string path;
    for (size_t i = 0; i < stack_.size(); ++i) {
      const Frame& f = stack_[i];
      const bool innermost = i + 1 == stack_.size();
      if (f.value->is_array()) {
        const size_t n = f.value->size();
        path += '/';
        path += std::to_string(innermost ? n : n - 1);
        continue;
      }
      const std::string* k = innermost && innermostKey ? innermostKey : f.key;
      if (!k) continue;
      path += '/';
      for (char c : *k) path += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    return path.empty() ? std::string("/") : path;
  }

  json& root_;
  json* pendingValue_ = nullptr;
  std::vector<Frame> stack_;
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
  json value;
  ValueBuilder builder(value);
  json::sax_parse(text, &builder);
  // Too deep counts before any other fault, wherever in the file that lies.
  if (builder.tooDeep || !builder.errorPath.empty()) {
    const size_t at = findNestingBeyond(text, kMaxContentNesting);
    if (builder.tooDeep || at != std::string_view::npos) {
      problem = "nested deeper than " + std::to_string(kMaxContentNesting) +
                " levels of arrays and objects";
      if (at != std::string_view::npos) problem += " (at byte " + std::to_string(at + 1) + ")";
      return false;
    }
  }
  if (!builder.errorPath.empty()) {
    std::string what = builder.errorMessage;
    // Keep the reader's own words without its internal exception label.
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != what.npos)
      what = what.substr(close + 2);
    problem = builder.errorPath + ": " + what;
    return false;
  }
  if (!builder.repeatedPath.empty()) {
    problem = builder.repeatedPath + ": the key appears twice in one object (only one can count)";
    return false;
  }
  out = std::move(value);
  return true;
}

}  // namespace engine
