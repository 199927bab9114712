// The reader walks the text without recursion and stops one level past the deepest nesting
// allowed, so a hostile file never reaches a recursive copy or loader; the nesting scan (the
// bytes once, skipping strings with their escapes) then says where, and is asked only when the
// walk has stopped.
#include "engine/scene/ContentJson.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/scene/PackedValue.h"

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
    json* v = place(kind);
    stack_.push_back(Frame{v, nullptr});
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

// The packed form's header: a tag with the format's version, then the JSON text's length in
// bytes and its hash (host byte order: a packed form is made and read by one build).
constexpr char kPackedTag[8] = {'G', 'W', 'P', 'A', 'C', 'K', '1', '\n'};
constexpr size_t kPackedHeaderBytes = sizeof(kPackedTag) + 2 * sizeof(uint64_t);

// Same types and same values all through: 0 read as an unsigned integer is not the -0 a text
// wrote, and a float keeps its sign bit.
bool sameValue(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::value_t::array: {
      const auto& x = a.get_ref<const json::array_t&>();
      const auto& y = b.get_ref<const json::array_t&>();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!sameValue(x[i], y[i])) return false;
      return true;
    }
    case json::value_t::object: {
      const auto& x = a.get_ref<const json::object_t&>();
      const auto& y = b.get_ref<const json::object_t&>();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || !sameValue(i->second, j->second)) return false;
      return true;
    }
    case json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
      return a == b;
  }
}

// A view of a packed value without the header; false for anything the view cannot walk.
bool viewPackedValue(std::string_view bytes, PackedValue::Index& index, PackedValue& out) {
  if (!checkPackedBody(bytes, kMaxContentNesting, index)) return false;
  out = PackedValue(index);
  return true;
}

bool readPackedValue(std::string_view bytes, json& out) {
  PackedValue::Index index;
  PackedValue top;
  if (!viewPackedValue(bytes, index, top)) return false;
  top.toJson(out);
  return true;
}

}  // namespace

uint64_t hashContentText(std::string_view text) {
  // FNV-1a over 8-byte words, then the tail byte by byte: about a byte per instruction, and
  // any edit of a content file changes it.
  constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t h = 0xcbf29ce484222325ull ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    h = (h ^ word) * kPrime;
    h ^= h >> 29;
  }
  for (; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(text[i])) * kPrime;
  return h ^ (h >> 32);
}

bool packContentJson(std::string_view jsonText, const nlohmann::json& value, std::string& packed) {
  std::vector<uint8_t> body = json::to_msgpack(value);
  json back;
  if (!readPackedValue(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                       back) ||
      !sameValue(value, back))
    return false;
  const uint64_t length = jsonText.size(), hash = hashContentText(jsonText);
  packed.assign(kPackedTag, sizeof kPackedTag);
  packed.append(reinterpret_cast<const char*>(&length), sizeof length);
  packed.append(reinterpret_cast<const char*>(&hash), sizeof hash);
  packed.append(reinterpret_cast<const char*>(body.data()), body.size());
  return true;
}

bool openPackedContent(std::string_view packed, std::string_view jsonText,
                       PackedValue::Index& index, PackedValue& out) {
  if (packed.size() < kPackedHeaderBytes ||
      std::memcmp(packed.data(), kPackedTag, sizeof kPackedTag) != 0)
    return false;
  uint64_t length, hash;
  std::memcpy(&length, packed.data() + sizeof kPackedTag, sizeof length);
  std::memcpy(&hash, packed.data() + sizeof kPackedTag + sizeof length, sizeof hash);
  if (length != jsonText.size() || hash != hashContentText(jsonText)) return false;
  return viewPackedValue(packed.substr(kPackedHeaderBytes), index, out);
}

bool unpackContentJson(std::string_view packed, std::string_view jsonText, nlohmann::json& out) {
  PackedValue::Index index;
  PackedValue top;
  if (!openPackedContent(packed, jsonText, index, top)) return false;
  top.toJson(out);
  return true;
}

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
