// The codecs of the built-in field types: JSON booleans, numbers, strings, [x, y(, z)] arrays,
// node paths, template resource paths, and lists of them.
#include "engine/scene/Reflection.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldReadContext.h"
#include "engine/scene/JsonRef.h"
#include "engine/scene/PackedValue.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/Template.h"

namespace engine {

using nlohmann::json;

std::unique_ptr<Component> ComponentType::create() const {
  return create_();
}

// Searches in the order the fields were added and compares names exactly; the first match wins.
// The pointer goes into the type's own vector, so a later addField may leave it dangling.
const FieldInfo* ComponentType::findField(std::string_view name) const {
  for (const FieldInfo& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

namespace {

// One element type: how a value (a JsonRef or a PackedValue) becomes a T.
template <class T>
struct Element;

template <>
struct Element<bool> {
  static constexpr const char* name = "boolean";
  template <class V>
  static bool read(const V& v, bool& out, FieldReadContext&) {
    if (!v.isBoolean()) return false;
    out = v.boolean();
    return true;
  }
  static json write(bool v) { return v; }
};

template <>
struct Element<int> {
  static constexpr const char* name = "integer";
  template <class V>
  static bool read(const V& v, int& out, FieldReadContext&) {
    // A number held as a float is refused even when it is whole: 3.0 packed as a float has
    // Kind::Float, not an integer kind.
    if (v.isNumberInteger()) {
      const long long n = v.integer();
      // Compared as 64-bit before narrowing, so 3000000000 is refused instead of turning into some
      // other int. The field keeps its old value on refusal.
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
      out = static_cast<int>(n);
      return true;
    }
    return false;
  }
  static json write(int v) { return v; }
};

template <>
struct Element<float> {
  static constexpr const char* name = "number";
  template <class V>
  static bool read(const V& v, float& out, FieldReadContext&) {
    // Integers pass too, so content may write 2 for 2.0.
    if (!v.isNumber()) return false;
    const double d = v.number();
    // Converting a double beyond float's range is undefined behaviour, so 1e39 is refused here
    // along with NaN and infinities.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
  }
  static json write(float v) { return v; }
};

template <>
struct Element<std::string> {
  static constexpr const char* name = "string";
  template <class V>
  static bool read(const V& v, std::string& out, FieldReadContext&) {
    if (!v.isString()) return false;
    out = v.text();
    return true;
  }
  static json write(const std::string& v) { return v; }
};

template <>
struct Element<Vec2> {
  static constexpr const char* name = "[x, y]";
  template <class V>
  static bool read(const V& v, Vec2& out, FieldReadContext& ctx) {
    // The size is tested before at(), which on a packed value steps through the bytes and needs
    // the element to exist.
    if (!v.isArray() || v.size() != 2) return false;
    return Element<float>::read(v.at(0), out.x, ctx) && Element<float>::read(v.at(1), out.y, ctx);
  }
  static json write(Vec2 v) { return json::array({v.x, v.y}); }
};

template <>
struct Element<Vec3> {
  static constexpr const char* name = "[x, y, z]";
  template <class V>
  static bool read(const V& v, Vec3& out, FieldReadContext& ctx) {
    if (!v.isArray() || v.size() != 3) return false;
    float xyz[3];
    bool ok = true;
    // One walk over the elements, where at(0), at(1), at(2) would each step again over those
    // before. After a failure the remaining entries of xyz stay unset, which is why they are read
    // only once ok is known to be true.
    v.forEachElement(
        [&](size_t i, const V& e) { ok = ok && Element<float>::read(e, xyz[i], ctx); });
    if (!ok) return false;
    out = Vec3{xyz[0], xyz[1], xyz[2]};
    return true;
  }
  static json write(Vec3 v) { return json::array({v.x, v.y, v.z}); }
};

template <>
struct Element<SceneNode*> {
  static constexpr const char* name = "node path (string or null)";
  template <class V>
  static bool read(const V& v, SceneNode*& out, FieldReadContext& ctx) {
    // Cleared first, so the field is null both for a null in content and until the deferred path
    // is resolved.
    out = nullptr;
    if (v.isNull()) return true;
    if (!v.isString()) return false;
    // Hands over the address of the field itself, so the field must not move before the context
    // fills it. True here means only that the value had the right type, not that the node exists.
    ctx.deferNode(&out, std::string(v.text()));
    return true;
  }
  static json write(const SceneNode* v) { return v ? json(v->path()) : json(nullptr); }
};

template <>
struct Element<const Template*> {
  static constexpr const char* name = "template path (string or null)";
  template <class V>
  static bool read(const V& v, const Template*& out, FieldReadContext& ctx) {
    out = nullptr;
    if (v.isNull()) return true;
    if (!v.isString()) return false;
    // Looked up during the read, unlike a node path, so no address is kept. The result is true
    // whatever pointer comes back; false stands for a wrong value type only.
    out = ctx.resolveTemplate(v.text());
    return true;
  }
  static json write(const Template* v) { return v ? json(v->resourcePath()) : json(nullptr); }
};

template <class T>
T copyValue(const T& v, const NodeRemap&) {
  return v;
}
// Chosen over the template above for SceneNode* because a plain function wins an equal match. Both
// must stand before the codecs that call them. Template pointers take the generic one, so copies
// share the same Template.
SceneNode* copyValue(SceneNode* v, const NodeRemap& remap) {
  return remap.map(v);
}

template <class T>
const FieldCodec& scalarCodec() {
  // One codec per T, built on first use and never moved, since each FieldInfo keeps a pointer to
  // it. The void pointers must point to a T. Both readers go through the same Element<T>::read, so
  // JSON and packed content follow the same rules.
  static const FieldCodec codec{
      Element<T>::name,
      [](const json& v, void* f, FieldReadContext& ctx) {
        return Element<T>::read(JsonRef(v), *static_cast<T*>(f), ctx);
      },
      [](const void* f, json& out) { out = Element<T>::write(*static_cast<const T*>(f)); },
      [](const void* from, void* to, const NodeRemap& remap) {
        *static_cast<T*>(to) = copyValue(*static_cast<const T*>(from), remap);
      },
      [](const PackedValue& v, void* f, FieldReadContext& ctx) {
        return Element<T>::read(v, *static_cast<T*>(f), ctx);
      }};
  return codec;
}

// A list read element by element, each at its own JSON path.
template <class T, class V>
bool readList(const V& v, void* f, FieldReadContext& ctx) {
  // Tested before the field is touched: a value that is no array leaves the old list as it was.
  if (!v.isArray()) return false;
  auto& out = *static_cast<std::vector<T>*>(f);
  // Sized first: node slots handed to the context must not move afterwards.
  out.assign(v.size(), T{});
  // Length of the path to the list itself. Element indexes are put after it, and truncating to it
  // at the end restores the path for whatever is read next.
  const size_t base = ctx.jsonPath().size();
  bool ok = true;
  v.forEachElement([&](size_t i, const V& e) {
    ctx.setJsonPathElement(base, i);
    // Node elements are read in place because their address is handed on. The others go through a
    // local, since std::vector<bool> has no bool& to give. A refused element keeps its default and
    // the rest are still read: [1, "x", 3] as integers leaves 1, 0, 3 and returns false.
    if constexpr (std::is_same_v<T, SceneNode*>) {
      ok = Element<T>::read(e, out[i], ctx) && ok;
    } else {
      T element{};
      if (Element<T>::read(e, element, ctx))
        out[i] = element;
      else
        ok = false;
    }
  });
  ctx.truncateJsonPath(base);
  return ok;
}

template <class T>
const FieldCodec& listCodec() {
  // Static because the codec keeps only the c_str() pointer, and declared first because the
  // codec's initialiser uses it. For int it reads "list of integer".
  static const std::string typeName = std::string("list of ") + Element<T>::name;
  static const FieldCodec codec{
      typeName.c_str(),
      [](const json& v, void* f, FieldReadContext& ctx) { return readList<T>(JsonRef(v), f, ctx); },
      [](const void* f, json& out) {
        // Set explicitly so that an empty list is written as [] and not null.
        out = json::array();
        for (const auto& e : *static_cast<const std::vector<T>*>(f))
          out.push_back(Element<T>::write(e));
      },
      [](const void* from, void* to, const NodeRemap& remap) {
        const auto& src = *static_cast<const std::vector<T>*>(from);
        auto& dst = *static_cast<std::vector<T>*>(to);
        if constexpr (std::is_same_v<T, SceneNode*>) {
          dst.clear();
          dst.reserve(src.size());
          for (const auto& e : src) dst.push_back(copyValue(e, remap));
        } else {
          dst = src;  // nothing to follow: a template's copies are made by the thousand
        }
      },
      [](const PackedValue& v, void* f, FieldReadContext& ctx) { return readList<T>(v, f, ctx); }};
  return codec;
}

}  // namespace

namespace detail {
// A null returns true without ever calling assign, so the caller must clear its slot beforehand.
// Otherwise assign is deferred with the path, and whatever it captured must stay valid until then.
bool readComponentPath(const json& v, FieldReadContext& ctx, std::string wanted,
                       std::function<bool(SceneNode*)> assign) {
  if (v.is_null()) return true;
  if (!v.is_string()) return false;
  ctx.deferComponent(v.get<std::string>(), std::move(assign), std::move(wanted));
  return true;
}
// Only the node's path is written, not which component on it; reading finds the component again by
// its type.
void writeComponentPath(const Component* c, json& out) {
  out = c ? json(nodeOf(c)->path()) : json(nullptr);
}
// This and the small helpers below exist because the header's templates see NodeRemap, Component
// and json as forward declarations only.
SceneNode* remapNode(SceneNode* node, const NodeRemap& remap) {
  return remap.map(node);
}
SceneNode* nodeOf(const Component* c) {
  return &c->node();
}
bool isArray(const json& v) {
  return v.is_array();
}
size_t arraySize(const json& v) {
  return v.size();
}
// The caller must have checked that the value is an array and index is below its size, as
// operator[] on a const json does not check.
bool readComponentPathAt(const json& array, size_t index, FieldReadContext& ctx, std::string wanted,
                         std::function<bool(SceneNode*)> assign) {
  // A copy, since the context's path changes on the next line and is put back from this one, also
  // when the read fails.
  const std::string base = ctx.jsonPath();
  ctx.setJsonPathAt(base, index);
  bool ok = readComponentPath(array[index], ctx, std::move(wanted), std::move(assign));
  ctx.setJsonPath(base);
  return ok;
}
void startArray(json& out) {
  out = json::array();
}
// A null component is appended as null, so the other entries keep their positions.
void appendComponentPath(const Component* c, json& out) {
  json one;
  writeComponentPath(c, one);
  out.push_back(std::move(one));
}

// Checks only that the value is an integer; the range is left to the caller, which knows the
// enumeration's underlying type.
bool readEnumValue(const json& value, long long& out) {
  if (!value.is_number_integer()) return false;
  out = value.get<long long>();
  return true;
}
void writeEnumValue(long long value, json& out) {
  out = value;
}
}  // namespace detail

// These define the get() functions the header declares, which keeps the codec templates and the
// full JSON header out of it.
#define ENGINE_SCALAR_CODEC(T)                \
  const FieldCodec& FieldCodecFor<T>::get() { \
    return scalarCodec<T>();                  \
  }
#define ENGINE_LIST_CODEC(T)                               \
  const FieldCodec& FieldCodecFor<std::vector<T>>::get() { \
    return listCodec<T>();                                 \
  }

// A new type here needs an Element<T> above, a FieldCodecFor declaration in the header and a line
// in this list; a list codec needs its own declaration and line.
ENGINE_SCALAR_CODEC(bool)
ENGINE_SCALAR_CODEC(int)
ENGINE_SCALAR_CODEC(float)
ENGINE_SCALAR_CODEC(std::string)
ENGINE_SCALAR_CODEC(Vec2)
ENGINE_SCALAR_CODEC(Vec3)
ENGINE_SCALAR_CODEC(SceneNode*)
ENGINE_SCALAR_CODEC(const Template*)
ENGINE_LIST_CODEC(bool)
ENGINE_LIST_CODEC(int)
ENGINE_LIST_CODEC(float)
ENGINE_LIST_CODEC(std::string)
ENGINE_LIST_CODEC(Vec3)
ENGINE_LIST_CODEC(SceneNode*)
ENGINE_LIST_CODEC(const Template*)

}  // namespace engine
