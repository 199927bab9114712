// A read-only view of one value inside the packed form of a content file (MessagePack bytes, see
// ContentJson.h), walked in place: the content loader builds node trees straight from the bytes
// instead of first building a JSON document of a few hundred thousand small allocations. The
// bytes are checked whole once (checkPackedBody) before any view is made of them, so the views
// themselves never check bounds. Objects' keys lie in ascending order, as the JSON document
// keeps them, so a walk meets members in the order a walk of the document would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace engine {

namespace packed {

// The part of a value before its payload: its kind, how many bytes the tag and its length or
// number take, and for strings their length in bytes, for arrays and objects their element or
// member count.
enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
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

// The bytes after the tag that belong to the head; -1 for a tag the view does not walk.
int headExtra(uint8_t tag);

// Only for a tag headExtra accepts, with its extra bytes in reach.
inline Head headOf(const uint8_t* p) {
  const uint8_t tag = *p;
  if (tag <= 0x7f) return {Kind::Unsigned, 1, 0};
  if (tag >= 0xe0) return {Kind::Integer, 1, 0};
  if (tag <= 0x8f) return {Kind::Object, 1, tag & 0x0fu};
  if (tag <= 0x9f) return {Kind::Array, 1, tag & 0x0fu};
  if (tag <= 0xbf) return {Kind::String, 1, tag & 0x1fu};
  switch (tag) {
    case 0xc0:
      return {Kind::Null, 1, 0};
    case 0xc2:
    case 0xc3:
      return {Kind::Boolean, 1, 0};
    case 0xca:
      return {Kind::Float, 5, 0};
    case 0xcb:
      return {Kind::Float, 9, 0};
    case 0xcc:
    case 0xcd:
    case 0xce:
    case 0xcf:
      return {Kind::Unsigned, static_cast<uint8_t>(1 + (1 << (tag - 0xcc))), 0};
    case 0xd0:
    case 0xd1:
    case 0xd2:
    case 0xd3:
      return {Kind::Integer, static_cast<uint8_t>(1 + (1 << (tag - 0xd0))), 0};
    case 0xd9:
      return {Kind::String, 2, p[1]};
    case 0xda:
      return {Kind::String, 3, readBigEndian(p + 1, 2)};
    case 0xdb:
      return {Kind::String, 5, readBigEndian(p + 1, 4)};
    case 0xdc:
      return {Kind::Array, 3, readBigEndian(p + 1, 2)};
    case 0xdd:
      return {Kind::Array, 5, readBigEndian(p + 1, 4)};
    case 0xde:
      return {Kind::Object, 3, readBigEndian(p + 1, 2)};
    default:  // 0xdf
      return {Kind::Object, 5, readBigEndian(p + 1, 4)};
  }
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
