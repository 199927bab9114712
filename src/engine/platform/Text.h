// Small text helpers shared by the link opener, the web loader and the catalogue: trimming and
// the web-address test.
#pragma once

#include <string_view>

namespace engine {

// Without surrounding spaces, tabs and line breaks.
std::string_view trimmed(std::string_view text);
// Whether `text` begins with the lower-case `prefix`, in any case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);
// Begins with http:// or https://, in any case.
bool isWebAddress(std::string_view url);

}  // namespace engine
