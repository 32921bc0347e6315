// Far-field tables ("FF Tab", ASCII) of a Windows NEC program: a "Frequency = ... MHz" line opens each frequency;
// then slices, each a heading "Azimuth Pattern ... Elevation angle = N deg" or "Elevation Pattern ... Azimuth angle
// = N deg", a column header "Deg V dB H dB Tot dB V Pha H Pha" and rows in fixed-width columns. Some locales write
// a decimal comma; the file may end with a CR LF line and a NUL byte. Azimuths are NEC's phi (counter-clockwise
// seen from above); the elevation slices' angles count up from the horizon of their azimuth, on over the zenith.
#include <cmath>
#include <map>

#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

namespace {

struct Slice {
  bool azimuth = true;
  double fixedDeg = 0.0;  // the elevation of an azimuth slice, the azimuth of an elevation slice
  std::vector<std::pair<double, float>> rows;
};

struct Frequency {
  std::optional<double> mhz;
  std::vector<Slice> slices;
};

// The number after "=" in a heading such as "Elevation angle = 10 deg".
std::optional<double> numberAfterEquals(std::string_view line) {
  const std::size_t at = line.rfind('=');
  if (at == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> f = splitFields(line.substr(at + 1), " ");
  return f.empty() ? std::nullopt : importNumber(f[0], true);
}

bool near(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)) < 1e-6; }

}  // namespace

ImportOutcome readFfTab(std::string_view bytes) {
  ImportLines lines(bytes);
  std::vector<Frequency> frequencies;
  std::size_t samples = 0;
  std::string title;
  enum class Expect { heading, columns, rows } expect = Expect::heading;
  ImportFields fields;
  std::string upper;
  while (const auto line = lines.next()) {
    if (lines.tooLong()) return importFailure(lines.number(), "a line longer than 65536 bytes");
    if (line->empty()) continue;
    // Most rows are plain decimals, read as they are found (the angle and the total gain); any other line the general
    // way.
    double row[4];
    if (expect == Expect::rows && !isLetter(*line) && plainRow(*line, ' ', true, 0b1001, 0b1000, row)) {
      if (++samples > kImportMostSamples) return importFailure(lines.number(), "more than 1048576 rows");
      frequencies.back().slices.back().rows.emplace_back(row[0], float(row[3]));
      continue;
    }
    // Headings start with a word; a row (a number) is never one.
    upper.clear();
    if (isLetter(*line)) upper = upperCase(*line);
    if (upper.rfind("FREQUENCY", 0) == 0 && upper.find('=') != std::string::npos) {
      Frequency f;
      f.mhz = numberAfterEquals(*line);
      if (!f.mhz) return importFailure(lines.number(), "expected \"Frequency = N MHz\"");
      frequencies.push_back(std::move(f));
      expect = Expect::heading;
      continue;
    }
    const bool azimuthHeading = upper.rfind("AZIMUTH PATTERN", 0) == 0;
    if (azimuthHeading || upper.rfind("ELEVATION PATTERN", 0) == 0) {
      if (frequencies.empty()) return importFailure(lines.number(), "a pattern before the \"Frequency =\" line");
      Slice slice;
      slice.azimuth = azimuthHeading;
      const auto fixed = numberAfterEquals(*line);
      if (!fixed)
        return importFailure(lines.number(), azimuthHeading ? "expected \"Elevation angle = N deg\""
                                                            : "expected \"Azimuth angle = N deg\"");
      slice.fixedDeg = *fixed;
      frequencies.back().slices.push_back(std::move(slice));
      expect = Expect::columns;
      continue;
    }
    if (expect == Expect::columns) {
      if (upper.find("TOT DB") == std::string::npos)
        return importFailure(lines.number(), "expected the column header \"Deg V dB H dB Tot dB V Pha H Pha\"");
      expect = Expect::rows;
      continue;
    }
    if (expect == Expect::rows) {
      const std::vector<std::string_view>& f = fields.split(*line, " ");
      const auto angle = f.size() >= 4 ? importNumber(f[0], true) : std::nullopt;
      const auto total = f.size() >= 4 ? importGain(f[3], true) : std::nullopt;
      if (!angle || !total) return importFailure(lines.number(), "expected a row \"Deg V dB H dB Tot dB ...\"");
      if (++samples > kImportMostSamples) return importFailure(lines.number(), "more than 1048576 rows");
      frequencies.back().slices.back().rows.emplace_back(*angle, *total);
      continue;
    }
    // Lines before the first slice (the program's name, the file's) make the title.
    if (title.empty() && frequencies.empty()) title = std::string(*line);
  }
  ImportedSource source;
  source.format = PatternFormat::ffTab;
  for (Frequency& frequency : frequencies) {
    ImportedPattern pattern;
    pattern.title = title;
    pattern.frequencyMHz = frequency.mhz;
    pattern.clockwise = false;
    // The azimuth slice with the largest gain (the first of equals); the elevation plane through phi 0 and 180.
    const Slice* best = nullptr;
    float bestGain = 0.0f;
    std::vector<std::pair<double, float>> elevation;
    for (const Slice& slice : frequency.slices) {
      if (slice.rows.empty()) continue;
      if (slice.azimuth) {
        for (const auto& [angle, gain] : slice.rows)
          if (!best || gain > bestGain) best = &slice, bestGain = gain;
      } else if (near(slice.fixedDeg, 0.0)) {
        elevation.insert(elevation.end(), slice.rows.begin(), slice.rows.end());
      } else if (near(slice.fixedDeg, 180.0)) {
        for (const auto& [angle, gain] : slice.rows) elevation.emplace_back(180.0 - angle, gain);
      }
    }
    if (!best) continue;
    pattern.elevationOfAzimuthDeg = float(best->fixedDeg);
    pattern.azimuth = cutOfSamples(best->rows);
    pattern.elevation = cutOfSamples(std::move(elevation));
    source.patterns.push_back(std::move(pattern));
  }
  if (source.patterns.empty()) return importFailure(0, "no azimuth pattern (\"Azimuth Pattern\" and its rows)");
  ImportOutcome outcome;
  outcome.source = std::move(source);
  return outcome;
}

}  // namespace lobeview
