// NSMA antenna data files (.adf): "KEYWORD:,value" lines (REVNUM, ANTMAN, MODNUM, LOWFRQ and HGHFRQ in MHz, GUNITS,
// MDGAIN, AZWIDT, ELWIDT, FRTOBA, PATTYP, NUMCUT), then per cut PATCUT (AZ or EL), POLARI, NUPOIN and that many
// "angle,gain" lines, and ENDFIL. GUNITS names the unit of MDGAIN and of the cuts ("DBI/DBR": the mid-band gain in
// dBi, the cuts in dB relative to it). Azimuth angles count clockwise from the forward direction, elevation angles
// up from the forward horizon, both from -180 to 180. The first cut of each plane is kept (the co-polar one).
#include <cmath>

#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

ImportOutcome readNsma(std::string_view bytes) {
  ImportLines lines(bytes);
  ImportedPattern pattern;
  pattern.clockwise = true;
  ImportedSource source;
  source.format = PatternFormat::nsma;
  std::optional<double> midGain, low, high;
  bool relativeCuts = true, gainDbd = false;
  std::string cutPlane;
  std::size_t pointsLeft = 0, cutLine = 0;
  std::vector<std::pair<double, float>> az, el, *cut = nullptr;
  bool azTaken = false, elTaken = false;
  ImportFields fields;
  while (const auto line = lines.next()) {
    if (lines.tooLong()) return importFailure(lines.number(), "a line longer than 65536 bytes");
    if (line->empty()) continue;
    // Most points are two plain decimals, read as they are found; any other line the general way.
    double point[2];
    if (pointsLeft > 0 && plainRow(*line, ',', false, 0b11, 0, point)) {
      const double reference = relativeCuts && midGain ? *midGain + (gainDbd ? 2.14 : 0.0) : 0.0;
      if (cut) cut->emplace_back(point[0], float(reference + point[1]));
      --pointsLeft;
      continue;
    }
    const std::vector<std::string_view>& f = fields.split(*line, ",");
    // The first and last angle of a cut may stand between NUPOIN and its points.
    if (pointsLeft > 0 && isLetter(f[0]) && upperCase(f[0]) == "FSTLST:") continue;
    if (pointsLeft > 0) {
      const auto angle = f.size() >= 2 ? importNumber(f[0]) : std::nullopt;
      const auto gain = f.size() >= 2 ? importNumber(f[1]) : std::nullopt;
      if (!angle || !gain)
        return importFailure(lines.number(), "expected \"angle,gain\" (" + std::to_string(pointsLeft) +
                                                 " more of the cut of line " + std::to_string(cutLine) + ")");
      // Relative gains become dBi with the mid-band gain, rounded to single once.
      const double reference = relativeCuts && midGain ? *midGain + (gainDbd ? 2.14 : 0.0) : 0.0;
      if (cut) cut->emplace_back(*angle, float(reference + *gain));
      --pointsLeft;
      continue;
    }
    std::string key = upperCase(f[0]);
    if (!key.empty() && key.back() == ':') key.pop_back();
    const std::string_view value = f.size() >= 2 ? f[1] : std::string_view();
    if (key == "MODNUM" || (key == "ANTMAN" && pattern.title.empty())) {
      if (!value.empty())
        pattern.title =
            key == "MODNUM" && !pattern.title.empty() ? pattern.title + " " + std::string(value) : std::string(value);
    } else if (key == "LOWFRQ") {
      low = importNumber(value);
    } else if (key == "HGHFRQ") {
      high = importNumber(value);
    } else if (key == "GUNITS") {
      const std::string units = upperCase(value);
      relativeCuts = units.find("DBR") != std::string::npos;
      gainDbd = units.rfind("DBD", 0) == 0;
    } else if (key == "MDGAIN") {
      midGain = importNumber(value);
      if (!midGain) return importFailure(lines.number(), "expected MDGAIN:, and a number");
    } else if (key == "PATCUT") {
      cutPlane = upperCase(value);
      if (cutPlane != "AZ" && cutPlane != "EL") return importFailure(lines.number(), "PATCUT is AZ or EL");
      cutLine = lines.number();
    } else if (key == "NUPOIN") {
      const auto count = importNumber(value);
      if (cutPlane.empty()) return importFailure(lines.number(), "NUPOIN before PATCUT");
      if (!count || *count < 1.0 || *count > double(kImportMostSamples) || std::floor(*count) != *count)
        return importFailure(lines.number(), "expected NUPOIN:, and the number of points");
      pointsLeft = std::size_t(*count);
      bool& taken = cutPlane == "AZ" ? azTaken : elTaken;
      cut = taken ? nullptr : cutPlane == "AZ" ? &az : &el;
      if (taken)
        source.notes.push_back("line " + std::to_string(cutLine) + ": a further " + cutPlane +
                               " cut (another polarisation) is passed over");
      taken = true;
      cutPlane.clear();
    } else if (key == "ENDFIL") {
      break;
    }
    // REVNUM, ANTMAN, AZWIDT, ELWIDT, FRTOBA, PATTYP, NUMCUT, POLARI, FSTLST: nothing the plot needs.
  }
  if (pointsLeft > 0)
    return importFailure(lines.number(), "the file ends " + std::to_string(pointsLeft) +
                                             " points into the cut of line " + std::to_string(cutLine));
  if (az.empty()) return importFailure(0, "no azimuth cut (PATCUT:,AZ)");
  if (low && high)
    pattern.frequencyMHz = (*low + *high) / 2.0;
  else if (low || high)
    pattern.frequencyMHz = low ? low : high;
  pattern.azimuth = cutOfSamples(std::move(az));
  pattern.elevation = cutOfSamples(std::move(el));
  pattern.relative = relativeCuts && !midGain;
  source.patterns.push_back(std::move(pattern));
  ImportOutcome outcome;
  outcome.source = std::move(source);
  return outcome;
}

}  // namespace lobeview
