// Shortest round-trip formatting by trying precisions with the C library's %e until the text
// reads back as the value; fixed or scientific laid out from those digits. Parsing hands a
// checked copy of the text to strtof/strtod.
#include "engine/platform/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// libc++ (the browser build's C++ library) lacks the floating-point overloads.
#if defined(_LIBCPP_VERSION)
#define GETAWAY_PORTABLE_FLOAT_CHARS 1
#endif

namespace engine {

namespace portable {

namespace {

template <class T>
T readBack(const char* text) {
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

char* copyOut(char* first, char* last, const char* text, size_t length) {
  if (static_cast<size_t>(last - first) < length) return last;
  std::memcpy(first, text, length);
  return first + length;
}

template <class T>
char* format(char* first, char* last, T value) {
  if (std::isnan(value)) {
    return std::signbit(value) ? copyOut(first, last, "-nan", 4) : copyOut(first, last, "nan", 3);
  }
  if (std::isinf(value)) {
    return value < 0 ? copyOut(first, last, "-inf", 4) : copyOut(first, last, "inf", 3);
  }
  if (value == 0) {
    return std::signbit(value) ? copyOut(first, last, "-0", 2) : copyOut(first, last, "0", 1);
  }
  constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
  char sci[48];
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    if (readBack<T>(sci) == value) break;
  }
  // sci is [-]d[.ddd]e(+|-)XX: split it into sign, digits and the decimal exponent.
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string digits;
  for (; *p && *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  std::string scientific = negative ? "-" : "";
  scientific += digits[0];
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on a literal + string here.
  if (n > 1) {
    scientific += '.';
    scientific.append(digits, 1, std::string::npos);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += exp;

  std::string fixed = negative ? "-" : "";
  if (exponent >= n - 1) {
    // A whole number: the standard library writes its exact digits, not the shortest ones
    // padded with zeros (123456792, not 123456790); the length is the same either way.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
    fixed += whole;
  } else if (exponent >= 0) {
    fixed.append(digits, 0, static_cast<size_t>(exponent + 1));
    fixed += '.';
    fixed.append(digits, static_cast<size_t>(exponent + 1), std::string::npos);
  } else {
    fixed += "0.";
    fixed.append(static_cast<size_t>(-exponent - 1), '0');
    fixed += digits;
  }
  const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
  return copyOut(first, last, best.data(), best.size());
}

template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
  const std::from_chars_result invalid{first, std::errc::invalid_argument};
  if (first == last) return invalid;
  const char* p = first;
  if (*p == '-') ++p;
  if (p == last) return invalid;
  const char c = *p;
  const bool digitOrPoint = (c >= '0' && c <= '9') || c == '.';
  const bool word = c == 'i' || c == 'I' || c == 'n' || c == 'N';
  if (!digitOrPoint && !word) return invalid;  // spaces, '+', anything else
  std::string text(first, last);
  // The general format has no hexadecimal: "0x1p3" reads as the 0 alone.
  const size_t zero = static_cast<size_t>(p - first);
  if (text.size() > zero + 1 && text[zero] == '0' &&
      (text[zero + 1] == 'x' || text[zero + 1] == 'X'))
    text.resize(zero + 1);
  char* end = nullptr;
  errno = 0;
  T parsed;
  if constexpr (std::is_same_v<T, float>)
    parsed = std::strtof(text.c_str(), &end);
  else
    parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return invalid;
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && std::isinf(parsed)) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc()};
}

}  // namespace

char* formatShortest(char* first, char* last, float value) {
  return format(first, last, value);
}
char* formatShortest(char* first, char* last, double value) {
  return format(first, last, value);
}
std::from_chars_result parseFloatChars(const char* first, const char* last, float& value) {
  return parse(first, last, value);
}
std::from_chars_result parseFloatChars(const char* first, const char* last, double& value) {
  return parse(first, last, value);
}

}  // namespace portable

#ifdef GETAWAY_PORTABLE_FLOAT_CHARS
char* formatShortest(char* first, char* last, float value) {
  return portable::formatShortest(first, last, value);
}
char* formatShortest(char* first, char* last, double value) {
  return portable::formatShortest(first, last, value);
}
std::from_chars_result parseFloatChars(const char* first, const char* last, float& value) {
  return portable::parseFloatChars(first, last, value);
}
std::from_chars_result parseFloatChars(const char* first, const char* last, double& value) {
  return portable::parseFloatChars(first, last, value);
}
#else
char* formatShortest(char* first, char* last, float value) {
  return std::to_chars(first, last, value).ptr;
}
char* formatShortest(char* first, char* last, double value) {
  return std::to_chars(first, last, value).ptr;
}
std::from_chars_result parseFloatChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result parseFloatChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#endif

}  // namespace engine
