// nec2c output to plot file.
//
// nec2c writes a listing, not a data file: headings, echoed data cards and tables, one after the other. The reader
// keeps what a plot file needs: the first comment card (the title), and for each solution its frequency, its
// environment (free space or a ground) and the total gain of every direction its radiation-pattern tables hold.
// The tables themselves have a fixed layout: theta, phi, two polarisation gains, the total gain, then axial ratio,
// tilt, the polarisation sense (blank where the field is an exact null, so such rows have one field fewer) and the
// field components. Only the first five fields are read, so the blank sense does not matter.
//
// Directions are kept in a canonical form (canonicalDirection), so that a table that names a direction one way and
// a cut that asks for it another way meet.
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

}  // namespace lobeview
