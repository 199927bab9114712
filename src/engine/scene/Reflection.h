// Field reflection for components: each component type lists its fields once (name, member,
// type). The content loader, the tracer and the inspector read and write fields through it.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/Vec3.h"

namespace engine {

class Component;
class SceneNode;
class Template;
class FieldReadContext;
class NodeRemap;
class PackedValue;

// How one field type is read from content, written to JSON and copied between instances.
struct FieldCodec {
  // Names the expected type in load errors: "float", "list of node path", ...
  const char* typeName;
  // Reads `value` into the field; false when the value does not have the type.
  bool (*read)(const nlohmann::json& value, void* field, FieldReadContext& ctx);
  void (*write)(const void* field, nlohmann::json& out);
  // Copies a template's value to a copy; node references inside the copied tree are remapped.
  void (*copy)(const void* from, void* to, const NodeRemap& remap);
  // Reads the value straight from a packed content file, as `read` would from its JSON; null
  // for codecs that read a JSON value only (the loader then makes one for them).
  bool (*readPacked)(const PackedValue& value, void* field, FieldReadContext& ctx) = nullptr;
};

// The codec of a field type; specialise it for new field types.
template <class T>
struct FieldCodecFor;

template <>
struct FieldCodecFor<bool> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<int> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<float> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::string> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<Vec2> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<Vec3> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<SceneNode*> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<const Template*> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::vector<bool>> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::vector<int>> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::vector<float>> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::vector<std::string>> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::vector<Vec3>> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::vector<SceneNode*>> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<std::vector<const Template*>> {
  static const FieldCodec& get();
};

namespace detail {
// Enumerations are stored in content as their integer values.
bool readEnumValue(const nlohmann::json& value, long long& out);
void writeEnumValue(long long value, nlohmann::json& out);
}  // namespace detail

template <class E>
requires std::is_enum_v<E>
struct FieldCodecFor<E> {
  static const FieldCodec& get() {
    static const FieldCodec codec{"integer (enumeration value)",
                                  [](const nlohmann::json& v, void* f, FieldReadContext&) {
                                    long long n = 0;
                                    // Refused outside the stored integer's range, as a plain
                                    // integer field of that width would be.
                                    using U = std::underlying_type_t<E>;
                                    if (!detail::readEnumValue(v, n) ||
                                        n < static_cast<long long>(std::numeric_limits<U>::min()) ||
                                        n > static_cast<long long>(std::numeric_limits<U>::max()))
                                      return false;
                                    *static_cast<E*>(f) = static_cast<E>(n);
                                    return true;
                                  },
                                  [](const void* f, nlohmann::json& out) {
                                    detail::writeEnumValue(
                                        static_cast<long long>(*static_cast<const E*>(f)), out);
                                  },
                                  [](const void* from, void* to, const NodeRemap&) {
                                    *static_cast<E*>(to) = *static_cast<const E*>(from);
                                  }};
    return codec;
  }
};

// The first component of type U on `n` (null for a null node); defined with SceneNode.
template <class U>
U* componentOn(SceneNode* n);

namespace detail {
// Component references are node paths in content; these do the parts that need the scene types.
bool readComponentPath(const nlohmann::json& value, FieldReadContext& ctx, std::string wanted,
                       std::function<bool(SceneNode*)> assign);
void writeComponentPath(const Component* c, nlohmann::json& out);
// The copy's node for `node`, or `node` itself outside the copied tree.
SceneNode* remapNode(SceneNode* node, const NodeRemap& remap);
SceneNode* nodeOf(const Component* c);
bool isArray(const nlohmann::json& value);
size_t arraySize(const nlohmann::json& value);
// Reads element `index` of an array of node paths, reporting at that element's JSON path.
bool readComponentPathAt(const nlohmann::json& array, size_t index, FieldReadContext& ctx,
                         std::string wanted, std::function<bool(SceneNode*)> assign);
void startArray(nlohmann::json& out);
void appendComponentPath(const Component* c, nlohmann::json& out);
}  // namespace detail

// A reference to another component, given in content as the path of its node. In a copied
// tree it follows the copy's component of the same type.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodecFor<T*> {
  static const FieldCodec& get() {
    // T's own type may still be being described (a component that refers to its own kind), so
    // its name is asked for only while reading.
    static const FieldCodec codec{
        "node path (string or null) to a node with the component",
        [](const nlohmann::json& v, void* f, FieldReadContext& ctx) {
          T** slot = static_cast<T**>(f);
          *slot = nullptr;
          return detail::readComponentPath(v, ctx, T::staticType().name(), [slot](SceneNode* n) {
            *slot = componentOn<T>(n);
            return *slot != nullptr;
          });
        },
        [](const void* f, nlohmann::json& out) {
          detail::writeComponentPath(*static_cast<T* const*>(f), out);
        },
        [](const void* from, void* to, const NodeRemap& remap) {
          T* src = *static_cast<T* const*>(from);
          SceneNode* node = src ? detail::nodeOf(src) : nullptr;
          SceneNode* mapped = node ? detail::remapNode(node, remap) : nullptr;
          *static_cast<T**>(to) = mapped == node ? src : componentOn<T>(mapped);
        }};
    return codec;
  }
};

// A list of component references: node paths in content, each to a node with the component.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodecFor<std::vector<T*>> {
  static const FieldCodec& get() {
    static const FieldCodec codec{
        "list of node paths (string or null) to nodes with the component",
        [](const nlohmann::json& v, void* f, FieldReadContext& ctx) {
          auto& list = *static_cast<std::vector<T*>*>(f);
          if (!detail::isArray(v)) return false;
          // Sized first: the slots handed on must not move.
          list.assign(detail::arraySize(v), nullptr);
          bool ok = true;
          for (size_t i = 0; i < list.size(); ++i) {
            T** slot = &list[i];
            ok = detail::readComponentPathAt(v, i, ctx, T::staticType().name(),
                                             [slot](SceneNode* n) {
                                               *slot = componentOn<T>(n);
                                               return *slot != nullptr;
                                             }) &&
                 ok;
          }
          return ok;
        },
        [](const void* f, nlohmann::json& out) {
          detail::startArray(out);
          const auto& list = *static_cast<const std::vector<T*>*>(f);
          for (const T* c : list) detail::appendComponentPath(c, out);
        },
        [](const void* from, void* to, const NodeRemap& remap) {
          const auto& src = *static_cast<const std::vector<T*>*>(from);
          auto& dst = *static_cast<std::vector<T*>*>(to);
          dst.clear();
          dst.reserve(src.size());
          for (T* c : src) {
            SceneNode* node = c ? detail::nodeOf(c) : nullptr;
            SceneNode* mapped = node ? detail::remapNode(node, remap) : nullptr;
            dst.push_back(mapped == node ? c : componentOn<T>(mapped));
          }
        }};
    return codec;
  }
};

struct FieldInfo {
  std::string name;
  const FieldCodec* codec;
  void* (*address)(Component&);
  const void* constAddress(const Component& c) const { return address(const_cast<Component&>(c)); }
};

class ComponentType {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  ComponentType(std::string name, Factory create) : name_(std::move(name)), create_(create) {}

  const std::string& name() const { return name_; }
  std::unique_ptr<Component> create() const;
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const FieldInfo* findField(std::string_view name) const;
  void addField(FieldInfo f) { fields_.push_back(std::move(f)); }
  // Whether the type has its own frame and physics-step hooks; the loop visits only those.
  bool hasFrameHook() const { return hasFrameHook_; }
  bool hasStepHook() const { return hasStepHook_; }
  void setHooks(bool frame, bool step) {
    hasFrameHook_ = frame;
    hasStepHook_ = step;
  }

 private:
  std::string name_;
  Factory create_;
  std::vector<FieldInfo> fields_;
  bool hasFrameHook_ = true;
  bool hasStepHook_ = true;
  // The execution order a registry last answered for this type, and which registry in which
  // state (0: none): components are created by the ten thousand when a scene's pools fill,
  // and the table is keyed by name.
  friend class ComponentRegistry;
  mutable int cachedOrder_ = 0;
  mutable uint64_t cachedOrderStamp_ = 0;
};

namespace detail {
// The member reached from `o` through a chain of member pointers: `o.*First.*Next...`.
template <auto First, auto... Rest, class O>
constexpr auto& memberAt(O& o) {
  if constexpr (sizeof...(Rest) == 0)
    return o.*First;
  else
    return memberAt<Rest...>(o.*First);
}
}  // namespace detail

// Handed to a component's `describe(TypeBuilder<T>&)` to list its fields.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  // A field of T, or, with a chain of member pointers, a field of an object T holds
  // (`field<&T::lanes, &Lanes::index>("index")`): a component may keep its state in parts of
  // its own and still list every field under its own key, stored once.
  template <auto... Members>
  requires(sizeof...(Members) > 0) TypeBuilder& field(std::string name) {
    using M = std::remove_cvref_t<decltype(detail::memberAt<Members...>(std::declval<T&>()))>;
    type_.addField(FieldInfo{std::move(name), &FieldCodecFor<M>::get(), [](Component& c) -> void* {
                               return &detail::memberAt<Members...>(static_cast<T&>(c));
                             }});
    return *this;
  }

 private:
  ComponentType& type_;
};

template <class T>
ComponentType makeComponentType(const char* name) {
  ComponentType type(name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
  // A hook T does not override is still Component's own: its member pointer says so.
  type.setHooks(!std::is_same_v<decltype(&T::update), void (Component::*)()>,
                !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>);
  TypeBuilder<T> builder(type);
  if constexpr (requires { T::describe(builder); }) T::describe(builder);
  return type;
}

}  // namespace engine

// In a component's class body: declares its reflected type. The component's
// `static void describe(TypeBuilder<T>&)`, which lists its fields, must be public.
#define ENGINE_COMPONENT(T)                              \
 public:                                                 \
  static const ::engine::ComponentType& staticType();    \
  const ::engine::ComponentType& type() const override { \
    return T::staticType();                              \
  }                                                      \
                                                         \
 private:

// The same, with the type defined in the class body: for small components kept in a header.
#define ENGINE_COMPONENT_INLINE(T)                                                  \
 public:                                                                            \
  static const ::engine::ComponentType& staticType() {                              \
    static const ::engine::ComponentType type = ::engine::makeComponentType<T>(#T); \
    return type;                                                                    \
  }                                                                                 \
  const ::engine::ComponentType& type() const override {                            \
    return T::staticType();                                                         \
  }                                                                                 \
                                                                                    \
 private:

// In the component's .cpp file: defines its reflected type under the class name.
#define ENGINE_DEFINE_COMPONENT(T)                                                  \
  const ::engine::ComponentType& T::staticType() {                                  \
    static const ::engine::ComponentType type = ::engine::makeComponentType<T>(#T); \
    return type;                                                                    \
  }
