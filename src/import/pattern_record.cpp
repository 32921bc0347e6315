#include "import/pattern_record.h"

#include <cstdio>
#include <cstring>

#include "base/portability.h"

namespace lobeview {

namespace {

// A gain as a plot file line: two decimals, as the programs that write plot files print them, where that reads back
// to the same single; else the digits that do. Zero is never printed with a sign.
std::string gainLine(float gain) {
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
  for (const float gain : cut.gainDbi) text += gainLine(gain) + "\r\n";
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
