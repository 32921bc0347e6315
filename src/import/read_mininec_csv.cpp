// The angle/gain tables (CSV) of a MININEC-style program: the header "ZENITH(DEG),AZIMUTH(DEG),VERT(dBi),
// HORI(dBi),TOTAL(dBi)", then one row a direction; -999.00 means no signal. Azimuths count counter-clockwise seen
// from above. The azimuth cut is the zenith angle with the most azimuths (the horizon among equals), the elevation
// cut the plane of azimuths 0 and 180.
#include <algorithm>
#include <cmath>

#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

ImportOutcome readMininecCsv(std::string_view bytes) {
  ImportLines lines(bytes);
  bool header = false;
  struct Row {
    double zenith, azimuth;
    float total;
  };
  std::vector<Row> byRow;  // every direction, in the file's order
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
    byRow.push_back({*zenith, *azimuth, *total});
    // The remainder of the turn without its call where the azimuth lies within half a turn of the forward direction.
    const double az = std::fabs(*azimuth) <= 180.0 ? *azimuth : std::remainder(*azimuth, 360.0);
    if (std::fabs(az) < 1e-9)
      elevation.emplace_back(90.0 - *zenith, *total);
    else if (std::fabs(std::fabs(az) - 180.0) < 1e-9)
      elevation.emplace_back(90.0 + *zenith, *total);
  }
  if (!header) return importFailure(0, "no header ZENITH(DEG),AZIMUTH(DEG),...");
  if (byRow.empty()) return importFailure(lines.number(), "no rows after the header");
  // The zenith angle with the most azimuths; the one nearest the horizon among equals (the smaller of two as near).
  std::vector<double> zeniths(byRow.size());
  for (std::size_t i = 0; i < byRow.size(); ++i) zeniths[i] = byRow[i].zenith;
  std::sort(zeniths.begin(), zeniths.end());
  std::size_t bestCount = 0;
  double bestZenith = 0.0;
  for (std::size_t i = 0; i < zeniths.size();) {
    std::size_t j = i + 1;
    while (j < zeniths.size() && zeniths[j] == zeniths[i]) ++j;
    if (j - i > bestCount || (j - i == bestCount && std::fabs(zeniths[i] - 90.0) < std::fabs(bestZenith - 90.0))) {
      bestCount = j - i;
      bestZenith = zeniths[i];
    }
    i = j;
  }
  std::vector<std::pair<double, float>> best;
  best.reserve(bestCount);
  for (const Row& row : byRow)
    if (row.zenith == bestZenith) best.emplace_back(row.azimuth, row.total);
  ImportedPattern pattern;
  pattern.title = title;
  pattern.clockwise = false;
  pattern.elevationOfAzimuthDeg = float(90.0 - bestZenith);
  pattern.azimuth = cutOfSamples(std::move(best));
  pattern.elevation = cutOfSamples(std::move(elevation));
  ImportedSource source;
  source.format = PatternFormat::mininecCsv;
  source.patterns.push_back(std::move(pattern));
  ImportOutcome outcome;
  outcome.source = std::move(source);
  return outcome;
}

}  // namespace lobeview
