// The pattern report: the figures of many plot files at once, without the graphics mode.
//
// Each name goes through the viewer's own file-name rule and loader, so the report reads exactly what the viewer
// would show. Every loaded file gives one row per cut: the azimuth cut always, the elevation cut when the file has
// one (a non-empty elevation header). The figures come from the loaded record, whose gains are relative to the peak
// and floored at -100 dB; a rear gain at that floor therefore gives a front-to-back of exactly 100 dB.
#include "report/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "display/code_page_437.h"
#include "plotfile/loader.h"
#include "plotfile/text_reader.h"
#include "report/pattern_figures.h"

namespace lobeview {

namespace {

struct CutRow {
  std::string fileName;
  std::string title;
  std::string line2;      // header line 2: free space or the ground
  std::string line3;      // header line 3: usually the frequency
  std::string frequency;  // MHz, for NEC output; empty for a plot file
  bool azimuth = true;
  bool halfPlot = false;  // an elevation cut over ground
  std::string caption;
  CutFigures figures;
  double frontToBack = 0.0;  // azimuth only
  double frontToRear = 0.0;  // azimuth only
};

// A figure rounded to two decimals, a half away from zero, from the exact binary value (the way the viewer
// rounds the numbers it shows), so the dBd of a report equals the dBd of the annotation. No "-0.00".
std::string twoDecimals(double value) {
  if (!std::isfinite(value)) return value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
  // glibc prints the exact decimal expansion; 60 places hold every digit that can decide the rounding here.
  // A finite double has at most 309 integer digits: 309 + 1 + 60 characters and the NUL fit.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.60f", std::fabs(value));
  const std::string exact(buffer);
  const std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, 2);
  if (exact[point + 3] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string text = (value < 0 && !zero ? "-" : "") + digits.substr(0, digits.size() - 2) + "." +
                     digits.substr(digits.size() - 2);
  return text;
}

// A header line as UTF-8: a line the file has in UTF-8 stays as it is, any other is code page 437.
std::string headerText(std::string_view line) { return isUtf8Text(line) ? std::string(line) : cp437TextToUtf8(line); }

std::string jsonString(std::string_view utf8) {
  std::string json = "\"";
  for (const char c : utf8) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (code < 0x20 || code == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// A field quoted when it holds a comma, a quote or a line break; quotes inside are doubled.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

// What stands where the gain does not fall by 3 dB within the cut: on a full circle the pattern is
// omnidirectional; over ground the lobe reaches a horizon first.
std::string_view noBeamwidth(const CutRow& row) { return row.halfPlot ? "none" : "omni"; }

std::string beamwidthText(const CutRow& row) {
  return row.figures.halfPower ? twoDecimals(row.figures.halfPower->widthDeg()) : std::string(noBeamwidth(row));
}

// An angle of the elevation cut (0 at the forward horizon, 90 overhead, 180 at the rear horizon) as hams state it:
// the elevation above the horizon, 0..90, and the side it lies on.
struct Elevation {
  std::string deg;
  std::string_view direction;
};
Elevation aboveHorizon(double cutDeg) {
  if (cutDeg < 90.0) return {twoDecimals(cutDeg), "forward"};
  if (cutDeg > 90.0) return {twoDecimals(180.0 - cutDeg), "rear"};
  return {twoDecimals(90.0), "overhead"};
}

std::string elevationText(double cutDeg) {
  const Elevation e = aboveHorizon(cutDeg);
  return e.deg + " " + std::string(e.direction);
}

// The -3 dB limits of an elevation lobe over ground, the lower elevation first where both lie on one side.
std::pair<Elevation, Elevation> elevationLimits(const HalfPowerEdges& edges) {
  const Elevation low = aboveHorizon(edges.lowDeg);
  const Elevation high = aboveHorizon(edges.highDeg);
  if (low.direction == "rear" && high.direction == "rear") return {high, low};
  return {low, high};
}

// "14.00..44.00 forward", or with a side for each limit when the lobe passes overhead.
std::string elevationRangeText(const HalfPowerEdges& edges) {
  const auto [low, high] = elevationLimits(edges);
  if (low.direction == high.direction) return low.deg + ".." + high.deg + " " + std::string(low.direction);
  return low.deg + " " + std::string(low.direction) + ".." + high.deg + " " + std::string(high.direction);
}

void writeText(const std::vector<CutRow>& rows, std::ostream& out) {
  struct Column {
    std::string_view heading;
    bool rightAligned;
  };
  // The frequency column appears when a row comes from NEC output.
  const bool withFrequency =
      std::any_of(rows.begin(), rows.end(), [](const CutRow& row) { return !row.frequency.empty(); });
  std::vector<Column> columns = {{"File", false}};
  if (withFrequency) columns.push_back({"MHz", true});
  const std::size_t first = columns.size();
  columns.insert(columns.end(), {{"Cut", false},
                                 {"Peak dBi", true},
                                 {"Peak dBd", true},
                                 {"Peak deg", true},
                                 {"Label", false},
                                 {"-3 dB deg", true},
                                 {"F/B dB", true},
                                 {"F/R dB", true},
                                 {"Take-off deg", true},
                                 {"-3 dB elevation deg", true}});
  const std::size_t count = columns.size();
  std::vector<std::vector<std::string>> table;
  for (const CutRow& row : rows) {
    const CutFigures& f = row.figures;
    std::vector<std::string> cells = {row.fileName};
    if (withFrequency) cells.push_back(row.frequency.empty() ? "-" : row.frequency);
    cells.insert(cells.end(), {row.azimuth ? "azimuth" : "elevation", twoDecimals(f.peakDbi),
                               twoDecimals(f.peakDbd), "-", f.peakLabel, beamwidthText(row), "-", "-", "-", "-"});
    std::string* cell = cells.data() + first;
    if (row.azimuth) {
      cell[3] = twoDecimals(f.peakAngleDeg);
      cell[6] = twoDecimals(row.frontToBack);
      cell[7] = twoDecimals(row.frontToRear);
    } else {
      cell[8] = elevationText(f.peakAngleDeg);
      if (row.halfPlot) cell[9] = f.halfPower ? elevationRangeText(*f.halfPower) : std::string(noBeamwidth(row));
    }
    table.push_back(std::move(cells));
  }
  if (table.empty()) return;
  std::vector<std::size_t> width(count);
  for (std::size_t c = 0; c < count; ++c) {
    width[c] = columns[c].heading.size();
    for (const auto& cells : table) width[c] = std::max(width[c], cells[c].size());
  }
  auto writeLine = [&](auto cell) {
    std::string line;
    for (std::size_t c = 0; c < count; ++c) {
      const std::string text(cell(c));
      const std::string pad(width[c] - text.size(), ' ');
      if (c > 0) line += "  ";
      line += columns[c].rightAligned ? pad + text : text + pad;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  };
  writeLine([&](std::size_t c) { return columns[c].heading; });
  for (const auto& cells : table) writeLine([&](std::size_t c) { return std::string_view(cells[c]); });
}

// Every numeric column holds a number or nothing, so that a spreadsheet reads it as numbers; the words go into
// columns of their own.
void writeCsv(const std::vector<CutRow>& rows, std::ostream& out) {
  out << "file,title,line2,line3,frequency_mhz,cut,caption,peak_dbi,peak_dbd,peak_deg,peak_label,beamwidth_deg,"
         "beamwidth_note,front_to_back_db,front_to_rear_db,take_off_deg,take_off_direction,elevation_low_deg,"
         "elevation_low_direction,elevation_high_deg,elevation_high_direction\n";
  for (const CutRow& row : rows) {
    const CutFigures& f = row.figures;
    out << csvField(utf8WithReplacements(row.fileName)) << ',' << csvField(headerText(row.title)) << ','
        << csvField(headerText(row.line2)) << ',' << csvField(headerText(row.line3)) << ',' << row.frequency << ','
        << (row.azimuth ? "azimuth" : "elevation") << ',' << csvField(headerText(row.caption)) << ','
        << twoDecimals(f.peakDbi) << ',' << twoDecimals(f.peakDbd) << ','
        << (row.azimuth ? twoDecimals(f.peakAngleDeg) : std::string()) << ',' << f.peakLabel << ',';
    if (f.halfPower)
      out << twoDecimals(f.halfPower->widthDeg()) << ',' << ',';
    else
      out << ',' << noBeamwidth(row) << ',';
    if (row.azimuth) {
      out << twoDecimals(row.frontToBack) << ',' << twoDecimals(row.frontToRear) << ",,,,,,";
    } else {
      const Elevation takeOff = aboveHorizon(f.peakAngleDeg);
      out << ",," << takeOff.deg << ',' << takeOff.direction << ',';
      if (row.halfPlot && f.halfPower) {
        const auto [low, high] = elevationLimits(*f.halfPower);
        out << low.deg << ',' << low.direction << ',' << high.deg << ',' << high.direction;
      } else {
        out << ",,,";
      }
    }
    out << '\n';
  }
}

void writeJson(const std::vector<CutRow>& rows, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CutRow& row = rows[i];
    const CutFigures& f = row.figures;
    // A file's azimuth row opens its object; its elevation row follows in the same list of cuts.
    if (row.azimuth) {
      out << (i == 0 ? "\n" : "]},\n") << "  {\"file\": " << jsonString(utf8WithReplacements(row.fileName))
          << ", \"title\": " << jsonString(headerText(row.title)) << ", \"line2\": " << jsonString(headerText(row.line2))
          << ", \"line3\": " << jsonString(headerText(row.line3));
      if (!row.frequency.empty()) out << ", \"frequencyMhz\": " << row.frequency;
      out << ", \"cuts\": [\n";
    } else {
      out << ",\n";
    }
    out << "    {\"cut\": " << (row.azimuth ? "\"azimuth\"" : "\"elevation\"")
        << ", \"caption\": " << jsonString(headerText(row.caption)) << ", \"peakDbi\": " << twoDecimals(f.peakDbi)
        << ", \"peakDbd\": " << twoDecimals(f.peakDbd);
    if (row.azimuth) out << ", \"peakDeg\": " << twoDecimals(f.peakAngleDeg);
    out << ", \"peakLabel\": " << jsonString(f.peakLabel) << ", \"beamwidthDeg\": "
        << (f.halfPower ? twoDecimals(f.halfPower->widthDeg()) : "null");
    if (!f.halfPower) out << ", \"beamwidthNote\": \"" << noBeamwidth(row) << '"';
    if (row.azimuth) {
      out << ", \"frontToBackDb\": " << twoDecimals(row.frontToBack)
          << ", \"frontToRearDb\": " << twoDecimals(row.frontToRear);
    } else {
      const Elevation takeOff = aboveHorizon(f.peakAngleDeg);
      out << ", \"takeOffDeg\": " << takeOff.deg << ", \"takeOffDirection\": \"" << takeOff.direction << '"';
      if (row.halfPlot) {
        if (f.halfPower) {
          const auto [low, high] = elevationLimits(*f.halfPower);
          out << ", \"elevationLowDeg\": " << low.deg << ", \"elevationLowDirection\": \"" << low.direction
              << "\", \"elevationHighDeg\": " << high.deg << ", \"elevationHighDirection\": \"" << high.direction
              << '"';
        } else {
          out << ", \"elevationLowDeg\": null, \"elevationHighDeg\": null";
        }
      }
    }
    out << '}';
  }
  out << (rows.empty() ? "]\n" : "]}\n]\n");
}

void addRows(const std::string& fileName, const AntennaPlot& plot, std::vector<CutRow>& rows) {
  CutRow azimuth;
  azimuth.fileName = fileName;
  azimuth.title = plot.headerLine1;
  azimuth.line2 = plot.headerLine2;
  azimuth.line3 = plot.headerLine3;
  azimuth.caption = plot.headerLine4;
  azimuth.figures = cutFigures(plot.azimuthGain, plot.azimuthPeakDb, plot.azimuthPeakLabel, CutShape::mirrored);
  azimuth.frontToBack = frontToBackDb(plot.azimuthGain);
  azimuth.frontToRear = frontToRearDb(plot.azimuthGain, azimuth.figures.peakIndex);
  rows.push_back(azimuth);
  // An empty elevation header means the viewer has no elevation cut to show.
  if (plot.elevationHeader.empty()) return;
  CutRow elevation = azimuth;
  elevation.azimuth = false;
  elevation.caption = plot.elevationHeader;
  // The viewer draws a full circle exactly when header line 2 starts with "F": the plot is in free space.
  const bool fullCircle = !plot.headerLine2.empty() && (plot.headerLine2[0] == 'F' || plot.headerLine2[0] == 'f');
  elevation.halfPlot = !fullCircle;
  elevation.figures = cutFigures(plot.elevationGain, plot.elevationPeakDb, plot.elevationPeakLabel,
                                 fullCircle ? CutShape::mirrored : CutShape::half);
  rows.push_back(elevation);
}

}  // namespace

int runReport(const std::vector<std::string>& files, ReportFormat format, std::ostream& out, std::ostream& err) {
  int status = 0;
  std::vector<CutRow> rows;
  PlotFileFinder finder;
  for (const std::string& reply : files) {
    AntennaPlot plot;
    const LoadResult load = loadPlotFile(finder, reply, plot, HeaderText::asRead);
    switch (load.outcome) {
      case LoadOutcome::notFound:
        err << derivePlotFileName(reply).fileName << ": File not found\n";
        status = 1;
        continue;
      case LoadOutcome::unreadable:
        err << load.fileName << ": Error in plot file\n" << describeLoadFailure(load.failure) << '\n';
        status = 1;
        continue;
      case LoadOutcome::loaded:
        break;
    }
    addRows(load.fileName, plot, rows);
  }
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
  return status;
}

}  // namespace lobeview
