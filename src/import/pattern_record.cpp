#include "import/pattern_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/portability.h"

namespace lobeview {

namespace {

// "%.2f" of a single, made without printf where that is quick to do exactly, and only where the text reads back to
// the same single: false otherwise (the caller then prints it). The single times 100 is exact in a double (24 bits
// times 7), so rounding it to a whole number half to even is printf's rounding of the exact value; the two decimals
// read back to the single when they lie strictly between its midpoints with its neighbours (also exact: two
// neighbouring singles add up exactly in a double, and so does 50 times the sum).
bool twoDecimalsReadingBack(float gain, char* text) {
  const double value = double(gain) + 0.0;
  if (!(std::fabs(value) < 1e7)) return false;
  const double hundredths = std::nearbyint(value * 100.0);
  const double below = (value + double(std::nextafter(gain, -INFINITY))) * 50.0;
  const double above = (value + double(std::nextafter(gain, INFINITY))) * 50.0;
  if (!(below < hundredths && hundredths < above)) return false;
  auto n = static_cast<long long>(std::fabs(hundredths));
  char digits[24];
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
  *out = '\0';
  return true;
}

// A gain as a plot file line: two decimals, as the programs that write plot files print them, where that reads back
// to the same single; else the digits that do. Zero is never printed with a sign.
std::string gainLine(float gain) {
  if (char quick[32]; twoDecimalsReadingBack(gain, quick)) return quick;
  const double value = double(gain) + 0.0;
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.2f", value);
  float back = 0.0f;
  realFromChars(printed, printed + std::strlen(printed), back);
  if (back != gain) std::snprintf(printed, sizeof printed, "%.9g", value);
  return printed;
}

void appendCut(std::string& text, const PatternCut& cut) {
  text += cut.caption + "\r\n";
  if (!cut.gainText.empty()) {
    for (const std::string& gain : cut.gainText) text += gain + "\r\n";
    return;
  }
  for (const float gain : cut.gainDbi) text.append(gainLine(gain)).append("\r\n");
}

}  // namespace

std::string plotFileText(const PatternRecord& record, std::size_t at) {
  const PatternAtFrequency& pattern = record.frequencies[at];
  std::string text;
  text += record.title + "\r\n";
  text += pattern.environmentLine + "\r\n";
  text += pattern.frequencyLine + "\r\n";
  appendCut(text, pattern.azimuth);
  if (pattern.elevation) appendCut(text, *pattern.elevation);
  return text;
}

}  // namespace lobeview
