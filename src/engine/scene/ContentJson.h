// Parses the JSON text of a content file (scene, template, animation controller). Whatever the
// text holds, the answer is a value or one message: numbers out of range and nesting deeper
// than the loaders' recursion may go are refused here, before any tree is built.
// Also the packed form of a content file, made by the build (tools/getaway-pack) so that the
// game need not lex hundreds of kilobytes of numbers at every start: the parsed value in
// MessagePack behind a header naming the JSON text it was made from. The JSON file stays the
// source: a packed form stands in only for the very text it was made from.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/scene/PackedValue.h"

namespace engine {

// Deepest nesting of arrays and objects accepted in a content file. The shipped files go a
// dozen levels deep; the loaders recurse once a level.
constexpr int kMaxContentNesting = 256;

// True with `out` set; false with `problem` saying what and where (byte offset, no file name).
bool parseContentJson(std::string_view text, nlohmann::json& out, std::string& problem);

// The byte offset at which `text` first goes deeper than `limit` levels of arrays and objects
// (outside strings), or npos when it never does.
size_t findNestingBeyond(std::string_view text, int limit);

// A 64-bit hash of a content file's text, for telling whether a packed form was made from it.
uint64_t hashContentText(std::string_view text);

// The packed form of `value`, parsed from `jsonText`. False when the packed form would not
// give back exactly the same value (the same types, not only equal numbers).
bool packContentJson(std::string_view jsonText, const nlohmann::json& value, std::string& packed);

// True with `out` viewing the value inside `packed` when `packed` is whole and was made from
// exactly `jsonText`; the view lasts as long as `packed`'s bytes and `index`. False as
// unpackContentJson.
bool openPackedContent(std::string_view packed, std::string_view jsonText,
                       PackedValue::Index& index, PackedValue& out);

// True with `out` set when `packed` is whole and was made from exactly `jsonText`; false for a
// packed form that is stale, cut short or damaged, which the caller then ignores.
bool unpackContentJson(std::string_view packed, std::string_view jsonText, nlohmann::json& out);

}  // namespace engine
