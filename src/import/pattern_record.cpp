#include "import/pattern_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/portability.h"

namespace lobeview {

namespace {

// The single next to gain towards +infinity (up) or -infinity, for a finite gain: std::nextafter without its call.
float neighbour(float gain, bool up) {
  if (gain == 0.0f) return up ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
  const auto bits = bitCast<std::uint32_t>(gain);
  return bitCast<float>((gain > 0.0f) == up ? bits + 1 : bits - 1);
}

// "%.2f" of a single, made without printf where that is quick to do exactly, and only where the text reads back to
// the same single: its length, 0 otherwise (the caller then prints it). The single times 100 is exact in a double (24
// bits times 7), so rounding it to a whole number half to even is printf's rounding of the exact value (adding and
// taking away 2^52 rounds a magnitude below 2^52 so, in the default rounding); the two decimals read back to the
// single when they lie strictly between its midpoints with its neighbours (also exact: two neighbouring singles add up
// exactly in a double, and so does 50 times the sum).
std::size_t twoDecimalsReadingBack(float gain, char* text) {
  const double value = double(gain) + 0.0;
  if (!(std::fabs(value) < 1e7)) return 0;
  constexpr double kRounder = 0x1p52;
  const double hundredths = std::copysign((std::fabs(value * 100.0) + kRounder) - kRounder, value);
  const double below = (value + double(neighbour(gain, false))) * 50.0;
  const double above = (value + double(neighbour(gain, true))) * 50.0;
  if (!(below < hundredths && hundredths < above)) return 0;
  auto n = static_cast<std::uint32_t>(std::fabs(hundredths));
  char digits[16];
  int length = 0;
  do {
    digits[length++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0 || length < 3);  // at least "0.dd"
  char* out = text;
  if (value < 0.0) *out++ = '-';  // printf writes "-0.00" for a negative value that rounds to zero
  for (int k = length - 1; k >= 2; --k) *out++ = digits[k];
  *out++ = '.';
  *out++ = digits[1];
  *out++ = digits[0];
  return std::size_t(out - text);
}

// "%.9g" of a single from 1e-4 up to 1e8, where it has no exponent, made with whole numbers: its length, 0 for any
// other single (the caller then prints it). The single is m 2^q exactly (m below 2^24); nine digits of it are
// m 5^s 2^(q+s) for s = 8 - X, X the power of ten it lies in, rounded half to even as printf rounds the exact value:
// a product below 2^55 and a shift, both exact.
std::size_t nineDigits(float gain, char* text) {
  const double value = double(gain);
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-4 && magnitude < 1e8)) return 0;
  static constexpr double kTens[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  static constexpr std::uint64_t kFives[] = {1,     5,      25,      125,     625,      3125,      15625,
                                             78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125};
  int x = -4;  // the power of ten, first as the double constants tell it, then as the digits do
  while (x < 7 && magnitude >= kTens[x + 5]) ++x;
  int q = 0;
  const auto m = static_cast<std::uint64_t>(std::ldexp(std::frexp(magnitude, &q), 24));  // magnitude = m 2^(q-24)
  constexpr std::uint64_t kLow = 100'000'000, kHigh = 1'000'000'000;
  std::uint64_t digits = 0;
  for (int tries = 0; tries < 3; ++tries) {
    const int s = 8 - x;
    if (s < 0 || s > 13) return 0;
    const std::uint64_t n = m * kFives[s];
    const int shift = q - 24 + s;
    std::uint64_t whole = 0, rest = 0, half = 0;
    if (shift >= 0) {
      if (shift > 8) return 0;  // far beyond nine digits: not this single
      whole = n << shift;
    } else {
      if (shift < -60) return 0;
      whole = n >> -shift;
      rest = n & ((std::uint64_t(1) << -shift) - 1);
      half = std::uint64_t(1) << (-shift - 1);
    }
    if (whole < kLow) {
      --x;
      continue;
    }
    if (whole >= kHigh) {
      ++x;
      continue;
    }
    digits = whole + ((rest > half || (rest == half && half != 0 && (whole & 1) != 0)) ? 1 : 0);
    break;
  }
  if (digits == 0) return 0;
  if (digits == kHigh) digits = kLow, ++x;  // rounded up into the next power of ten
  if (x < -4 || x > 8) return 0;
  char nine[9];
  for (int k = 8; k >= 0; --k, digits /= 10) nine[k] = char('0' + digits % 10);
  char* out = text;
  if (value < 0.0) *out++ = '-';
  int fractionFrom = 0;  // the first of the nine digits after the point
  if (x >= 0) {
    for (int k = 0; k <= x; ++k) *out++ = nine[k];
    fractionFrom = x + 1;
  } else {
    *out++ = '0';
  }
  int fractionTo = 9;
  while (fractionTo > fractionFrom && nine[fractionTo - 1] == '0') --fractionTo;  // %g drops trailing zeros
  if (x < 0 || fractionTo > fractionFrom) {
    *out++ = '.';
    for (int k = 0; k < -x - 1; ++k) *out++ = '0';
    for (int k = fractionFrom; k < fractionTo; ++k) *out++ = nine[k];
  }
  return std::size_t(out - text);
}

// printf's "%.<precision><conversion>" of value; the library's to_chars makes the same text where it has the
// conversion (by its contract), without printf's arbitrary-precision arithmetic.
std::size_t printed(double value, int precision, char conversion, char* text, std::size_t size) {
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::to_chars(
      text, text + size, value, conversion == 'f' ? std::chars_format::fixed : std::chars_format::general, precision);
  if (ec == std::errc()) return std::size_t(end - text);
#endif
  const char format[] = {'%', '.', '*', conversion, '\0'};
  return std::size_t(std::snprintf(text, size, format, precision, value));
}

// A gain as a plot file line: two decimals, as the programs that write plot files print them, where that reads back
// to the same single; else the digits that do. Zero is never printed with a sign.
void appendGain(std::string& text, float gain) {
  char line[48];
  std::size_t length = twoDecimalsReadingBack(gain, line);
  // Below 1e7 two decimals that do not lie between the single's midpoints never read back to it (no two decimals
  // are a midpoint there: one of .00, .25, .50, .75 would be, and those are singles themselves), so the digits that
  // do are printed at once.
  if (length == 0 && std::fabs(gain) < 1e7f) length = nineDigits(gain, line);
  if (length == 0) {
    const double value = double(gain) + 0.0;
    // Two decimals have always been cut at 31 characters (beyond 1e28 the cut ones often read back all the same).
    length = std::min<std::size_t>(printed(value, 2, 'f', line, sizeof line - 2), 31);
    float back = 0.0f;
    realFromChars(line, line + length, back);
    if (back != gain) length = printed(value, 9, 'g', line, sizeof line - 2);
  }
  line[length] = '\r';
  line[length + 1] = '\n';
  text.append(line, length + 2);
}

void appendCut(std::string& text, const PatternCut& cut) {
  text.append(cut.caption).append("\r\n");
  if (!cut.gainText.empty()) {
    for (const std::string& gain : cut.gainText) text += gain + "\r\n";
    return;
  }
  for (const float gain : cut.gainDbi) appendGain(text, gain);
}

}  // namespace

std::string plotFileText(const PatternRecord& record, std::size_t at) {
  const PatternAtFrequency& pattern = record.frequencies[at];
  std::string text;
  text.reserve(record.title.size() + pattern.environmentLine.size() + pattern.frequencyLine.size() + 64 +
               (pattern.azimuth.gainDbi.size() + (pattern.elevation ? pattern.elevation->gainDbi.size() : 0)) * 10);
  text += record.title + "\r\n";
  text += pattern.environmentLine + "\r\n";
  text += pattern.frequencyLine + "\r\n";
  appendCut(text, pattern.azimuth);
  if (pattern.elevation) appendCut(text, *pattern.elevation);
  return text;
}

}  // namespace lobeview
