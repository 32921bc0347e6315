// The comparison of designs: every file's figures in one table beside the first file's, with the differences a
// builder looks at when one version of an antenna is held against another (more gain, a narrower beam, a better
// front-to-back, a lower take-off).
#include "report/comparison_report.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/code_page_437.h"
#include "base/terminal_text.h"
#include "import/pattern_input.h"
#include "plotfile/loader.h"
#include "report/decimal_text.h"
#include "report/report_rows.h"

namespace lobeview {

namespace {

// Loads the named plot files one after another, turns each of their cuts into a row of figures,
// and prints the rows as a table, CSV or JSON. The figures sit in arrays indexed by this enum, so
// the name tables, the row builder, the subtraction and the writers all depend on its order.
// Azimuth and elevation rows are gathered apart because each kind has its own reference row, and
// differences can only be worked out once every file has been read. The writers then receive one
// finished list and do nothing but format it.
enum Figure { kPeak, kBeamwidth, kFrontToBack, kFrontToRear, kTakeOff, kFigureCount };

// Each name table must follow the enum's order and have an entry for each figure: a shorter list
// still compiles and leaves a null pointer at its end, which the writers would then print.
constexpr std::array<const char*, kFigureCount> kTextHeadings = {"Peak dBi", "Beamwidth", "F/B dB", "F/R dB",
                                                                 "Take-off"};
constexpr std::array<const char*, kFigureCount> kCsvNames = {"peak_dbi", "beamwidth_deg", "front_to_back_db",
                                                             "front_to_rear_db", "take_off_deg"};
constexpr std::array<const char*, kFigureCount> kJsonNames = {"peakDbi", "beamwidthDeg", "frontToBackDb",
                                                              "frontToRearDb", "takeOffDeg"};

// An empty optional means that the cut has no such figure, which is different from a figure of
// zero. The strings are kept unescaped, since each writer escapes them by its own format's rules.
struct ComparedRow {
  std::string file;
  std::string title;
  bool azimuth = true;
  std::array<std::optional<double>, kFigureCount> value;
  std::array<std::optional<double>, kFigureCount> difference;  // to the first file's, where both have the figure
};

ComparedRow comparedRowOf(const CutRow& row) {
  ComparedRow compared;
  compared.file = utf8WithReplacements(row.fileName);
  compared.title = headerText(row.title);
  compared.azimuth = row.azimuth;
  compared.value[kPeak] = row.figures.peakDbi;
  // Without half-power points there is no width to state, so the entry stays empty.
  if (row.figures.halfPower) compared.value[kBeamwidth] = row.figures.halfPower->widthDeg();
  if (row.azimuth) {
    compared.value[kFrontToBack] = row.frontToBack;
    compared.value[kFrontToRear] = row.frontToRear;
  } else {
    // The elevation above the horizon, forward or rear, as the report states a take-off angle.
    const double deg = row.figures.peakAngleDeg;
    // Angles past 90 lie on the rear side and are folded back to the horizon there: a peak at 150
    // degrees is a take-off of 30.
    compared.value[kTakeOff] = deg <= 90.0 ? deg : 180.0 - deg;
  }
  return compared;
}

std::string signedText(double value) {
  const std::string text = twoDecimals(value);
  // The rounded text is tested as well as the sign, so a difference of 0.004 gives "0.00" and not
  // "+0.00". Negative values bring their own minus from twoDecimals.
  return value > 0.0 && text != "0.00" ? "+" + text : text;
}

std::string cellText(const std::optional<double>& value, bool difference) {
  if (!value) return "-";
  return difference ? signedText(*value) : twoDecimals(*value);
}

void writeText(const std::vector<ComparedRow>& rows, std::ostream& out) {
  std::vector<std::array<std::string, 2 + 2 * kFigureCount>> cells;
  std::array<std::string, 2 + 2 * kFigureCount> heading = {"Cut", "File"};
  for (int f = 0; f < kFigureCount; ++f) {
    // Figure f takes columns 2 + 2f and 3 + 2f: the beamwidth (f = 1) lands in 4 and its
    // difference in 5.
    heading[2 + 2 * f] = kTextHeadings[f];
    heading[3 + 2 * f] = "vs 1st";
  }
  cells.push_back(heading);
  for (const ComparedRow& row : rows) {
    std::array<std::string, 2 + 2 * kFigureCount> line = {row.azimuth ? "azimuth" : "elevation",
                                                          terminalText(row.file)};
    for (int f = 0; f < kFigureCount; ++f) {
      line[2 + 2 * f] = cellText(row.value[f], false);
      line[3 + 2 * f] = cellText(row.difference[f], true);
    }
    cells.push_back(line);
  }
  // Widths start at zero and grow to the longest cell, the heading included, so all lines must be
  // gathered before the first is printed.
  std::array<std::size_t, 2 + 2 * kFigureCount> width{};
  for (const auto& line : cells)
    for (std::size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size());
  for (const auto& line : cells) {
    std::string text;
    for (std::size_t c = 0; c < line.size(); ++c) {
      const std::size_t pad = width[c] - line[c].size();
      if (c < 2) {
        text += line[c] + std::string(c + 1 < line.size() ? pad + 2 : 0, ' ');
      } else {
        text += std::string(pad, ' ') + line[c] + (c + 1 < line.size() ? "  " : "");
      }
    }
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << '\n';
  }
}

void writeCsv(const std::vector<ComparedRow>& rows, std::ostream& out) {
  out << "cut,file,title";
  for (const char* name : kCsvNames) out << ',' << name << ',' << name << "_diff";
  out << '\n';
  for (const ComparedRow& row : rows) {
    out << (row.azimuth ? "azimuth" : "elevation") << ',' << csvField(row.file) << ',' << csvField(row.title);
    // A missing figure still writes its comma, which keeps later fields under their headings.
    for (int f = 0; f < kFigureCount; ++f)
      out << ',' << (row.value[f] ? twoDecimals(*row.value[f]) : "") << ','
          << (row.difference[f] ? twoDecimals(*row.difference[f]) : "");
    out << '\n';
  }
}

void writeJson(const std::vector<ComparedRow>& rows, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ComparedRow& row = rows[i];
    out << (i == 0 ? "\n" : ",\n") << "  {\"cut\": " << (row.azimuth ? "\"azimuth\"" : "\"elevation\"")
        << ", \"file\": " << jsonString(row.file) << ", \"title\": " << jsonString(row.title);
    for (int f = 0; f < kFigureCount; ++f) {
      // A figure the cut lacks is left out together with its Diff key; one that has nothing to be
      // compared with gets a Diff of null.
      if (!row.value[f]) continue;
      out << ", \"" << kJsonNames[f] << "\": " << twoDecimals(*row.value[f]) << ", \"" << kJsonNames[f]
          << "Diff\": " << (row.difference[f] ? twoDecimals(*row.difference[f]) : "null");
    }
    out << '}';
  }
  out << (rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace

int runComparisonReport(const std::vector<std::string>& files, ReportFormat format, std::ostream& out,
                        std::ostream& err, const NecCutOptions& necCuts) {
  int status = 0;
  // One finder serves all the files, so its lastFullAzimuth carries over from one load to the next
  // and the order of the names can matter.
  PlotFileFinder finder;
  finder.convertedInput = patternConvertedInput(necCuts, [&err](const std::string& note) { err << note << '\n'; });
  std::vector<ComparedRow> azimuthRows, elevationRows;
  for (const std::string& name : files) {
    AntennaPlot plot;
    const LoadResult load = loadPlotFile(finder, name, plot);
    if (load.outcome == LoadOutcome::notFound) {
      err << terminalText(name) << ": " << kFileNotFound << '\n';
      status = 1;
      continue;
    }
    if (load.outcome == LoadOutcome::unreadable) {
      err << terminalText(load.fileName) << ": " << kErrorInPlotFile << '\n'
          << terminalText(describeLoadFailure(load.failure)) << '\n';
      status = 1;
      continue;
    }
    std::vector<CutRow> rows;
    addRows(load.fileName, plot, rows, ReportFigureOptions{});
    // Needs at least one row from addRows, as front() of an empty vector is undefined.
    takeWholeCircle(rows.front(), finder.lastFullAzimuth);
    for (const CutRow& row : rows) (row.azimuth ? azimuthRows : elevationRows).push_back(comparedRowOf(row));
  }
  // Each cut against the first file's cut of the same kind.
  for (std::vector<ComparedRow>* rows : {&azimuthRows, &elevationRows}) {
    if (rows->empty()) continue;
    // The reference is the first row of this kind, which comes from a later file if the first gave
    // none. Subtraction uses unrounded values: 10.014 against 10.006 shows +0.01 although both
    // print as 10.01.
    const ComparedRow first = rows->front();
    for (ComparedRow& row : *rows)
      for (int f = 0; f < kFigureCount; ++f)
        if (row.value[f] && first.value[f] && &row != &rows->front())
          row.difference[f] = *row.value[f] - *first.value[f];
  }
  std::vector<ComparedRow> rows = azimuthRows;
  rows.insert(rows.end(), elevationRows.begin(), elevationRows.end());
  switch (format) {
    case ReportFormat::text:
      writeText(rows, out);
      break;
    case ReportFormat::csv:
      writeCsv(rows, out);
      break;
    case ReportFormat::json:
      writeJson(rows, out);
      break;
  }
  out.flush();
  // The flush comes first so that a failure to write buffered text is seen here and turns the
  // status into 1.
  return out ? status : 1;
}

}  // namespace lobeview
