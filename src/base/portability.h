// Two library facilities that not every C++ library lobeview is built with has yet: std::bit_cast, and
// std::from_chars for floating point (the WebAssembly build's libc++ lacks both). Where the library has them they
// are used as they are. Elsewhere the stand-ins keep their contracts: the same bits, and from the same text the
// same value, correctly rounded to the type, the same end of the number and the same errors; the build for the
// browser reads every plot file to the bits the native build reads.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace lobeview {

template <typename To, typename From>
To bitCast(const From& from) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

namespace portability_detail {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline bool startsWithLetters(const char* first, const char* last, const char* word) {
  for (; *word != '\0'; ++word, ++first) {
    if (first == last || (*first | 0x20) != *word) return false;
  }
  return true;
}

// The length of the number at the start of [first, last) as from_chars takes it in the general format: a sign "-",
// digits with at most one point (one digit at least), and an exponent only when digits follow its "e" and sign; or
// "inf", "infinity", "nan", "nan(...)". 0 when there is none. nonzeroDigit tells whether a digit 1-9 stands before
// the exponent, which tells an underflow from a true zero.
inline std::size_t numberLength(const char* first, const char* last, bool& nonzeroDigit) {
  const char* p = first;
  nonzeroDigit = false;
  if (p != last && *p == '-') ++p;
  if (startsWithLetters(p, last, "infinity")) return std::size_t(p + 8 - first);
  if (startsWithLetters(p, last, "inf")) return std::size_t(p + 3 - first);
  if (startsWithLetters(p, last, "nan")) {
    p += 3;
    const char* q = p;
    if (q != last && *q == '(') {
      ++q;
      while (q != last && (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    return std::size_t(p - first);
  }
  bool anyDigit = false;
  while (p != last && isDigit(*p)) nonzeroDigit |= *p++ != '0', anyDigit = true;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && isDigit(*p)) nonzeroDigit |= *p++ != '0', anyDigit = true;
  }
  if (!anyDigit) return 0;
  if (p != last && (*p | 0x20) == 'e') {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && isDigit(*q)) {
      while (q != last && isDigit(*q)) ++q;
      p = q;
    }
  }
  return std::size_t(p - first);
}

}  // namespace portability_detail

// The stand-in for std::from_chars(first, last, value) for float and double in the general format, built on the C
// library's conversion, which is correctly rounded. It is handed only the text from_chars would take, copied and
// ended, so that its wider syntax (blanks, "+", hexadecimal) and the locale's decimal point play no part. (Defined
// everywhere, so that the native tests can hold it against the library's from_chars.)
template <typename Real>
std::from_chars_result portableRealFromChars(const char* first, const char* last, Real& value) {
  static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>);
  bool nonzeroDigit = false;
  const std::size_t length = portability_detail::numberLength(first, last, nonzeroDigit);
  if (length == 0) return {first, std::errc::invalid_argument};
  const std::string text(first, length);
  const Real converted =
      std::is_same_v<Real, float> ? Real(std::strtof(text.c_str(), nullptr)) : Real(std::strtod(text.c_str(), nullptr));
  const bool spelledInfinite = text.find_first_of("iI") != std::string::npos;
  if ((std::isinf(converted) && !spelledInfinite) || (converted == 0 && nonzeroDigit))
    return {first + length, std::errc::result_out_of_range};
  value = converted;
  return {first + length, std::errc()};
}

// std::from_chars(first, last, value) for float and double in the general format: the library's where it has one.
template <typename Real>
std::from_chars_result realFromChars(const char* first, const char* last, Real& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  return portableRealFromChars(first, last, value);
#endif
}

}  // namespace lobeview
