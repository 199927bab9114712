// Floating-point numbers to and from text, exactly as std::to_chars / std::from_chars do it:
// the shortest text that reads back as the same value, and strict parsing (no spaces, no '+',
// nothing left over). The log, the tracer, input scripts, the animator and the command line go
// through here because the browser build's C++ library has only the integer overloads; there
// a portable version built on the C library stands in, and the desktop build tests it against
// the standard one.
#pragma once

#include <charconv>

namespace engine {

// Writes the shortest round-trip text of `value` into [first, last); returns the end of the
// text. Like std::to_chars: fixed or scientific, whichever is shorter (fixed on a tie);
// "inf", "-inf", "nan" for the special values.
char* formatShortest(char* first, char* last, float value);
char* formatShortest(char* first, char* last, double value);

// Reads a number from [first, last) like std::from_chars with the general format.
std::from_chars_result parseFloatChars(const char* first, const char* last, float& value);
std::from_chars_result parseFloatChars(const char* first, const char* last, double& value);

// The portable versions, used where the standard library lacks the floating-point overloads.
namespace portable {
char* formatShortest(char* first, char* last, float value);
char* formatShortest(char* first, char* last, double value);
std::from_chars_result parseFloatChars(const char* first, const char* last, float& value);
std::from_chars_result parseFloatChars(const char* first, const char* last, double& value);
}  // namespace portable

}  // namespace engine
