// nec2c output to plot file.
//
// nec2c writes a listing, not a data file: headings, echoed data cards and tables, one after the other. The reader
// keeps what a plot file needs: the first comment card (the title), and for each solution its frequency, its
// environment (free space or a ground) and the total gain of every direction its radiation-pattern tables hold.
// The tables themselves have a fixed layout: theta, phi, two polarisation gains, the total gain, then axial ratio,
// tilt, the polarisation sense (blank where the field is an exact null, so such rows have one field fewer) and the
// field components. Only the first five fields are read, so the blank sense does not matter.
//
// The plot file's azimuth cut is the conical cut at one elevation (theta = 90 - elevation), phi 0..180; its
// elevation cut runs from the forward horizon (theta 90, phi 0) through overhead to the rear horizon (theta 90,
// phi 180). Directions are compared in a canonical form, so the usual elevation card, theta 90 down to -90 at
// phi 0, provides the rear half as well.
#include "report/nec_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "plotfile/antenna_plot.h"

namespace lobeview {

namespace {

constexpr long kFullTurn = 36000;
constexpr long kHalfTurn = 18000;
constexpr long kRightAngle = 9000;
constexpr int kStepCenti = 200;  // the cuts' 2-degree step

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) result.push_back(line.substr(start, i - start));
  }
  return result;
}

template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
  Number value{};
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The number after a label such as "CONDUCTIVITY:" in one of the lines.
std::optional<double> labelledNumber(const std::vector<std::string>& lines, std::string_view label) {
  for (const std::string& line : lines) {
    const std::size_t at = line.find(label);
    if (at == std::string::npos) continue;
    const std::vector<std::string_view> rest = fields(std::string_view(line).substr(at + label.size()));
    if (!rest.empty()) return wholeNumber<double>(rest.front());
  }
  return std::nullopt;
}

bool contains(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// One row of a radiation-pattern table: its direction and its total gain as printed.
bool readPatternRow(std::string_view line, NecDirection& direction, std::string& total) {
  const std::vector<std::string_view> f = fields(line);
  if (f.size() < 5) return false;
  const std::optional<double> theta = wholeNumber<double>(f[0]);
  const std::optional<double> phi = wholeNumber<double>(f[1]);
  if (!theta || !phi || !wholeNumber<double>(f[2]) || !wholeNumber<double>(f[3]) || !wholeNumber<float>(f[4]))
    return false;
  if (std::fabs(*theta) > 1e6 || std::fabs(*phi) > 1e6) return false;
  direction = canonicalDirection(std::lround(*theta * 100.0), std::lround(*phi * 100.0));
  total = std::string(f[4]);
  return true;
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

std::string frequencyText(double mhz) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f MHz", mhz);
  return text;
}

std::string numberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The direction at azimuth index i (1..91) of the cut at the elevation whose theta is given.
NecDirection azimuthDirection(long thetaCenti, int i) { return canonicalDirection(thetaCenti, (i - 1) * kStepCenti); }

// The direction at elevation index i (1..91): from the forward horizon over the top to the rear horizon.
NecDirection elevationDirection(int i) {
  const long elevation = long(i - 1) * kStepCenti;
  return elevation <= kRightAngle ? canonicalDirection(kRightAngle - elevation, 0)
                                  : canonicalDirection(elevation - kRightAngle, kHalfTurn);
}

// The 91 gains of a cut as printed, or nothing when a direction is missing.
template <typename DirectionOf>
std::optional<std::vector<std::string>> cutGains(const NecPatternSet& set, DirectionOf directionOf) {
  std::vector<std::string> gains;
  for (int i = 1; i <= kCutPoints; ++i) {
    const auto found = set.totalGain.find(directionOf(i));
    if (found == set.totalGain.end()) return std::nullopt;
    gains.push_back(found->second);
  }
  return gains;
}

float gainValue(const std::string& text) { return wholeNumber<float>(text).value_or(-999.99f); }

std::string azimuthCard(long thetaCenti) { return "RP 0 1 91 1000 " + degreesText(thetaCenti) + " 0 0 2"; }

}  // namespace

NecDirection canonicalDirection(long thetaCenti, long phiCenti) {
  long theta = ((thetaCenti % kFullTurn) + kFullTurn) % kFullTurn;
  long phi = phiCenti;
  if (theta > kHalfTurn) {
    // Past the pole: the same direction as the theta on the near side, seen from the opposite azimuth.
    theta = kFullTurn - theta;
    phi += kHalfTurn;
  }
  phi = ((phi % kFullTurn) + kFullTurn) % kFullTurn;
  if (theta == 0 || theta == kHalfTurn) phi = 0;  // a pole has no azimuth
  return {static_cast<int>(theta), static_cast<int>(phi)};
}

NecOutput parseNecOutput(std::string_view text) {
  NecOutput output;
  const std::vector<std::string_view> lines = splitLines(text);
  std::optional<double> frequency;
  std::vector<std::string> environment;
  bool setOpen = false;  // tables go into the last set until nec2c starts another solution
  bool commentSeen = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    if (!commentSeen && line.find("---- COMMENTS ----") != std::string_view::npos) {
      commentSeen = true;
      if (n + 1 < lines.size()) output.firstComment = std::string(trim(lines[n + 1]));
    } else if (line.find("FREQUENCY :") != std::string_view::npos) {
      const std::vector<std::string_view> f = fields(line.substr(line.find(':') + 1));
      frequency = f.empty() ? std::nullopt : wholeNumber<double>(f.front());
      setOpen = false;
    } else if (line.find("ANTENNA ENVIRONMENT") != std::string_view::npos) {
      environment.clear();
      for (std::size_t k = n + 1; k < lines.size() && !trim(lines[k]).empty(); ++k)
        environment.emplace_back(trim(lines[k]));
      setOpen = false;
    } else if (line.find("ANTENNA INPUT PARAMETERS") != std::string_view::npos) {
      setOpen = false;
    } else if (line.find("RADIATION PATTERNS") != std::string_view::npos) {
      // The headings: angles and gains, the column names, the units. Other tables (surface-wave fields) have no
      // gains and are passed over.
      std::size_t k = n + 1;
      while (k < lines.size() && trim(lines[k]).empty()) ++k;
      if (k + 2 >= lines.size() || lines[k].find("GAINS") == std::string_view::npos ||
          lines[k + 1].find("TOTAL") == std::string_view::npos)
        continue;
      for (k += 3; k < lines.size(); ++k) {
        NecDirection direction;
        std::string total;
        if (!readPatternRow(lines[k], direction, total)) break;
        if (!setOpen) {
          output.sets.push_back({frequency, environment, {}});
          setOpen = true;
        }
        output.sets.back().totalGain.emplace(direction, std::move(total));
      }
      n = k - 1;
    }
  }
  return output;
}

std::string describeEnvironment(const std::vector<std::string>& environment) {
  if (environment.empty() || contains(environment, "FREE SPACE")) return "Free space";
  std::string text;
  if (contains(environment, "FINITE GROUND")) {
    text = "Over real ground";
    const std::optional<double> permittivity = labelledNumber(environment, "RELATIVE DIELECTRIC CONST:");
    const std::optional<double> conductivity = labelledNumber(environment, "CONDUCTIVITY:");
    if (permittivity && conductivity)
      text += " (er " + numberText(*permittivity) + ", " + numberText(*conductivity * 1000.0) + " mS/m)";
  } else if (contains(environment, "PERFECT GROUND")) {
    text = "Over perfect ground";
  } else {
    text = "Over ground";
  }
  if (contains(environment, "RADIAL WIRE GROUND SCREEN")) {
    for (const std::string& line : environment) {
      const std::vector<std::string_view> f = fields(line);
      if (f.size() == 2 && f[1] == "WIRES") text += ", " + std::string(f[0]) + " radials";
    }
  }
  return text;
}

NecConversion convertNecOutput(const NecOutput& output, std::optional<float> elevationDeg,
                               std::optional<float> frequencyMHz) {
  NecConversion result;
  const std::string elevationCard = "RP 0 91 1 1000 90 0 -2 0";
  if (output.sets.empty()) {
    result.error = "no radiation-pattern table (an RP card such as " + elevationCard + " makes one)";
    return result;
  }

  // The frequency: the first set, or the first at the frequency asked for, to the five digits nec2c prints.
  std::vector<double> frequencies;
  for (const NecPatternSet& s : output.sets)
    if (s.frequencyMHz && std::find(frequencies.begin(), frequencies.end(), *s.frequencyMHz) == frequencies.end())
      frequencies.push_back(*s.frequencyMHz);
  const NecPatternSet* set = &output.sets.front();
  if (frequencyMHz) {
    set = nullptr;
    for (const NecPatternSet& s : output.sets) {
      if (s.frequencyMHz && std::fabs(*s.frequencyMHz - double(*frequencyMHz)) <= 1e-4 * std::fabs(*s.frequencyMHz)) {
        set = &s;
        break;
      }
    }
    if (set == nullptr) {
      result.error = "no radiation pattern at " + frequencyText(*frequencyMHz) + "; the patterns are at";
      for (std::size_t i = 0; i < frequencies.size(); ++i)
        result.error += (i == 0 ? " " : ", ") + frequencyText(frequencies[i]);
      if (frequencies.empty()) result.error += " no stated frequency";
      return result;
    }
  } else if (frequencies.size() > 1) {
    result.notes.push_back("patterns at " + std::to_string(frequencies.size()) + " frequencies; converting " +
                           frequencyText(set->frequencyMHz.value_or(0.0)) + " (--frequency=MHz chooses another)");
  }

  const bool freeSpace = describeEnvironment(set->environment) == "Free space";

  // The elevation of the azimuth cut, as the theta of its cone.
  long theta = kRightAngle;
  if (elevationDeg) {
    if (!(std::fabs(double(*elevationDeg)) <= 90.0)) {
      result.error = "the elevation " + numberText(*elevationDeg) + " deg lies outside -90..90 deg";
      return result;
    }
    theta = kRightAngle - std::lround(double(*elevationDeg) * 100.0);
  } else if (!freeSpace) {
    // Over ground the cut that matters is the one at the take-off angle: of the elevations that have a whole
    // azimuth cut, the one with the largest gain (the lowest of equal ones). The zenith is one direction, not a
    // cut, though every elevation table holds it; it is converted only when asked for.
    std::set<long> thetas;
    for (const auto& [direction, gain] : set->totalGain)
      if (direction.thetaCenti > 0 && direction.thetaCenti <= kRightAngle) thetas.insert(direction.thetaCenti);
    std::optional<long> best;
    float bestGain = 0.0f;
    for (auto t = thetas.rbegin(); t != thetas.rend(); ++t) {  // from the horizon up
      const auto gains = cutGains(*set, [&](int i) { return azimuthDirection(*t, i); });
      if (!gains) continue;
      for (const std::string& g : *gains) {
        if (!best || gainValue(g) > bestGain) {
          best = *t;
          bestGain = gainValue(g);
        }
      }
    }
    if (!best) {
      // Suggest the cut at the elevation of the largest gain the tables hold.
      long peakTheta = kRightAngle;
      std::optional<float> peakGain;
      for (const auto& [direction, gain] : set->totalGain) {
        if (direction.thetaCenti > 0 && direction.thetaCenti <= kRightAngle &&
            (!peakGain || gainValue(gain) > *peakGain)) {
          peakGain = gainValue(gain);
          peakTheta = direction.thetaCenti;
        }
      }
      result.error = "no complete azimuth cut (phi 0..180 in 2 deg steps at one elevation); " +
                     azimuthCard(peakTheta) + " would provide the one at the peak's elevation of " +
                     degreesText(kRightAngle - peakTheta) + " deg";
      return result;
    }
    theta = *best;
  }
  const long elevationCenti = kRightAngle - theta;

  const auto azimuth = cutGains(*set, [&](int i) { return azimuthDirection(theta, i); });
  if (!azimuth) {
    result.error = "no complete azimuth cut at elevation " + degreesText(elevationCenti) +
                   " deg (phi 0..180 in 2 deg steps at theta " + degreesText(theta) + "); " + azimuthCard(theta) +
                   " would provide it";
    return result;
  }
  const auto elevation = cutGains(*set, elevationDirection);
  if (!elevation) {
    result.notes.push_back("no complete elevation cut (phi 0 and 180, theta 90 through 0 to 90 in 2 deg steps); " +
                           elevationCard + " would provide it; the plot file holds the azimuth cut only");
  }

  const std::string crlf = "\r\n";
  std::string& text = result.plotText;
  text += output.firstComment + crlf;
  text += describeEnvironment(set->environment) + crlf;
  text += (set->frequencyMHz ? frequencyText(*set->frequencyMHz) : std::string()) + crlf;
  text += "Azimuth pattern, elevation " + degreesText(elevationCenti) + " deg" + crlf;
  for (const std::string& g : *azimuth) text += g + crlf;
  if (elevation) {
    text += "Elevation pattern, azimuth 0 deg" + crlf;
    for (const std::string& g : *elevation) text += g + crlf;
  }
  result.converted = true;
  return result;
}

}  // namespace lobeview
