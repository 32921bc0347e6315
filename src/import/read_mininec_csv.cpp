// The angle/gain tables (CSV) of a MININEC-style program: the header "ZENITH(DEG),AZIMUTH(DEG),VERT(dBi),
// HORI(dBi),TOTAL(dBi)", then one row a direction; -999.00 means no signal. Azimuths count counter-clockwise seen
// from above. The azimuth cut is the zenith angle with the most azimuths (the horizon among equals), the elevation
// cut the plane of azimuths 0 and 180.
#include <cmath>
#include <map>

#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

ImportOutcome readMininecCsv(std::string_view bytes) {
  ImportLines lines(bytes);
  bool header = false;
  std::map<double, std::vector<std::pair<double, float>>> byZenith;
  std::vector<std::pair<double, float>> elevation;
  std::size_t rows = 0;
  std::string title;
  ImportFields fields;
  while (const auto line = lines.next()) {
    if (lines.tooLong()) return importFailure(lines.number(), "a line longer than 65536 bytes");
    if (line->empty()) continue;
    if (!header) {
      const std::string upper = upperCase(*line);
      if (upper.rfind("ZENITH", 0) == 0) {
        if (upper.find("AZIMUTH") == std::string::npos || upper.find("TOTAL") == std::string::npos)
          return importFailure(lines.number(),
                               "expected the header ZENITH(DEG),AZIMUTH(DEG),VERT(dBi),HORI(dBi),"
                               "TOTAL(dBi)");
        header = true;
      } else if (title.empty()) {
        title = std::string(*line);
      }
      continue;
    }
    // Most rows are plain decimals, read as they are found; any other the general way.
    double row[5];
    std::optional<double> zenith, azimuth;
    std::optional<float> total;
    const char* const expected = "expected zenith,azimuth,vert,hori,total";
    if (plainRow(*line, ',', false, 0b10011, 0b10000, row)) {
      zenith = row[0], azimuth = row[1], total = float(row[4]);
    } else {
      const std::vector<std::string_view>& f = fields.split(*line, ",");
      if (f.size() < 5) return importFailure(lines.number(), expected);
      zenith = importNumber(f[0]), azimuth = importNumber(f[1]), total = importGain(f[4]);
    }
    if (!zenith || !azimuth || !total) return importFailure(lines.number(), expected);
    if (++rows > kImportMostSamples) return importFailure(lines.number(), "more than 1048576 rows");
    byZenith[*zenith].emplace_back(*azimuth, *total);
    const double az = std::remainder(*azimuth, 360.0);
    if (std::fabs(az) < 1e-9)
      elevation.emplace_back(90.0 - *zenith, *total);
    else if (std::fabs(std::fabs(az) - 180.0) < 1e-9)
      elevation.emplace_back(90.0 + *zenith, *total);
  }
  if (!header) return importFailure(0, "no header ZENITH(DEG),AZIMUTH(DEG),...");
  if (byZenith.empty()) return importFailure(lines.number(), "no rows after the header");
  // The zenith angle with the most azimuths; the one nearest the horizon among equals.
  const std::vector<std::pair<double, float>>* best = nullptr;
  double bestZenith = 0.0;
  for (const auto& [zenith, samples] : byZenith) {
    if (!best || samples.size() > best->size() ||
        (samples.size() == best->size() && std::fabs(zenith - 90.0) < std::fabs(bestZenith - 90.0))) {
      best = &samples;
      bestZenith = zenith;
    }
  }
  ImportedPattern pattern;
  pattern.title = title;
  pattern.clockwise = false;
  pattern.elevationOfAzimuthDeg = float(90.0 - bestZenith);
  pattern.azimuth = cutOfSamples(*best);
  pattern.elevation = cutOfSamples(std::move(elevation));
  ImportedSource source;
  source.format = PatternFormat::mininecCsv;
  source.patterns.push_back(std::move(pattern));
  ImportOutcome outcome;
  outcome.source = std::move(source);
  return outcome;
}

}  // namespace lobeview
