// Small text helpers shared by the link opener, the web loader, the catalogue, the command line
// and the input scripts: trimming, the web-address test, and outside text made safe for a
// message.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Without surrounding spaces, tabs and line breaks.
std::string_view trimmed(std::string_view text);
// Whether `text` begins with the lower-case `prefix`, in any case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);
// Begins with http:// or https://, in any case.
bool isWebAddress(std::string_view url);
// Outside bytes as they may appear inside a one-line message: printable ASCII as it is (a
// backslash doubled), line breaks and tabs as \n \r \t, every other byte as \xHH. A NUL cannot
// cut the message short and a line break cannot forge a log line.
std::string escapedForLog(std::string_view text);

}  // namespace engine
