// Radio Mobile's .ant files: no header, one relative gain in dB a line (a decimal comma occurs). 360 lines are the
// azimuth cut, one a degree clockwise from the forward direction; 540 add the elevation in the forward vertical
// plane from +90 (up) down to -89; 720 continue that count round the whole vertical circle (line 361 + k is at
// elevation 90 - k degrees, so line 451 is the forward horizon and line 631 the rear horizon).
#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

ImportOutcome readRadioMobile(std::string_view bytes) {
  ImportLines lines(bytes);
  std::vector<float> values;
  values.reserve(720);
  std::size_t lastLine = 0;
  while (const auto line = lines.next()) {
    if (lines.tooLong()) return importFailure(lines.number(), "a line longer than 65536 bytes");
    if (line->empty()) continue;
    if (values.size() == 720) return importFailure(lines.number(), "more than 720 values");
    const auto gain = importGain(*line, true);
    if (!gain) return importFailure(lines.number(), "expected one gain in dB");
    values.push_back(*gain);
    lastLine = lines.number();
  }
  if (values.size() != 360 && values.size() != 540 && values.size() != 720)
    return importFailure(lastLine, std::to_string(values.size()) +
                                       " values; a Radio Mobile pattern has 360 (azimuth), 540 or 720 (and elevation)");
  ImportedPattern pattern;
  pattern.relative = true;
  pattern.clockwise = true;
  std::vector<std::pair<double, float>> azimuth, elevation;
  azimuth.reserve(360);
  elevation.reserve(values.size() - 360);
  for (std::size_t i = 0; i < 360; ++i) azimuth.emplace_back(double(i), values[i]);
  for (std::size_t k = 0; k + 360 < values.size(); ++k) elevation.emplace_back(90.0 - double(k), values[360 + k]);
  pattern.azimuth = cutOfSamples(std::move(azimuth));
  pattern.elevation = cutOfSamples(std::move(elevation));
  ImportedSource source;
  source.format = PatternFormat::radioMobile;
  source.patterns.push_back(std::move(pattern));
  ImportOutcome outcome;
  outcome.source = std::move(source);
  return outcome;
}

}  // namespace lobeview
