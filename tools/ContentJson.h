// Writing content files the way the authoring tools lay them out: objects one key a line,
// short arrays inline and long lists of numbers or points packed to 100 columns, floats in
// their shortest form. getaway-bake and patch-builder share it, so that a bake rewrites only
// the record of a file the builder made.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/math/Vec3.h"

namespace tools {

using Json = nlohmann::ordered_json;

// A float as JSON: whole numbers as integers, others as the shortest decimal that reads back
// as the same float.
inline Json number(float f) {
  if (f == 0.0f) return 0;  // no "-0"
  if (std::fabs(f) < 1e9f && f == std::trunc(f)) return static_cast<long long>(f);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

inline Json vec3(engine::Vec3 v) {
  return Json::array({number(v.x), number(v.y), number(v.z)});
}

inline constexpr size_t kColumns = 100;

inline bool isScalar(const Json& j) {
  return !j.is_array() && !j.is_object();
}

// The whole value on one line.
inline std::string inlineText(const Json& j) {
  if (isScalar(j)) return j.dump();
  std::string out = j.is_array() ? "[" : "{";
  bool first = true;
  for (const auto& [k, v] : j.items()) {
    if (!first) out += ", ";
    if (j.is_object()) out += Json(k).dump() + ": ";
    out += inlineText(v);
    first = false;
  }
  return out + (j.is_array() ? "]" : "}");
}

// Scalars and arrays of scalars pack several to a line.
inline bool packable(const Json& j) {
  if (isScalar(j)) return true;
  if (!j.is_array()) return false;
  for (const auto& e : j)
    if (!isScalar(e)) return false;
  return true;
}

inline std::string layout(const Json& j, size_t indent = 0) {
  const std::string pad(indent, ' ');
  const std::string inner(indent + 2, ' ');
  std::string one = inlineText(j);
  if (indent + one.size() <= kColumns || j.empty() || isScalar(j)) return one;
  std::string out = j.is_array() ? "[\n" : "{\n";
  if (j.is_array()) {
    bool pack = true;
    for (const auto& e : j) pack = pack && packable(e);
    if (pack) {
      std::string line;
      for (size_t i = 0; i < j.size(); ++i) {
        std::string item = inlineText(j[i]) + (i + 1 < j.size() ? "," : "");
        if (!line.empty() && inner.size() + line.size() + 1 + item.size() > kColumns) {
          out += inner + line + "\n";
          line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
      }
      return out + inner + line + "\n" + pad + "]";
    }
    for (size_t i = 0; i < j.size(); ++i)
      out += inner + layout(j[i], indent + 2) + (i + 1 < j.size() ? ",\n" : "\n");
    return out + pad + "]";
  }
  size_t i = 0;
  for (const auto& [k, v] : j.items()) {
    const std::string key = Json(k).dump() + ": ";
    out += inner + key + layout(v, indent + 2) + (++i < j.size() ? ",\n" : "\n");
  }
  return out + pad + "}";
}

// Writes the file whole, through a temporary beside it, so a failed write leaves the old one.
inline bool writeFile(const std::filesystem::path& file, const Json& j, std::string& error) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp);
    out << layout(j) << "\n";
    if (!out) {
      error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace tools
