// Measured patterns as CSV or TSV: "angle,gain" rows, with or without a header naming the columns, separated by
// commas, semicolons, tabs or blanks (with semicolons a decimal comma may be used); lines starting with "#" are
// comments. Angles come in any order and step, bearings clockwise from the forward direction; 360 is 0, and the
// gains of a repeated angle are averaged. Gains in dBi are kept; dB or dBm (or no unit) are relative, and are shown
// against their peak. After the azimuth rows a second header whose angle column is named an elevation ("Elevation
// (deg)") starts the elevation sweep's rows: degrees above the forward horizon, on over the zenith (90) to the rear
// horizon (180) and below it (270 or -90 straight down), in the same unit.
#include <cmath>

#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

namespace {

// The separator of a data line: the first of ";", tab and "," that it holds, else blanks.
std::string_view separatorOf(std::string_view line) {
  if (line.find(';') != std::string_view::npos) return ";";
  if (line.find('\t') != std::string_view::npos) return "\t";
  if (line.find(',') != std::string_view::npos) return ",";
  return " ";
}

bool namesAny(const std::string& upper, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (upper.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

ImportOutcome readMeasurement(std::string_view bytes) {
  ImportLines lines(bytes);
  std::string_view separator;
  std::size_t angleColumn = 0, gainColumn = 1;
  bool relative = true, headerSeen = false, dataSeen = false;
  std::string unit = "dB";
  std::vector<std::pair<double, float>> samples, elevationSamples;
  bool has360 = false, has0 = false;
  bool elevationTable = false;  // the rows are the elevation sweep's
  double lowestElevation = 0.0, highestElevation = 0.0;
  // A row into the sweep it belongs to; false when the file holds too many.
  auto keep = [&](double angle, float gain) {
    if (samples.size() + elevationSamples.size() == kImportMostSamples) return false;
    if (elevationTable) {
      if (elevationSamples.empty() || angle < lowestElevation) lowestElevation = angle;
      if (elevationSamples.empty() || angle > highestElevation) highestElevation = angle;
      elevationSamples.emplace_back(angle, gain);
    } else {
      samples.emplace_back(angle, gain);
      if (angle == 360.0) has360 = true;
      if (angle == 0.0) has0 = true;
    }
    return true;
  };
  ImportFields fields;
  while (const auto line = lines.next()) {
    if (lines.tooLong()) return importFailure(lines.number(), "a line longer than 65536 bytes");
    if (line->empty() || line->front() == '#') continue;
    if (separator.empty()) separator = separatorOf(*line);
    const bool decimalComma = separator == ";";
    // Most rows are plain decimals, read as they are found; any other line the general way.
    double row[32];
    if (dataSeen && angleColumn < 32 && gainColumn < 32 &&
        plainRow(*line, separator.front(), decimalComma, (1u << angleColumn) | (1u << gainColumn), 1u << gainColumn,
                 row)) {
      if (!keep(row[angleColumn], float(row[gainColumn])))
        return importFailure(lines.number(), "more than 1048576 rows");
      continue;
    }
    const std::vector<std::string_view>& f = fields.split(*line, separator == " " ? " " : separator);
    const std::size_t need = std::max(angleColumn, gainColumn) + 1;
    const auto angle = f.size() >= need ? importNumber(f[angleColumn], decimalComma) : std::nullopt;
    const auto gain = f.size() >= need ? importGain(f[gainColumn], decimalComma) : std::nullopt;
    if (angle && gain) {
      if (!keep(*angle, *gain)) return importFailure(lines.number(), "more than 1048576 rows");
      dataSeen = true;
      continue;
    }
    const std::string expected = "expected an angle and a gain in columns " + std::to_string(angleColumn + 1) +
                                 " and " + std::to_string(gainColumn + 1);
    // After rows, only the elevation sweep's header may come, once.
    if ((dataSeen && elevationTable) || (headerSeen && !dataSeen)) return importFailure(lines.number(), expected);
    const bool wasRelative = relative;
    // The header: the angle column is named by "ANG", "AZ", "DEG", "BEAR", "DIR", "THETA" or "PHI", the gain column by
    // "GAIN", "DB", "LEVEL", "SIGNAL", "POWER", "RSSI" or "AMPL"; the gain's unit by dBi (absolute) or dBm / dB.
    headerSeen = true;
    // With blanks for separator, a unit in brackets belongs to the name before it: "Bearing (deg)".
    std::vector<std::string_view> names;
    for (std::string_view field : f) {
      if (separator == " " && !names.empty() && (field.front() == '(' || field.front() == '['))
        names.back() =
            std::string_view(names.back().data(), std::size_t(field.data() + field.size() - names.back().data()));
      else
        names.push_back(field);
    }
    bool angleFound = false, gainFound = false, elevationAngle = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string upper = upperCase(names[i]);
      if (!angleFound && namesAny(upper, {"ANG", "AZ", "DEG", "BEAR", "DIR", "THETA", "PHI", "ELEV"})) {
        angleColumn = i;
        angleFound = true;
        elevationAngle = namesAny(upper, {"ELEV"}) && !namesAny(upper, {"AZ", "BEAR"});
      } else if (!gainFound && namesAny(upper, {"GAIN", "DB", "LEVEL", "SIGNAL", "POWER", "RSSI", "AMPL"})) {
        gainColumn = i;
        gainFound = true;
        relative = upper.find("DBI") == std::string::npos;
        unit = upper.find("DBM") != std::string::npos ? "dBm" : relative ? "dB" : "dBi";
      }
    }
    if (dataSeen && !(angleFound && gainFound && elevationAngle)) return importFailure(lines.number(), expected);
    if (!angleFound || !gainFound)
      return importFailure(lines.number(), "expected a header naming an angle column and a gain column, or numbers");
    if (angleColumn == gainColumn) return importFailure(lines.number(), "the angle and the gain share a column");
    if (elevationAngle && !dataSeen)
      return importFailure(lines.number(),
                           "an elevation sweep comes after the azimuth rows (a header naming a "
                           "bearing or azimuth column first)");
    elevationTable = elevationAngle;
    if (elevationTable && relative != wasRelative)
      return importFailure(lines.number(), "the elevation sweep's gains are in " + unit + ", the azimuth rows' in " +
                                               (wasRelative ? "relative dB" : "dBi"));
  }
  if (samples.size() < 3) return importFailure(lines.number(), "fewer than three angle/gain rows");
  ImportedSource source;
  source.format = PatternFormat::measurement;
  std::size_t repeated = 0;
  ImportedPattern pattern;
  pattern.azimuth = cutOfSamples(std::move(samples), &repeated);
  if (has360 && has0) --repeated;  // 360 repeating 0 is the usual closing row
  if (!elevationSamples.empty()) {
    std::size_t elevationRepeats = 0;
    pattern.elevation = cutOfSamples(std::move(elevationSamples), &elevationRepeats);
    // Both ends of a whole turn (-180 and 180, 0 and 360) are one direction.
    if (highestElevation - lowestElevation == 360.0 && elevationRepeats > 0) --elevationRepeats;
    repeated += elevationRepeats;
  }
  if (repeated > 0)
    source.notes.push_back(std::to_string(repeated) + " angle" + (repeated == 1 ? " was" : "s were") +
                           " measured more than once; the gains of each are averaged");
  if (relative) source.notes.push_back("the gains are in " + unit + ", not dBi: they are shown against their peak");
  pattern.relative = relative;
  pattern.clockwise = true;
  source.patterns.push_back(std::move(pattern));
  ImportOutcome outcome;
  outcome.source = std::move(source);
  return outcome;
}

}  // namespace lobeview
