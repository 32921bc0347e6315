#include "import/pattern_record.h"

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
  if (length == 0) {
    const double value = double(gain) + 0.0;
    length = printed(value, 2, 'f', line, sizeof line - 2);
    float back = 0.0f;
    realFromChars(line, line + length, back);
    // Two decimals longer than 31 characters (beyond 1e28) have always been given as nine digits.
    if (back != gain || length > 31) length = printed(value, 9, 'g', line, sizeof line - 2);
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
