// Parses the JSON text of a content file (scene, template, animation controller). Whatever the
// text holds, the answer is a value or one message: numbers out of range and nesting deeper
// than the loaders' recursion may go are refused here, before any tree is built.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

// Deepest nesting of arrays and objects accepted in a content file. The shipped files go a
// dozen levels deep; the loaders recurse once a level.
constexpr int kMaxContentNesting = 256;

// True with `out` set; false with `problem` saying what and where (byte offset, no file name).
bool parseContentJson(std::string_view text, nlohmann::json& out, std::string& problem);

// The byte offset at which `text` first goes deeper than `limit` levels of arrays and objects
// (outside strings), or npos when it never does.
size_t findNestingBeyond(std::string_view text, int limit);

}  // namespace engine
