// From the pattern tables of one nec2c solution to the text of a plot file.
//
// The plot file's azimuth cut is the conical cut at one elevation (theta = 90 - elevation) from the forward
// direction phi F to F + 180; its elevation cut runs in the vertical plane through F, from the forward horizon
// (theta 90, phi F) through overhead to the rear horizon (theta 90, phi F + 180). Directions are compared in a
// canonical form, so the usual elevation card (theta 90 down to -90 at phi 0) provides the rear half as well, and
// a whole-sphere table (theta 0..180 by phi 0..358) provides both cuts at any even elevation and forward direction.
//
// The header lines are made to fit the places the viewer gives them: line 2 (free space or the ground) and line 3
// (the frequency) at most 18 characters each, which is what the polar plot shows of them, and each caption short
// enough that the rectangular plot's bottom line, which holds caption, line 3, the gain and line 2, keeps line 2
// whole: caption, line 3 and line 2 together at most 48 characters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>

#include "base/portability.h"
#include "import/nec_fields.h"
#include "import/nec_output.h"
#include "import/nec_recognition.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

namespace {

constexpr long kFullTurn = 36000;
constexpr long kHalfTurn = 18000;
constexpr long kRightAngle = 9000;
constexpr int kStepCenti = 200;              // the cuts' 2-degree step
constexpr std::size_t kCornerWidth = 18;     // header lines 2 and 3 in the polar plot's corners
constexpr std::size_t kBottomLineText = 48;  // caption, line 3 and line 2 on the rectangular bottom line
constexpr double kAsymmetryDb = 0.5;         // a mirror image this far off is worth a warning
constexpr float kFloorBelowPeakDb = 100.0f;  // the loader's floor; deeper nulls compare as equal
const char* const kSphereCard = "RP 0 91 180 1000 0 0 2 2";

// The number after a label such as "CONDUCTIVITY" in one of the lines: nec2c writes "CONDUCTIVITY: 5.000E-03",
// NEC-2 "CONDUCTIVITY= 5.000E-03" and "CONST.= 13.000".
std::optional<double> labelledNumber(const std::vector<std::string>& lines, std::string_view label) {
  for (const std::string& line : lines) {
    const std::size_t at = line.find(label);
    if (at == std::string::npos) continue;
    std::string_view after = std::string_view(line).substr(at + label.size());
    if (after.rfind(".=", 0) == 0) after.remove_prefix(1);
    if (after.empty() || (after.front() != ':' && after.front() != '=')) continue;
    const std::vector<std::string_view> rest = necFields(after.substr(1));
    if (rest.empty()) continue;
    std::string_view number = rest.front();
    if (number.back() == ',') number.remove_suffix(1);  // NEC-2 writes the next label on the same line
    return necNumber<double>(number);
  }
  return std::nullopt;
}

bool contains(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Hundredths of a degree as the user reads them: "22", "22.5", "-10.25".
std::string degreesText(long centi) {
  const long whole = std::labs(centi) / 100;
  const long hundredths = std::labs(centi) % 100;
  std::string text = (centi < 0 ? "-" : "") + std::to_string(whole);
  if (hundredths != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02ld", hundredths);
    text += fraction;
    if (text.back() == '0') text.pop_back();
  }
  return text;
}

std::string numberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

long turnCenti(long centi) { return ((centi % kFullTurn) + kFullTurn) % kFullTurn; }

// The direction at azimuth index i (1..91 the cut, 92..180 the other half) of the cone at theta.
NecDirection azimuthDirection(long thetaCenti, long forwardCenti, int i) {
  return canonicalDirection(thetaCenti, forwardCenti + long(i - 1) * kStepCenti);
}

// The direction at elevation index i (1..91): from the forward horizon over the top to the rear horizon; on
// (92..180) below the rear horizon, through the nadir, up to the forward horizon.
NecDirection elevationDirection(long forwardCenti, int i) {
  const long elevation = long(i - 1) * kStepCenti;
  if (elevation <= kRightAngle) return canonicalDirection(kRightAngle - elevation, forwardCenti);
  if (elevation <= kRightAngle + kHalfTurn)
    return canonicalDirection(elevation - kRightAngle, forwardCenti + kHalfTurn);
  return canonicalDirection(kFullTurn + kRightAngle - elevation, forwardCenti);
}

// The gains of a cut, or nothing when a direction is missing.
template <typename DirectionOf>
std::optional<std::vector<NecGain>> cutGains(const NecPatternSet& set, DirectionOf directionOf, int first = 1,
                                             int last = kCutPoints) {
  std::vector<NecGain> gains;
  gains.reserve(std::size_t(last - first + 1));
  std::size_t hint = 0;
  for (int i = first; i <= last; ++i) {
    const std::optional<NecGain> found = set.totalGain.find(directionOf(i), hint);
    if (!found) return std::nullopt;
    gains.push_back(*found);
  }
  return gains;
}

template <typename DirectionOf>
bool holdsCut(const NecPatternSet& set, DirectionOf directionOf) {
  std::size_t hint = 0;
  for (int i = 1; i <= kCutPoints; ++i)
    if (!set.totalGain.find(directionOf(i), hint)) return false;
  return true;
}

std::string azimuthCard(long thetaCenti, long forwardCenti) {
  return "RP 0 1 91 1000 " + degreesText(thetaCenti) + " " + degreesText(forwardCenti) + " 0 2";
}

std::string elevationCard(long forwardCenti) { return "RP 0 91 1 1000 90 " + degreesText(forwardCenti) + " -2 0"; }

// What a sweep needs when a cut is missing at one of its frequencies.
std::string sweepAdvice() {
  return std::string(
             "; in a frequency sweep nec2c computes a second RP card after an FR card at the last frequency "
             "only: the single card ") +
         kSphereCard + " (theta 0..180 by phi 0..358 in 2 deg steps) gives both cuts at every frequency";
}

// The largest difference between a pattern's other half and the mirror image of its cut, and where it lies
// (degrees from the cut's first direction, 182..358): the azimuth circle's about the forward direction, the
// elevation circle's about the horizon. Nothing when the tables do not hold the other half.
struct Asymmetry {
  double differenceDb = 0.0;
  int degrees = 0;
};
std::optional<Asymmetry> halvesAsymmetry(const std::vector<NecGain>& cut,
                                         const std::optional<std::vector<NecGain>>& other) {
  if (!other) return std::nullopt;
  float peak = cut.front().dbi;
  for (const NecGain& g : cut) peak = std::max(peak, g.dbi);
  for (const NecGain& g : *other) peak = std::max(peak, g.dbi);
  const double floor = double(peak) - double(kFloorBelowPeakDb);
  Asymmetry worst;
  // Index i of the other half lies at 2 (i - 1) degrees; its mirror image is the cut's sample at 360 minus that.
  for (int i = kCutPoints + 1; i <= 2 * 90; ++i) {
    const double here = std::max(floor, double((*other)[std::size_t(i - kCutPoints - 1)].dbi));
    const double mirror = std::max(floor, double(cut[std::size_t(2 * 90 - i + 2 - 1)].dbi));
    const double difference = std::fabs(here - mirror);
    if (difference > worst.differenceDb) worst = {difference, 2 * (i - 1)};
  }
  return worst;
}

std::string asymmetryFigure(const Asymmetry& asymmetry) {
  char figure[96];
  std::snprintf(figure, sizeof figure, "up to %.2f dB at %d degrees", asymmetry.differenceDb, asymmetry.degrees);
  return figure;
}

// A cut of the pattern record from the gains as printed.
PatternCut patternCut(std::string caption, const std::vector<NecGain>& gains) {
  PatternCut cut;
  cut.caption = std::move(caption);
  cut.gainDbi.reserve(gains.size());
  cut.gainText.reserve(gains.size());
  for (const NecGain& g : gains) {
    cut.gainDbi.push_back(g.dbi);
    cut.gainText.emplace_back(g.text);
  }
  return cut;
}

bool hasAzimuthCut(const NecPatternSet& set, long thetaCenti, long forwardCenti) {
  return holdsCut(set, [&](int i) { return azimuthDirection(thetaCenti, forwardCenti, i); });
}

bool hasElevationCut(const NecPatternSet& set, long forwardCenti) {
  return holdsCut(set, [&](int i) { return elevationDirection(forwardCenti, i); });
}

// Of the elevations that have a whole azimuth cut, the one with the largest gain (the lowest of equal ones), as a
// theta. The zenith is one direction, not a cut, though every elevation table holds it; it is converted only when
// asked for.
std::optional<long> bestAzimuthTheta(const NecPatternSet& set, long forwardCenti) {
  std::set<long> thetas;
  for (const NecGain& gain : set.totalGain)
    if (gain.direction.thetaCenti > 0 && gain.direction.thetaCenti <= kRightAngle)
      thetas.insert(gain.direction.thetaCenti);
  std::optional<long> best;
  float bestGain = 0.0f;
  for (auto t = thetas.rbegin(); t != thetas.rend(); ++t) {  // from the horizon up
    const auto gains = cutGains(set, [&](int i) { return azimuthDirection(*t, forwardCenti, i); });
    if (!gains) continue;
    for (const NecGain& g : *gains) {
      if (!best || g.dbi > bestGain) {
        best = *t;
        bestGain = g.dbi;
      }
    }
  }
  return best;
}

struct HeaderLines {
  std::string line2;
  std::string azimuthCaption;
  std::string elevationCaption;
};

// The longest forms that fit together: the fullest captions first, then the fullest line 2 with them.
HeaderLines fitHeaderLines(const std::vector<std::string>& line2Forms, const std::string& line3,
                           const std::string& elevation, const std::string& forward) {
  const std::vector<std::pair<std::string, std::string>> captions = {
      {"Azimuth, elev " + elevation + " deg", "Elevation, az " + forward + " deg"},
      {"Azimuth, elev " + elevation, "Elevation, az " + forward},
      {"Az, elev " + elevation, "El, az " + forward}};
  for (const auto& [azimuth, elevationCut] : captions) {
    for (const std::string& line2 : line2Forms) {
      const std::size_t rest = line3.size() + line2.size();
      if (azimuth.size() + rest <= kBottomLineText && elevationCut.size() + rest <= kBottomLineText)
        return {line2, azimuth, elevationCut};
    }
  }
  return {line2Forms.back(), captions.back().first, captions.back().second};
}

}  // namespace

std::vector<std::string> environmentLines(const std::vector<std::string>& environment) {
  if (environment.empty() || contains(environment, "FREE SPACE")) return {"Free space"};
  std::vector<std::string> forms;
  auto add = [&](const std::string& form) {
    if (form.size() <= kCornerWidth) forms.push_back(form);
  };
  if (contains(environment, "RADIAL WIRE GROUND SCREEN")) {
    for (const std::string& line : environment) {
      const std::vector<std::string_view> f = necFields(line);
      if (f.size() == 2 && f[1] == "WIRES") add("Gnd, " + std::string(f[0]) + " radials");
    }
  }
  if (contains(environment, "FINITE GROUND")) {
    const std::optional<double> permittivity = labelledNumber(environment, "RELATIVE DIELECTRIC CONST");
    const std::optional<double> conductivity = labelledNumber(environment, "CONDUCTIVITY");
    if (permittivity && conductivity)
      add("Gnd er " + numberText(*permittivity) + ", " + numberText(*conductivity * 1000.0) + " mS/m");
    forms.push_back("Real ground");
  } else if (contains(environment, "PERFECT GROUND")) {
    forms.push_back("Perfect ground");
  } else {
    forms.push_back("Over ground");
  }
  return forms;
}

std::string describeEnvironment(const std::vector<std::string>& environment) {
  return environmentLines(environment).front();
}

std::string frequencyText(double mhz) {
  // Up to the five significant digits nec2c prints, and at least three decimals: "14.150 MHz", "3.5255 MHz". A
  // frequency no antenna has (below 1 kHz, from 10 THz up) is written as nec2c writes it, "1.0000E+300 MHz".
  char digits[64];
  if (!(mhz >= 1e-3 && mhz < 1e7)) {
    std::snprintf(digits, sizeof digits, "%.4E", mhz);
    return std::string(digits) + " MHz";
  }
  const int integerDigits = int(std::floor(std::log10(mhz))) + 1;
  const int decimals = std::clamp(5 - integerDigits, 3, 9);
  std::snprintf(digits, sizeof digits, "%.*f", decimals, mhz);
  std::string text = digits;
  while (text.size() - text.find('.') > 4 && text.back() == '0') text.pop_back();
  return text + " MHz";
}

std::vector<double> necFrequencies(const NecOutput& output) { return output.frequencies; }

NecConversion convertNecOutput(const NecOutput& output, std::optional<float> elevationDeg,
                               std::optional<double> frequencyMHz) {
  NecCutOptions options;
  options.elevationDeg = elevationDeg;
  options.frequencyMHz = frequencyMHz;
  return convertNecOutput(output, options);
}

long forwardCentiOf(float forwardDeg) { return turnCenti(std::lround(double(forwardDeg) * 100.0)); }

NecSweepIndex::NecSweepIndex(const NecOutput& output, float forwardDeg)
    : output_(output), forward_(std::fabs(double(forwardDeg)) <= 360.0 ? forwardCentiOf(forwardDeg) : 0) {
  for (const NecPatternSet& s : output.sets)
    if (s.frequencyMHz) first_.emplace(*s.frequencyMHz, &s);
}

const NecPatternSet* NecSweepIndex::firstAt(double mhz) const {
  const auto found = first_.find(mhz);
  return found == first_.end() ? nullptr : found->second;
}

template <typename Holds>
NecSweepIndex::Holders NecSweepIndex::count(Holds holds) const {
  Holders holders;
  for (const NecPatternSet& s : output_.sets) {
    if (!holds(s)) continue;
    ++holders.all;
    ++holders.byFrequency[s.frequencyMHz];
  }
  return holders;
}

// The sets at set's frequency (set among them, when it holds the cut) are not elsewhere.
bool NecSweepIndex::Holders::elsewhere(const NecPatternSet& set) const {
  const auto here = byFrequency.find(set.frequencyMHz);
  return all > (here == byFrequency.end() ? 0 : here->second);
}

bool NecSweepIndex::elevationElsewhere(const NecPatternSet& set) const {
  if (!elevation_) elevation_ = count([&](const NecPatternSet& s) { return hasElevationCut(s, forward_); });
  return elevation_->elsewhere(set);
}

bool NecSweepIndex::someAzimuthElsewhere(const NecPatternSet& set) const {
  if (!someAzimuth_)
    someAzimuth_ = count([&](const NecPatternSet& s) { return bestAzimuthTheta(s, forward_).has_value(); });
  return someAzimuth_->elsewhere(set);
}

bool NecSweepIndex::azimuthElsewhere(const NecPatternSet& set, long thetaCenti) const {
  auto known = azimuthAt_.find(thetaCenti);
  if (known == azimuthAt_.end())
    known =
        azimuthAt_
            .emplace(thetaCenti, count([&](const NecPatternSet& s) { return hasAzimuthCut(s, thetaCenti, forward_); }))
            .first;
  return known->second.elsewhere(set);
}

NecConversion convertNecOutput(const NecOutput& output, const NecCutOptions& options) {
  return convertNecOutput(NecSweepIndex(output, options.forwardDeg), options);
}

NecConversion convertNecOutput(const NecSweepIndex& index, const NecCutOptions& options) {
  const NecOutput& output = index.output();
  NecConversion result;
  if (!output.error.empty()) {
    result.error = output.error;
    result.errorLine = output.errorLine;
    return result;
  }
  if (output.setsSeen == 0 || (output.sets.empty() && !options.frequencyMHz)) {
    result.error = "no radiation-pattern table (an RP card such as " + elevationCard(0) + " makes one)";
    return result;
  }
  if (!(std::fabs(double(options.forwardDeg)) <= 360.0)) {
    result.error = "the forward direction " + numberText(options.forwardDeg) + " deg lies outside -360..360 deg";
    return result;
  }
  const long forward = forwardCentiOf(options.forwardDeg);
  if (forward != index.forwardCenti())
    return convertNecOutput(NecSweepIndex(output, options.forwardDeg), options);  // an index for another direction

  // The frequency: the first set, or the first at the frequency asked for, to the five digits nec2c prints.
  const std::vector<double>& frequencies = output.frequencies;
  const bool sweep = frequencies.size() > 1;
  const NecPatternSet* set = output.sets.empty() ? nullptr : &output.sets.front();
  if (options.frequencyMHz) {
    // The nearest frequency within the five digits; the first set of it.
    // A frequency of the output itself is its own nearest: the first set at it, looked up.
    const double asked = *options.frequencyMHz;
    set = index.firstAt(asked);
    for (const NecPatternSet& s :
         set ? std::span<const NecPatternSet>() : std::span<const NecPatternSet>(output.sets)) {
      if (!s.frequencyMHz || std::fabs(*s.frequencyMHz - asked) > 1e-4 * std::fabs(*s.frequencyMHz)) continue;
      if (!set || std::fabs(*s.frequencyMHz - asked) < std::fabs(*set->frequencyMHz - asked)) set = &s;
    }
    if (set == nullptr) {
      result.error = "no radiation pattern at " + frequencyText(asked) + "; the patterns are at";
      constexpr std::size_t kListed = 40;
      for (std::size_t i = 0; i < frequencies.size() && i < kListed; ++i)
        result.error += (i == 0 ? " " : ", ") + frequencyText(frequencies[i]);
      if (frequencies.size() > kListed)
        result.error += " and " + std::to_string(frequencies.size() - kListed) + " more";
      if (frequencies.empty()) result.error += " no stated frequency";
      return result;
    }
  } else if (sweep) {
    result.notes.push_back({NecNoteKind::otherFrequencies,
                            "patterns at " + std::to_string(frequencies.size()) + " frequencies; converting " +
                                frequencyText(set->frequencyMHz.value_or(0.0)) +
                                " (--frequency=MHz chooses another, --all-frequencies converts each)"});
  }
  // A cut that the tables hold at another frequency but not at this one is what a sweep with one FR card and two
  // RP cards gives: the advice names that cause. Which sets hold which cut is the index's (worked out once).
  const std::string advice = sweepAdvice();

  const std::vector<std::string> line2Forms = environmentLines(*set->environment);
  const bool freeSpace = line2Forms.front() == "Free space";

  // The elevation of the azimuth cut, as the theta of its cone.
  long theta = kRightAngle;
  if (options.elevationDeg) {
    if (!(std::fabs(double(*options.elevationDeg)) <= 90.0)) {
      result.error = "the elevation " + numberText(*options.elevationDeg) + " deg lies outside -90..90 deg";
      return result;
    }
    theta = kRightAngle - std::lround(double(*options.elevationDeg) * 100.0);
  } else if (!freeSpace) {
    // Over ground the cut that matters is the one at the take-off angle.
    const std::optional<long> best = bestAzimuthTheta(*set, forward);
    if (!best) {
      // Suggest the cut at the elevation of the largest gain the tables hold.
      long peakTheta = kRightAngle;
      std::optional<float> peakGain;
      for (const NecGain& gain : set->totalGain) {
        if (gain.direction.thetaCenti > 0 && gain.direction.thetaCenti <= kRightAngle &&
            (!peakGain || gain.dbi > *peakGain)) {
          peakGain = gain.dbi;
          peakTheta = gain.direction.thetaCenti;
        }
      }
      result.error = "no complete azimuth cut (phi " + degreesText(forward) + ".." + degreesText(forward + kHalfTurn) +
                     " in 2 deg steps at one elevation); " + azimuthCard(peakTheta, forward) +
                     " would provide the one at the peak's elevation of " + degreesText(kRightAngle - peakTheta) +
                     " deg" + (sweep && index.someAzimuthElsewhere(*set) ? advice : std::string());
      return result;
    }
    theta = *best;
  }
  const long elevationCenti = kRightAngle - theta;

  auto azimuth = cutGains(*set, [&](int i) { return azimuthDirection(theta, forward, i); });
  if (!azimuth) {
    result.error = "no complete azimuth cut at elevation " + degreesText(elevationCenti) + " deg (phi " +
                   degreesText(forward) + ".." + degreesText(forward + kHalfTurn) + " in 2 deg steps at theta " +
                   degreesText(theta) + "); " + azimuthCard(theta, forward) + " would provide it" +
                   (sweep && index.azimuthElsewhere(*set, theta) ? advice : std::string());
    return result;
  }
  auto elevation = cutGains(*set, [&](int i) { return elevationDirection(forward, i); });
  if (!elevation) {
    result.notes.push_back(
        {NecNoteKind::noElevationCut, "no complete elevation cut (phi " + degreesText(forward) + " and " +
                                          degreesText(turnCenti(forward + kHalfTurn)) +
                                          ", theta 90 through 0 to 90 in 2 deg steps); " + elevationCard(forward) +
                                          " would provide it" +
                                          (sweep && index.elevationElsewhere(*set) ? advice : std::string()) +
                                          "; the plot file holds the azimuth cut only"});
  }
  // The other half of the azimuth circle, where the tables hold it.
  const auto otherHalf = cutGains(
      *set, [&](int i) { return azimuthDirection(theta, forward, i); }, kCutPoints + 1, 2 * 90);
  if (const auto asymmetry = halvesAsymmetry(*azimuth, otherHalf);
      asymmetry && asymmetry->differenceDb > kAsymmetryDb) {
    result.notes.push_back(
        {NecNoteKind::asymmetric, "the azimuth pattern is not symmetric about the forward direction (" +
                                      asymmetryFigure(*asymmetry) + "); the plot file holds 0..180 degrees"});
  }
  // In free space the tables may hold the elevation circle below the horizon too (theta past 180 in the vertical
  // card, or the whole sphere); over ground there is none.
  std::optional<std::vector<NecGain>> lowerHalf;
  if (elevation && freeSpace)
    lowerHalf = cutGains(
        *set, [&](int i) { return elevationDirection(forward, i); }, kCutPoints + 1, 2 * 90);
  if (const auto asymmetry = lowerHalf ? halvesAsymmetry(*elevation, lowerHalf) : std::nullopt;
      asymmetry && asymmetry->differenceDb > kAsymmetryDb) {
    result.notes.push_back({NecNoteKind::asymmetricElevation,
                            "the elevation pattern below the horizon is not the mirror image of the one above it (" +
                                asymmetryFigure(*asymmetry) +
                                " from the forward horizon); the plot file holds 0..180 "
                                "degrees"});
  }

  const std::string line3 = set->frequencyMHz ? frequencyText(*set->frequencyMHz) : std::string();
  const HeaderLines header = fitHeaderLines(line2Forms, line3, degreesText(elevationCenti), degreesText(forward));
  PatternAtFrequency pattern;
  pattern.frequencyMHz = set->frequencyMHz;
  pattern.environmentLine = header.line2;
  pattern.frequencyLine = line3;
  if (set->impedance)
    pattern.feedImpedanceOhm = std::complex<double>(set->impedance->resistanceOhms, set->impedance->reactanceOhms);
  if (otherHalf) {
    std::vector<NecGain> circle = *azimuth;
    circle.insert(circle.end(), otherHalf->begin(), otherHalf->end());
    pattern.fullAzimuth = patternCut(header.azimuthCaption, circle);
  }
  pattern.azimuth = patternCut(header.azimuthCaption, *azimuth);
  if (elevation && lowerHalf) {
    std::vector<NecGain> circle = *elevation;
    circle.insert(circle.end(), lowerHalf->begin(), lowerHalf->end());
    pattern.fullElevation = patternCut(header.elevationCaption, circle);
  }
  if (elevation) pattern.elevation = patternCut(header.elevationCaption, *elevation);
  result.pattern.title = plotHeaderText(output.firstComment);
  result.pattern.frequencies.push_back(std::move(pattern));
  result.plotText = plotFileText(result.pattern, 0);
  result.frequencyMHz = set->frequencyMHz;
  result.converted = true;
  return result;
}

namespace {

bool withinFiveDigits(const std::optional<double>& mhz, double asked) {
  return mhz && std::fabs(*mhz - asked) <= 1e-4 * std::fabs(*mhz);
}

}  // namespace

// The sets convertNecOutput takes: the first, or the nearest to the frequency asked for (the first of equals).
NecKeepSet keepTheConverted(std::optional<double> frequencyMHz) {
  return [frequencyMHz, kept = false, best = 0.0](const NecPatternSet& set) mutable {
    if (!frequencyMHz) {
      if (kept) return NecKeep::no;
      kept = true;
      return NecKeep::yes;
    }
    const double asked = *frequencyMHz;
    if (!withinFiveDigits(set.frequencyMHz, asked)) return NecKeep::no;
    const double distance = std::fabs(*set.frequencyMHz - asked);
    if (kept && !(distance < best)) return NecKeep::no;
    const NecKeep keep = kept ? NecKeep::replacing : NecKeep::yes;
    kept = true;
    best = distance;
    return keep;
  };
}

NecKeepSet keepOnlyTheNewest() {
  return [first = true](const NecPatternSet&) mutable {
    const NecKeep keep = first ? NecKeep::yes : NecKeep::replacing;
    first = false;
    return keep;
  };
}

}  // namespace lobeview
