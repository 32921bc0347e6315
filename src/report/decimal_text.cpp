// Two-decimal figures. A double is m * 2^e with a 53-bit whole m; below 2^52 its e is negative, and 100 times it
// is m * 100 / 2^-e, whose m * 100 stays below 2^60. Rounding that quotient half up is one addition and one shift
// of a 64-bit integer, exact for every such double: no decimal expansion is needed to see which side of a half it
// lies. Larger values (no report figure is one) take the expansion.
#include "report/decimal_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace lobeview {

namespace {

// "[-]W.FF" of the hundredths count n, written to end backwards; where it starts.
char* hundredthsText(std::uint64_t n, bool negative, char* end) {
  char* p = end;
  *--p = char('0' + n % 10);
  *--p = char('0' + n / 10 % 10);
  *--p = '.';
  std::uint64_t whole = n / 100;
  do {
    *--p = char('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative && n != 0) *--p = '-';
  return p;
}

}  // namespace

std::string twoDecimals(double value) {
  std::string text;
  appendTwoDecimals(text, value);
  return text;
}

void appendTwoDecimals(std::string& text, double value) {
  if (!std::isfinite(value)) {
    text += value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
    return;
  }
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = bits >> 63 != 0;
  const int field = int(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // value = m * 2^-shift; a subnormal has no hidden bit and the least exponent.
  const std::uint64_t m = field == 0 ? fraction : fraction | std::uint64_t{1} << 52;
  const int shift = field == 0 ? 1074 : 1075 - field;
  if (shift <= 0) {
    text += twoDecimalsByExpansion(value);
    return;
  }
  const std::uint64_t scaled = m * 100;  // below 2^60
  // Below a sixteenth of a hundredth when shift >= 64: nothing rounds up to 0.01.
  const std::uint64_t n = shift >= 64 ? 0 : (scaled + (std::uint64_t{1} << (shift - 1))) >> shift;
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  text.append(hundredthsText(n, negative, end), end);
}

std::string twoDecimalsByExpansion(double value) {
  if (!std::isfinite(value)) return value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
  // glibc prints the exact decimal expansion; 60 places hold every digit that can decide the rounding here.
  // A finite double has at most 309 integer digits: 309 + 1 + 60 characters and the NUL fit.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.60f", std::fabs(value));
  const std::string exact(buffer);
  const std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, 2);
  if (exact[point + 3] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

}  // namespace lobeview
