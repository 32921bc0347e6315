// From an imported pattern to the text of a plot file: both cuts sampled every 2 degrees over half a turn, the
// header lines made of what the file says, and a note where the plot file cannot hold what the file does (a
// lopsided azimuth pattern, gains that are not dBi, a missing elevation half).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "import/import_text.h"
#include "import/pattern_record.h"
#include "import/pattern_source.h"

namespace lobeview {

namespace {

constexpr double kWidestGapDeg = 10.0;  // samples further apart than this leave a hole, not a slope
constexpr double kAsymmetryDb = 0.5;    // a mirror image this far off is worth a note
constexpr double kFloorBelowPeakDb = 100.0;
constexpr int kCutPoints = 91;
constexpr int kCirclePoints = 180;

// The gain at an angle of the file's count: the sample there, or the straight line between its neighbours.
// round: the cut goes round the whole circle (ImportedCut::fullCircle, worked out once per cut). The conversion asks
// for angle after angle 2 degrees apart: the search starts where the last one ended (a binary search from scratch
// for each was most of the conversion's time).
class CutGains {
 public:
  CutGains(const ImportedCut& cut, bool round) : cut_(cut), round_(round) {}
  std::optional<float> at(double angle);

 private:
  const ImportedCut& cut_;
  bool round_;
  std::size_t upper_ = 0;  // where the last search ended
};

std::optional<float> CutGains::at(double angle) {
  // Most are in the turn or in the one before (a clockwise file's): fmod is dear.
  if (angle < 0.0 && angle > -360.0)
    angle += 360.0;
  else if (!(angle >= 0.0 && angle < 360.0))
    angle = std::fmod(angle, 360.0);
  if (angle < 0.0) angle += 360.0;
  const auto& a = cut_.angleDeg;
  if (a.empty()) return std::nullopt;
  // The first sample at or beyond the angle, as lower_bound finds it, walked to from the last one.
  std::size_t upper = std::min(upper_, a.size());
  while (upper < a.size() && a[upper] < angle) ++upper;
  while (upper > 0 && a[upper - 1] >= angle) --upper;
  upper_ = upper;
  if (upper < a.size() && a[upper] == angle) return cut_.gainDb[upper];
  // Neighbours across the seam count only where the cut goes round.
  if ((upper == 0 || upper == a.size()) && !round_) return std::nullopt;
  const std::size_t hi = upper == a.size() ? 0 : upper;
  const std::size_t lo = upper == 0 ? a.size() - 1 : upper - 1;
  double a0 = a[lo], a1 = a[hi];
  if (a1 < a0) a1 += 360.0;
  double at = angle;
  if (at < a0) at += 360.0;
  if (a1 - a0 > kWidestGapDeg) return std::nullopt;
  const double g0 = double(cut_.gainDb[lo]), g1 = double(cut_.gainDb[hi]);
  return float(g0 + (g1 - g0) * (at - a0) / (a1 - a0));
}

std::string degreesText(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", degrees);
  return text;
}

std::string megahertzText(double mhz) {
  const int integerDigits = mhz >= 1.0 ? int(std::floor(std::log10(mhz))) + 1 : 1;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f MHz", std::clamp(5 - integerDigits, 3, 9), mhz);
  return text;
}

// Header line 1 as the loader reads it: every control character becomes a space (it would end the line or file).
std::string headerText(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The short name that stands in header line 2: never one that starts with "F", which would make the elevation
// cut a full circle.
const char* line2Name(PatternFormat format) {
  return format == PatternFormat::ffTab ? "NEC far field" : patternFormatName(format);
}

// Where a whole circle (kCirclePoints gains from its first direction) differs from the mirror image of its first half
// by more than kAsymmetryDb: "up to 1.25 dB at 300 degrees", the largest difference and where it lies beyond the
// half; nothing for a symmetric circle.
std::optional<std::string> asymmetryFigure(const std::vector<float>& circle) {
  const float peak = *std::max_element(circle.begin(), circle.end());
  const double floor = double(peak) - kFloorBelowPeakDb;
  double worst = 0.0;
  int worstDeg = 0;
  for (int k = 1; k < kCutPoints - 1; ++k) {
    const double difference = std::fabs(std::max(floor, double(circle[std::size_t(kCirclePoints - k)])) -
                                        std::max(floor, double(circle[std::size_t(k)])));
    if (difference > worst) worst = difference, worstDeg = 360 - 2 * k;
  }
  if (!(worst > kAsymmetryDb)) return std::nullopt;
  char figure[96];
  std::snprintf(figure, sizeof figure, "up to %.2f dB at %d degrees", worst, worstDeg);
  return figure;
}

}  // namespace

ImportConversion convertImported(const ImportedSource& source, std::optional<float> frequencyMHz, float forwardDeg) {
  ImportConversion result;
  if (source.patterns.empty()) {
    result.error = "no pattern";
    return result;
  }
  const ImportedPattern* pattern = &source.patterns.front();
  if (frequencyMHz) {
    pattern = nullptr;
    const double asked = double(*frequencyMHz);
    for (const ImportedPattern& p : source.patterns) {
      if (!p.frequencyMHz || std::fabs(*p.frequencyMHz - asked) > 1e-4 * std::fabs(*p.frequencyMHz)) continue;
      if (!pattern || std::fabs(*p.frequencyMHz - asked) < std::fabs(*pattern->frequencyMHz - asked)) pattern = &p;
    }
    if (!pattern) {
      result.error = "no pattern at " + megahertzText(asked) + "; the file's patterns are at";
      for (std::size_t i = 0; i < source.patterns.size() && i < 40; ++i)
        result.error +=
            (i == 0 ? " " : ", ") + (source.patterns[i].frequencyMHz ? megahertzText(*source.patterns[i].frequencyMHz)
                                                                     : std::string("no stated frequency"));
      return result;
    }
  } else if (source.patterns.size() > 1) {
    result.notes.push_back(
        {NecNoteKind::otherFrequencies,
         "patterns at " + std::to_string(source.patterns.size()) + " frequencies; converting " +
             (pattern->frequencyMHz ? megahertzText(*pattern->frequencyMHz) : std::string("the first")) +
             " (--frequency=MHz chooses another)"});
  }
  for (const std::string& note : source.notes) result.notes.push_back({NecNoteKind::reading, note});
  if (!(std::fabs(double(forwardDeg)) <= 360.0)) {
    result.error = "the forward direction " + degreesText(forwardDeg) + " deg lies outside -360..360 deg";
    return result;
  }

  // The plot file's half turn is the one counter-clockwise from the forward direction, as seen from above (NEC's phi
  // 0..180), whichever way the file counts, so that every format gives the same plot file for the same antenna; the
  // whole circle, where the file holds it, goes on the same way (NEC's 0..358).
  const double sense = pattern->clockwise ? -1.0 : 1.0;
  CutGains azimuthGains(pattern->azimuth, pattern->azimuth.fullCircle());
  CutGains elevationGains(pattern->elevation, pattern->elevation.fullCircle());
  std::vector<float> azimuth;
  for (int i = 0; i < kCirclePoints; ++i) {
    const double angle = double(forwardDeg) + sense * 2.0 * i;
    const std::optional<float> gain = azimuthGains.at(angle);
    if (!gain && i < kCutPoints) {
      result.error = "the azimuth cut has no samples near " + degreesText(std::fmod(angle + 360.0, 360.0)) +
                     " deg (a plot file needs the forward direction and half a turn from it)";
      return result;
    }
    if (!gain) break;
    azimuth.push_back(*gain);
  }
  const bool azimuthCircle = azimuth.size() == std::size_t(kCirclePoints);
  if (!azimuthCircle) azimuth.resize(kCutPoints);
  if (azimuthCircle) {
    if (const std::optional<std::string> figure = asymmetryFigure(azimuth))
      result.notes.push_back(
          {NecNoteKind::asymmetric, "the azimuth pattern is not symmetric about the forward direction (" + *figure +
                                        "); the plot file holds 0..180 degrees"});
  }

  // The elevation cut from the forward horizon over the top; a cut that goes on round below the horizon makes the
  // plot a full circle (header line 2 then starts with "F"), as a free-space plot is drawn.
  std::vector<float> elevation;
  std::vector<float> lowerElevation;  // 182..358 degrees, where the cut goes round
  bool elevationCircle = false;
  if (!pattern->elevation.empty()) {
    for (int i = 0; i < kCutPoints; ++i) {
      const std::optional<float> gain = elevationGains.at(2.0 * i);
      if (!gain) {
        result.notes.push_back(
            {NecNoteKind::noElevationCut, "the elevation cut has no samples near " + degreesText(2.0 * i) +
                                              " deg above the forward horizon (it must run over the top to the rear "
                                              "horizon); the plot file holds the azimuth cut only"});
        elevation.clear();
        break;
      }
      elevation.push_back(*gain);
    }
    elevationCircle = !elevation.empty();
    for (int i = kCutPoints; i < kCirclePoints && elevationCircle; ++i) {
      const std::optional<float> gain = elevationGains.at(2.0 * i);
      if (gain) lowerElevation.push_back(*gain);
      elevationCircle = gain.has_value();
    }
    if (!elevationCircle) lowerElevation.clear();
    if (!elevation.empty() && forwardDeg != 0.0f) {
      result.notes.push_back({NecNoteKind::noElevationCut,
                              "the elevation cut lies in the plane of 0 deg, not of the forward direction; "
                              "the plot file holds the azimuth cut only"});
      elevation.clear();
    }
  }
  if (pattern->relative) {
    // Relative gains are shown against their peak: it reads 0 dB.
    float peak = *std::max_element(azimuth.begin(), azimuth.end());
    for (float g : elevation) peak = std::max(peak, g);
    for (float& g : azimuth) g = float(double(g) - double(peak));
    for (float& g : elevation) g = float(double(g) - double(peak));
    for (float& g : lowerElevation) g = float(double(g) - double(peak));
    if (source.format != PatternFormat::measurement)
      result.notes.push_back(
          {NecNoteKind::relativeGains, "the gains are relative, not dBi: they are shown against their peak"});
  }

  const std::string title = headerText(pattern->title);
  result.pattern.title = title.empty() ? std::string(patternFormatName(source.format)) : title;
  PatternAtFrequency at;
  at.frequencyMHz = pattern->frequencyMHz;
  at.environmentLine = elevationCircle && !elevation.empty() ? "Full circle" : line2Name(source.format);
  at.frequencyLine = pattern->frequencyMHz ? megahertzText(*pattern->frequencyMHz) : std::string();
  const std::string caption = "Azimuth, elev " + degreesText(pattern->elevationOfAzimuthDeg) + " deg" +
                              (forwardDeg != 0.0f ? ", fwd " + degreesText(forwardDeg) : std::string());
  if (azimuthCircle) at.fullAzimuth = PatternCut{caption, azimuth, {}};
  at.azimuth = PatternCut{caption, std::vector<float>(azimuth.begin(), azimuth.begin() + kCutPoints), {}};
  if (!elevation.empty() && !lowerElevation.empty()) {
    std::vector<float> circle = elevation;
    circle.insert(circle.end(), lowerElevation.begin(), lowerElevation.end());
    if (const std::optional<std::string> figure = asymmetryFigure(circle))
      result.notes.push_back({NecNoteKind::asymmetricElevation,
                              "the elevation pattern below the horizon is not the mirror image of the one above it (" +
                                  *figure + " from the forward horizon); the plot file holds 0..180 degrees"});
    at.fullElevation = PatternCut{"Elevation, az 0 deg", std::move(circle), {}};
  }
  if (!elevation.empty()) at.elevation = PatternCut{"Elevation, az 0 deg", elevation, {}};
  result.pattern.frequencies.push_back(std::move(at));
  result.plotText = plotFileText(result.pattern, 0);
  return result;
}

}  // namespace lobeview
