// Reading the radiation-pattern tables of an nec2c output file, and turning them into the text of a plot file.
#pragma once

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview {

// A direction of the far field in hundredths of a degree (nec2c prints its angles to two decimals), in one form
// of its many: theta 0..18000, phi 0..35999, phi 0 at theta 0 and 18000. A negative theta at phi is the same
// direction as the positive theta at phi + 180.
struct NecDirection {
  int thetaCenti = 0;
  int phiCenti = 0;
  auto operator<=>(const NecDirection&) const = default;
};
NecDirection canonicalDirection(long thetaCenti, long phiCenti);

// The tables of one solution: one frequency, one ground, one excitation. nec2c solves again (and prints the
// antenna's input parameters again) for each frequency, ground or excitation, and prints a later RP card's table
// without a new frequency heading.
struct NecPatternSet {
  std::optional<double> frequencyMHz;    // from the last "FREQUENCY :" heading before the tables
  std::vector<std::string> environment;  // the lines of the last ANTENNA ENVIRONMENT section, trimmed
  std::map<NecDirection, std::string> totalGain;  // dB as printed; the first of repeated directions
};

struct NecOutput {
  std::string firstComment;  // the first comment card's text, trimmed
  std::vector<NecPatternSet> sets;
};

// Never fails: text that is not nec2c output gives no sets.
NecOutput parseNecOutput(std::string_view text);

struct NecConversion {
  bool converted = false;
  std::string plotText;            // CR LF line ends, as the loader reads it
  std::vector<std::string> notes;  // what the user should know also when the conversion succeeds
  std::string error;               // why nothing can be written
  std::optional<double> frequencyMHz;  // of the set converted
};

// Which cuts to take from the tables.
struct NecCutOptions {
  std::optional<float> elevationDeg;  // of the azimuth cut; default 0 in free space, else that of the peak
  std::optional<float> frequencyMHz;  // default: the first frequency of the output
  float forwardDeg = 0.0f;            // the azimuth (phi) that the plot file's 0 degrees stands for
};

// The plot file for one pattern set: the one at frequencyMHz (default: the first set), its azimuth cut at
// elevationDeg (default: 0 in free space, else the elevation of the largest gain among the elevations that have
// a complete azimuth cut) from phi forwardDeg to forwardDeg + 180, and its elevation cut in the vertical plane
// through forwardDeg when the output holds one.
NecConversion convertNecOutput(const NecOutput& output, const NecCutOptions& options);
NecConversion convertNecOutput(const NecOutput& output, std::optional<float> elevationDeg,
                               std::optional<float> frequencyMHz);

// The frequencies of the sets, each once, in the order of the output.
std::vector<double> necFrequencies(const NecOutput& output);

// A frequency as header line 3 shows it: "14.150 MHz", with more decimals where nec2c printed more.
std::string frequencyText(double mhz);

// Header line 2 for a set's environment, the fullest form that fits the polar plot's corner (18 characters):
// "Free space", or a description of the ground that never starts with "F" ("Gnd er 13, 5 mS/m", "Real ground").
std::string describeEnvironment(const std::vector<std::string>& environment);

// Every form of header line 2 for an environment that fits the corner, the fullest first.
std::vector<std::string> environmentLines(const std::vector<std::string>& environment);

}  // namespace lobeview
