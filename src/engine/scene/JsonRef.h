// A JSON document's value seen through the same small set of questions as a PackedValue, so
// that the content loader and the field readers are written once and walk either a parsed text
// or the packed bytes of a content file. Only for values whose type was asked first (text() of
// a string, integer() of an integer), as with PackedValue.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

class JsonRef {
 public:
  JsonRef() = default;  // absent
  explicit JsonRef(const nlohmann::json& value) : value_(&value) {}

  explicit operator bool() const { return value_ != nullptr; }
  const nlohmann::json& json() const { return *value_; }

  bool isNull() const { return value_->is_null(); }
  bool isBoolean() const { return value_->is_boolean(); }
  bool isString() const { return value_->is_string(); }
  bool isArray() const { return value_->is_array(); }
  bool isObject() const { return value_->is_object(); }
  bool isNumberInteger() const { return value_->is_number_integer(); }
  bool isNumber() const { return value_->is_number(); }

  bool boolean() const { return value_->get<bool>(); }
  double number() const { return value_->get<double>(); }
  long long integer() const { return value_->get<long long>(); }
  std::string_view text() const { return value_->get_ref<const std::string&>(); }
  size_t size() const { return isArray() || isObject() ? value_->size() : 0; }

  template <class Fn>
  void forEachElement(Fn&& fn) const {
    const auto& elements = value_->get_ref<const nlohmann::json::array_t&>();
    for (size_t i = 0; i < elements.size(); ++i) fn(i, JsonRef(elements[i]));
  }
  template <class Fn>
  void forEachMember(Fn&& fn) const {
    for (const auto& [key, value] : value_->get_ref<const nlohmann::json::object_t&>())
      fn(std::string_view(key), JsonRef(value));
  }
  JsonRef find(std::string_view key) const {
    const auto& members = value_->get_ref<const nlohmann::json::object_t&>();
    auto it = members.find(key);
    return it == members.end() ? JsonRef() : JsonRef(it->second);
  }
  JsonRef at(size_t index) const { return JsonRef((*value_)[index]); }

  void toJson(nlohmann::json& out) const { out = *value_; }

 private:
  const nlohmann::json* value_ = nullptr;
};

}  // namespace engine
