// The report's rows: the figures of one cut of one file (or one frequency of nec2c output), and how each format
// writes them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/pattern_figures.h"
#include "import/nec_output.h"
#include "plotfile/antenna_plot.h"
#include "report/report.h"
#include "report/text_table.h"

namespace lobeview {

// The header lines are views of the loaded record, which outlives its rows: a title may be as long as its file.
struct CutRow {
  std::string fileName;
  std::string_view title;
  std::string_view line2;  // header line 2: free space or the ground
  std::string_view line3;  // header line 3: usually the frequency
  std::string frequency;   // MHz, for NEC output; empty for a plot file
  bool azimuth = true;
  bool halfPlot = false;  // an elevation cut over ground
  std::string_view caption;
  CutFigures figures;
  double frontToBack = 0.0;  // azimuth only
  double frontToRear = 0.0;  // azimuth only
  // The figures at the source's own sampling (a plot file's 2 degrees, a pattern table's step).
  SampledFigures sampled;
  std::optional<double> stackingM;              // from this cut's beamwidth, where the frequency is known
  std::vector<std::optional<double>> atAngles;  // elevation rows: the gain at each --at-elevation angle
  std::optional<NecImpedance> impedance;        // nec2c output: the feed point's
};

struct TextColumn {
  std::string heading;
  bool rightAligned = true;
  bool optional = false;  // shown only when a row has a value in it (not "-")
};

// The columns of the text table, in the order of textRowOf's cells (the frequency second).
std::vector<TextColumn> textColumns(const ReportFigureOptions& options);
TextRow textRowOf(const CutRow& row, const ReportFigureOptions& options);
// The same into text, whose memory is used again.
void textRowOf(const CutRow& row, const ReportFigureOptions& options, TextRow& text);

void writeCsvHeader(const ReportFigureOptions& options, std::ostream& out);
void writeCsvRows(const std::vector<CutRow>& rows, const ReportFigureOptions& options, std::ostream& out);
// The objects of the json array for some files; first: they open the array.
void writeJsonObjects(const std::vector<CutRow>& rows, bool first, const ReportFigureOptions& options,
                      std::ostream& out);

// The rows of a loaded plot file (or the plot file of one frequency of nec2c output, whose frequency is given):
// its azimuth cut and, when it has one, its elevation cut. table: the cuts at the pattern table's own sampling,
// used for the sampled figures where it holds them; impedance: the feed point's.
void addRows(const std::string& fileName, const AntennaPlot& plot, std::vector<CutRow>& rows,
             const ReportFigureOptions& options, const std::string& frequency = {},
             const std::optional<SampledCut>& tableAzimuth = std::nullopt,
             const std::optional<SampledCut>& tableElevation = std::nullopt,
             const std::optional<NecImpedance>& impedance = std::nullopt);

// An azimuth row's figures of the viewer's annotation and the classic columns (peak, its direction and label, the
// -3 dB beamwidth, F/B, F/R) from the whole circle of a source whose halves differ, as the viewer draws it:
// circleDbi, 180 gains in dBi 2 degrees apart counter-clockwise from forward (ConvertedInput::takeFullAzimuth's);
// empty: the row keeps the figures of its plot file's mirrored half.
void takeWholeCircle(CutRow& azimuthRow, std::span<const float> circleDbi);

// Rows from a pattern table's own cuts, for a table whose cuts are not at the plot file's 2 degrees: every figure
// from the table. plot: filled with the header lines the rows refer to.
void addTableRows(const std::string& fileName, const NecOutput& output, const NecPatternSet& set,
                  const SampledCut& azimuth, const std::optional<SampledCut>& elevation, long azimuthThetaCenti,
                  const NecCutOptions& cuts, const ReportFigureOptions& options, AntennaPlot& plot,
                  std::vector<CutRow>& rows);

// A header line as UTF-8 (a line in UTF-8 as it is, any other read as code page 437); a json string and a csv field
// of UTF-8 text, their control characters escaped.
std::string headerText(std::string_view line);
std::string jsonString(std::string_view utf8);
std::string csvField(std::string_view utf8);

// The standing-wave ratio of a load against z0Ohms; empty where the load reflects everything (R <= 0).
std::optional<double> standingWaveRatio(const NecImpedance& load, double z0Ohms);

}  // namespace lobeview
