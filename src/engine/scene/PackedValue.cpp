// MessagePack as the packer writes it (nlohmann's writer): big-endian lengths and numbers, the
// short forms for small integers, strings, arrays and maps. Binary and extension values never
// come from JSON text, so the check refuses them and the loader falls back to the text.
#include "engine/scene/PackedValue.h"

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

namespace engine {

using packed::Head;
using packed::headOf;
using packed::readBigEndian;

long long PackedValue::integer() const {
  const uint8_t tag = *at_;
  if (tag <= 0x7f) return tag;
  if (tag >= 0xe0) return static_cast<int8_t>(tag);
  const Head h = headOf(at_);
  const uint64_t raw = readBigEndian(at_ + 1, h.bytes - 1u);
  if (h.kind == Kind::Unsigned) return static_cast<long long>(raw);
  switch (tag) {
    case 0xd0:
      return static_cast<int8_t>(raw);
    case 0xd1:
      return static_cast<int16_t>(raw);
    case 0xd2:
      return static_cast<int32_t>(raw);
    default:
      return static_cast<int64_t>(raw);
  }
}

double PackedValue::number() const {
  const uint8_t tag = *at_;
  if (tag == 0xca) {
    const auto bits = static_cast<uint32_t>(readBigEndian(at_ + 1, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  if (tag == 0xcb) {
    const uint64_t bits = readBigEndian(at_ + 1, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  if (kind() == Kind::Unsigned) return static_cast<double>(static_cast<uint64_t>(integer()));
  return static_cast<double>(integer());
}

PackedValue PackedValue::find(std::string_view key) const {
  Walk w = children();
  for (size_t i = 0, n = size(); i < n; ++i) {
    const std::string_view k = w.next().text();
    const PackedValue value = w.next();
    if (k == key) return value;
    if (k > key) break;  // keys ascend
  }
  return {};
}

PackedValue PackedValue::at(size_t index) const {
  Walk w = children();
  for (size_t i = 0; i < index; ++i) w.next();
  return w.next();
}

void PackedValue::toJson(nlohmann::json& out) const {
  using nlohmann::json;
  switch (kind()) {
    case Kind::Null:
      out = nullptr;
      break;
    case Kind::Boolean:
      out = boolean();
      break;
    case Kind::Integer:
      out = static_cast<json::number_integer_t>(integer());
      break;
    case Kind::Unsigned:
      out = static_cast<json::number_unsigned_t>(integer());
      break;
    case Kind::Float:
      out = number();
      break;
    case Kind::String:
      out = std::string(text());
      break;
    case Kind::Array: {
      out = json::array();
      auto& elements = out.get_ref<json::array_t&>();
      elements.reserve(size());
      forEachElement([&](size_t, PackedValue e) { e.toJson(elements.emplace_back()); });
      break;
    }
    case Kind::Object: {
      out = json::object();
      auto& members = out.get_ref<json::object_t&>();
      forEachMember([&](std::string_view k, PackedValue v) {
        v.toJson(members.emplace_hint(members.end(), std::string(k), json())->second);
      });
      break;
    }
  }
}

bool checkPackedBody(std::string_view bytes, int maxNesting, PackedValue::Index& index) {
  using Kind = PackedValue::Kind;
  const auto* const base = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* const end = base + bytes.size();
  const uint8_t* p = base;
  index.base = base;
  index.containers.clear();
  if (bytes.size() >= UINT32_MAX) return false;
  index.containers.reserve(bytes.size() / 16);
  constexpr uint32_t kTop = UINT32_MAX;
  // One level per open array or object, under one for the top value.
  struct Level {
    uint64_t remaining;  // values still to come (an object's members)
    uint32_t ordinal;    // its number in the index
    bool object;
    bool wantKey;  // an object's next item is a key
    bool hasKey;   // lastKey holds the object's key before
    std::string_view lastKey;
  };
  std::vector<Level> levels;
  levels.reserve(16);
  levels.push_back(Level{1, kTop, false, false, false, {}});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.remaining == 0) {
      if (level.ordinal != kTop) {
        auto& c = index.containers[level.ordinal];
        c.end = static_cast<uint32_t>(p - base);
        c.inside = static_cast<uint32_t>(index.containers.size() - level.ordinal - 1);
      }
      levels.pop_back();
      continue;
    }
    if (!level.object) {
      // Numbers in a row (coordinates, colours, indices) are stepped over in a tight loop.
      while (level.remaining && p < end) {
        const packed::Tag t = packed::kTags[*p];
        if (t.bytes == 0 || t.kind == Kind::String || t.kind == Kind::Array ||
            t.kind == Kind::Object)
          break;
        if (end - p < t.bytes) return false;
        p += t.bytes;
        --level.remaining;
      }
      if (level.remaining == 0) continue;
    }
    if (p >= end) return false;
    const uint8_t headBytes = packed::kTags[*p].bytes;
    if (headBytes == 0 || end - p < headBytes) return false;
    const Head h = headOf(p);
    p += h.bytes;
    if (h.kind == Kind::String && h.count > static_cast<uint64_t>(end - p)) return false;
    if (level.object && level.wantKey) {
      if (h.kind != Kind::String) return false;
      const std::string_view key(reinterpret_cast<const char*>(p), static_cast<size_t>(h.count));
      if (level.hasKey && key <= level.lastKey) return false;
      level.lastKey = key;
      level.hasKey = true;
      level.wantKey = false;
      p += h.count;
      continue;
    }
    --level.remaining;
    level.wantKey = level.object;
    if (h.kind == Kind::String) {
      p += h.count;
    } else if (h.kind == Kind::Array || h.kind == Kind::Object) {
      if (levels.size() > static_cast<size_t>(maxNesting)) return false;
      // Every element takes a byte at least: a count beyond the bytes left is damage.
      if (h.count > static_cast<uint64_t>(end - p)) return false;
      const bool object = h.kind == Kind::Object;
      const auto ordinal = static_cast<uint32_t>(index.containers.size());
      index.containers.push_back({0, 0});
      levels.push_back(Level{h.count, ordinal, object, object, false, {}});
    }
  }
  return p == end;
}

}  // namespace engine
