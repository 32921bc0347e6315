// MSI / Planet pattern files (.msi, .pln, often .txt), the format makers of commercial antennas publish: keyword
// lines (NAME, MAKE, FREQUENCY, H_WIDTH, V_WIDTH, FRONT_TO_BACK, GAIN in dBd unless "dBi" follows, TILT,
// POLARIZATION, COMMENT), then "HORIZONTAL 360" and that many lines "angle loss", then "VERTICAL 360" and its lines.
// Losses are attenuation below the maximum, written without a sign. Horizontal angles count clockwise from the
// forward direction (north), vertical ones downward from the forward horizon (a down-tilt is positive).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

namespace {

constexpr double kDbdToDbi = 2.14;

std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

ImportOutcome readPlanet(std::string_view bytes) {
  ImportLines lines(bytes);
  ImportedPattern pattern;
  std::optional<double> gainDbi, hWidth, vWidth, frontToBack;
  std::vector<std::pair<double, double>> horizontal, vertical;  // angle, loss
  std::vector<std::pair<double, double>>* block = nullptr;
  std::size_t blockLeft = 0, blockStart = 0;
  bool sawBlock = false;
  ImportFields fields;
  while (const auto line = lines.next()) {
    if (lines.tooLong()) return importFailure(lines.number(), "a line longer than 65536 bytes");
    if (line->empty()) continue;
    if (blockLeft > 0) {
      // Most rows are two plain decimals, read as they are found; any other the general way.
      double row[2];
      std::optional<double> angle, loss;
      if (plainRow(*line, ' ', false, 0b11, 0, row)) {
        angle = row[0], loss = row[1];
      } else if (const std::vector<std::string_view>& f = fields.split(*line, " "); f.size() >= 2) {
        angle = importNumber(f[0]), loss = importNumber(f[1]);
      }
      if (!angle || !loss)
        return importFailure(lines.number(), "expected \"angle loss\" (" + std::to_string(blockLeft) +
                                                 " more of the block of line " + std::to_string(blockStart) + ")");
      if (*loss < 0.0) return importFailure(lines.number(), "a loss below the maximum is written without a sign");
      block->emplace_back(*angle, *loss);
      --blockLeft;
      continue;
    }
    const std::vector<std::string_view>& f = fields.split(*line, " ");
    const std::string key = upperCase(f[0]);
    std::string_view value = line->substr(f[0].size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    if (key == "HORIZONTAL" || key == "VERTICAL") {
      const auto count = f.size() >= 2 ? importNumber(f[1]) : std::nullopt;
      if (!count || *count < 1.0 || *count > double(kImportMostSamples) || std::floor(*count) != *count)
        return importFailure(lines.number(), "expected " + key + " and the number of its lines");
      block = key == "HORIZONTAL" ? &horizontal : &vertical;
      if (!block->empty()) return importFailure(lines.number(), "a second " + key + " block");
      blockLeft = std::size_t(*count);
      blockStart = lines.number();
      block->reserve(blockLeft);
      sawBlock = true;
      continue;
    }
    if (sawBlock) return importFailure(lines.number(), "expected HORIZONTAL or VERTICAL after the patterns");
    if (key == "NAME") {
      pattern.title = std::string(value);
    } else if (key == "FREQUENCY") {
      pattern.frequencyMHz = f.size() >= 2 ? importNumber(f[1]) : std::nullopt;
      if (!pattern.frequencyMHz) return importFailure(lines.number(), "expected FREQUENCY and a number of MHz");
    } else if (key == "GAIN") {
      const auto gain = f.size() >= 2 ? importNumber(f[1]) : std::nullopt;
      if (!gain) return importFailure(lines.number(), "expected GAIN and a number (dBd, or dBi when it follows)");
      const bool dbi = f.size() >= 3 && upperCase(f[2]).rfind("DBI", 0) == 0;
      gainDbi = dbi ? *gain : *gain + kDbdToDbi;
    } else if (key == "H_WIDTH" || key == "V_WIDTH" || key == "FRONT_TO_BACK") {
      const auto number = f.size() >= 2 ? importNumber(f[1]) : std::nullopt;
      if (number) (key == "H_WIDTH" ? hWidth : key == "V_WIDTH" ? vWidth : frontToBack) = number;
    }
    // MAKE, TILT, POLARIZATION, COMMENT and keywords of later revisions say nothing the plot needs.
  }
  if (blockLeft > 0)
    return importFailure(lines.number(), "the file ends " + std::to_string(blockLeft) +
                                             " lines into the block of line " + std::to_string(blockStart));
  if (horizontal.empty()) return importFailure(0, "no HORIZONTAL block");

  ImportedSource source;
  source.format = PatternFormat::planet;
  pattern.clockwise = true;
  pattern.relative = !gainDbi;
  // The gain of each direction, rounded to single once: the header's gain less the loss.
  auto cutOf = [&](std::vector<std::pair<double, double>>& block, double angleSense) {
    std::vector<std::pair<double, float>> samples;
    samples.reserve(block.size());
    for (const auto& [angle, loss] : block)
      samples.emplace_back(angleSense * angle, float(gainDbi.value_or(0.0) - loss));
    return cutOfSamples(std::move(samples));
  };
  pattern.azimuth = cutOf(horizontal, 1.0);
  // The vertical angles count down from the forward horizon; the record counts up.
  pattern.elevation = cutOf(vertical, -1.0);

  // What the header says, held against the data.
  double smallest = horizontal.front().second, back = -1.0;
  for (const auto& [angle, loss] : horizontal) {
    smallest = std::min(smallest, loss);
    if (angle == 180.0) back = loss;
  }
  if (smallest != 0.0)
    source.notes.push_back("the smallest horizontal loss is " + figure(smallest) +
                           " dB, not 0: GAIN is not the gain of the pattern's maximum");
  auto check = [&](const char* name, std::optional<double> said, std::optional<double> data, double tolerance) {
    if (said && data && std::fabs(*said - *data) > tolerance)
      source.notes.push_back(std::string(name) + " says " + figure(*said) + " but the data give " + figure(*data));
  };
  check("H_WIDTH", hWidth, halfPowerWidthDeg(pattern.azimuth), std::max(1.0, 0.1 * hWidth.value_or(0.0)));
  check("V_WIDTH", vWidth, halfPowerWidthDeg(pattern.elevation), std::max(1.0, 0.1 * vWidth.value_or(0.0)));
  if (back >= 0.0) check("FRONT_TO_BACK", frontToBack, back - smallest, 1.0);
  source.patterns.push_back(std::move(pattern));
  ImportOutcome outcome;
  outcome.source = std::move(source);
  return outcome;
}

}  // namespace lobeview
