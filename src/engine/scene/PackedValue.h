// A read-only view of one value inside the packed form of a content file (MessagePack bytes, see
// ContentJson.h), walked in place: the content loader builds node trees straight from the bytes
// instead of first building a JSON document of a few hundred thousand small allocations. The
// bytes are checked whole once (checkPackedBody) before any view is made of them, so the views
// themselves never check bounds. Objects' keys lie in ascending order, as the JSON document
// keeps them, so a walk meets members in the order a walk of the document would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace engine {

namespace packed {

enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

// The part of a value before its payload: its kind, how many bytes the tag and its length or
// number take, and for strings their length in bytes, for arrays and objects their element or
// member count.
struct Head {
  Kind kind;
  uint8_t bytes;
  uint64_t count;
};

inline uint64_t readBigEndian(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// What a value's first byte says: its kind, and how many bytes its head takes (the tag, then
// its length or number), or 0 for a tag the view does not walk (binary, extensions).
struct Tag {
  Kind kind;
  uint8_t bytes;
};
constexpr std::array<Tag, 256> makeTags() {
  std::array<Tag, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = {Kind::Null, 0};  // refused unless set below
  for (int i = 0x00; i <= 0x7f; ++i) t[i] = {Kind::Unsigned, 1};
  for (int i = 0x80; i <= 0x8f; ++i) t[i] = {Kind::Object, 1};
  for (int i = 0x90; i <= 0x9f; ++i) t[i] = {Kind::Array, 1};
  for (int i = 0xa0; i <= 0xbf; ++i) t[i] = {Kind::String, 1};
  for (int i = 0xe0; i <= 0xff; ++i) t[i] = {Kind::Integer, 1};
  t[0xc0] = {Kind::Null, 1};
  t[0xc2] = t[0xc3] = {Kind::Boolean, 1};
  t[0xca] = {Kind::Float, 5};
  t[0xcb] = {Kind::Float, 9};
  t[0xcc] = {Kind::Unsigned, 2};
  t[0xcd] = {Kind::Unsigned, 3};
  t[0xce] = {Kind::Unsigned, 5};
  t[0xcf] = {Kind::Unsigned, 9};
  t[0xd0] = {Kind::Integer, 2};
  t[0xd1] = {Kind::Integer, 3};
  t[0xd2] = {Kind::Integer, 5};
  t[0xd3] = {Kind::Integer, 9};
  t[0xd9] = {Kind::String, 2};
  t[0xda] = {Kind::String, 3};
  t[0xdb] = {Kind::String, 5};
  t[0xdc] = {Kind::Array, 3};
  t[0xdd] = {Kind::Array, 5};
  t[0xde] = {Kind::Object, 3};
  t[0xdf] = {Kind::Object, 5};
  return t;
}

inline constexpr std::array<Tag, 256> kTags = makeTags();

// Only for a tag the check accepted, with its head in reach.
[[gnu::always_inline]] inline Head headOf(const uint8_t* p) {
  const Tag t = kTags[*p];
  uint64_t count = 0;
  switch (*p >> 4) {
    case 0x8:  // fixmap
    case 0x9:  // fixarray
      count = *p & 0x0fu;
      break;
    case 0xa:  // fixstr
    case 0xb:
      count = *p & 0x1fu;
      break;
    case 0xd:  // str 8/16/32, array 16/32, map 16/32
      if (*p >= 0xd9 && *p <= 0xdf) count = readBigEndian(p + 1, t.bytes - 1u);
      break;
    default:
      break;
  }
  return {t.kind, t.bytes, count};
}

}  // namespace packed

class PackedValue {
 public:
  using Kind = packed::Kind;

  // Where each array and object of a packed body ends, numbered in the order they open, so a
  // walk steps over a whole subtree at once. Made by checkPackedBody.
  struct Index {
    struct Container {
      uint32_t end;     // byte offset just past it
      uint32_t inside;  // arrays and objects nested in it, at any depth
    };
    const uint8_t* base = nullptr;
    std::vector<Container> containers;
  };

  // An absent value (a missing member): false in a test, and nothing else may be asked of it.
  PackedValue() = default;
  // The top value of a body checkPackedBody accepted into `index`.
  explicit PackedValue(const Index& index) : at_(index.base), index_(&index), ordinal_(0) {}

  explicit operator bool() const { return at_ != nullptr; }

  Kind kind() const { return packed::headOf(at_).kind; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }
  // Integer: signed or unsigned. Number: any of those or a float.
  bool isNumberInteger() const {
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Unsigned;
  }
  bool isNumber() const { return isNumberInteger() || kind() == Kind::Float; }

  bool boolean() const { return *at_ == 0xc3; }
  // A number as a double / as a signed 64-bit integer (an unsigned one above its range wraps,
  // as the JSON document's conversion does). Integers only for integer().
  double number() const;
  long long integer() const;
  std::string_view text() const {
    const packed::Head h = packed::headOf(at_);
    return {reinterpret_cast<const char*>(at_ + h.bytes), static_cast<size_t>(h.count)};
  }
  // Elements of an array, members of an object; 0 for anything else.
  size_t size() const {
    const packed::Head h = packed::headOf(at_);
    return h.kind == Kind::Array || h.kind == Kind::Object ? static_cast<size_t>(h.count) : 0;
  }

  // fn(index, element) for each element of an array, in order.
  template <class Fn>
  void forEachElement(Fn&& fn) const {
    Walk w = children();
    for (size_t i = 0, n = size(); i < n; ++i) fn(i, w.next());
  }
  // fn(key, value) for each member of an object, keys ascending.
  template <class Fn>
  void forEachMember(Fn&& fn) const {
    Walk w = children();
    for (size_t i = 0, n = size(); i < n; ++i) {
      const std::string_view key = w.next().text();
      fn(key, w.next());
    }
  }
  // The member named `key` of an object, or an absent value.
  PackedValue find(std::string_view key) const;
  // Element `index` of an array (steps over the elements before it).
  PackedValue at(size_t index) const;

  // The same value as a JSON document, for readers that want one.
  void toJson(nlohmann::json& out) const;

 private:
  PackedValue(const uint8_t* at, const Index* index, uint32_t ordinal)
      : at_(at), index_(index), ordinal_(ordinal) {}

  // The values inside an array or object, one after the other.
  class Walk {
   public:
    Walk(const uint8_t* at, const Index* index, uint32_t ordinal)
        : at_(at), index_(index), ordinal_(ordinal) {}
    PackedValue next() {
      const PackedValue v(at_, index_, ordinal_);
      const packed::Head h = packed::headOf(at_);
      if (h.kind == Kind::Array || h.kind == Kind::Object) {
        const Index::Container& c = index_->containers[ordinal_];
        at_ = index_->base + c.end;
        ordinal_ += c.inside + 1;
      } else {
        at_ += h.bytes + (h.kind == Kind::String ? h.count : 0);
      }
      return v;
    }

   private:
    const uint8_t* at_;
    const Index* index_;
    uint32_t ordinal_;  // the number the next array or object has
  };
  Walk children() const { return Walk(at_ + packed::headOf(at_).bytes, index_, ordinal_ + 1); }

  const uint8_t* at_ = nullptr;
  const Index* index_ = nullptr;
  uint32_t ordinal_ = 0;  // for an array or object: its number in the index
};

// True when `bytes` hold exactly one packed value this view can walk, with `index` filled for
// it: every length within the bytes, arrays and objects nested at most `maxNesting` deep,
// objects keyed by strings in strictly ascending order (so no key twice), only the kinds above,
// and under 4 GB.
bool checkPackedBody(std::string_view bytes, int maxNesting, PackedValue::Index& index);

}  // namespace engine
