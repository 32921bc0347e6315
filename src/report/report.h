// Two command-line modes beside the viewer, neither of which needs a graphics driver: the pattern report, which
// prints the figures antenna builders compare for many plot files at once, and the conversion of an nec2c output
// file into a plot file.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "import/nec_output.h"

namespace lobeview {

enum class ReportFormat { text, csv, json };

// The figures the report adds to each row beyond the cut's own.
constexpr std::size_t kMostElevationAngles = 8;
struct ReportFigureOptions {
  std::vector<float> atElevationDeg;  // --at-elevation: the elevation cut's gain there (at most 8 angles)
  double z0Ohms = 50.0;               // --z0: the reference impedance of the SWR
  bool compare = false;               // --compare: one table of every file beside the first (comparison_report.h)
};

// Prints one row (text, csv) or one object (json) per plot file and cut on out. Each name is read as the viewer
// reads a reply (base name plus ".plt"). A file that cannot be opened or read is reported on err with the viewer's
// message and its name; the other files are still reported. The rows are written a batch of files at a time (the
// text table keeps the rows' cells to line its columns up), names and texts with their control characters escaped.
// Result: the exit status, 1 if any file failed or out failed (the caller says why), else 0.
// A name that is nec2c output gives the rows of every frequency (only necCuts.frequencyMHz's when that is set), each
// converted as --from-nec converts it, with the frequency in a column of its own.
int runReport(const std::vector<std::string>& files, ReportFormat format, std::ostream& out, std::ostream& err,
              const NecCutOptions& necCuts = {}, const ReportFigureOptions& figures = {});

// A frequency as a file name ends with it, BASE_<this>.plt or .png: "14050kHz", "3525.5kHz" (the kHz with the
// decimals it has; below 1 kHz or from 10 THz up the MHz as nec2c writes them, "1.0000E+300MHz").
std::string frequencyNameText(double mhz);

// What --report --help prints: the columns and how each figure is defined.
std::string reportHelpText();

struct FromNecOptions {
  std::string necOutput;        // the nec2c output file
  NecCutOptions cuts;           // elevation, frequency and forward direction (also for NEC output viewed directly)
  bool allFrequencies = false;  // one plot file per frequency, BASE_<kHz>kHz.plt
  std::string output;           // the plot file; empty: the output's base name plus ".plt"; "-": stdout
  bool force = false;           // replace an existing plot file
  bool anyFormat = false;       // --convert: the file may be of any pattern format the viewer opens
};

// Writes the plot file for the radiation-pattern tables of an nec2c output file, atomically, never over an
// existing file unless options.force. Says on err what is missing and writes nothing when the tables lack the
// azimuth cut. Result: the exit status, 0 when the plot file was written.
// With options.anyFormat the file may be of any pattern format the viewer opens (pattern_input.h): the same plot
// file as the viewer shows, written by the same rules.
int runFromNec(const FromNecOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lobeview
