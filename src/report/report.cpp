// The pattern report: the figures of many plot files at once, without the graphics mode.
//
// Each name goes through the viewer's own file-name rule and loader, so the report reads exactly what the viewer
// would show. Every loaded file gives one row per cut: the azimuth cut always, the elevation cut when the file has
// one (a non-empty elevation header). The figures come from the loaded record, whose gains are relative to the peak
// and floored at -100 dB; a rear gain at that floor therefore gives a front-to-back of exactly 100 dB.
#include "report/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "display/code_page_437.h"
#include "plotfile/loader.h"
#include "plotfile/text_reader.h"
#include "report/pattern_figures.h"

namespace lobeview {

namespace {

struct CutRow {
  std::string fileName;
  std::string title;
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

void writeText(const std::vector<CutRow>& rows, std::ostream& out) {
  struct Column {
    std::string_view heading;
    bool rightAligned;
  };
  static constexpr Column kColumns[] = {
      {"File", false},        {"Cut", false},     {"Peak dBi", true}, {"Peak dBd", true},
      {"Peak deg", true},     {"Label", false},   {"-3 dB deg", true}, {"F/B dB", true},
      {"F/R dB", true},       {"Take-off deg", true}, {"-3 dB elevation deg", true}};
  constexpr std::size_t kCount = std::size(kColumns);
  std::vector<std::array<std::string, kCount>> table;
  for (const CutRow& row : rows) {
    const CutFigures& f = row.figures;
    std::array<std::string, kCount> cells{row.fileName,
                                          row.azimuth ? "azimuth" : "elevation",
                                          twoDecimals(f.peakDbi),
                                          twoDecimals(f.peakDbd),
                                          twoDecimals(f.peakAngleDeg),
                                          f.peakLabel,
                                          beamwidthText(row),
                                          "-",
                                          "-",
                                          "-",
                                          "-"};
    if (row.azimuth) {
      cells[7] = twoDecimals(row.frontToBack);
      cells[8] = twoDecimals(row.frontToRear);
    } else {
      cells[9] = twoDecimals(f.peakAngleDeg);
      if (row.halfPlot)
        cells[10] = f.halfPower ? twoDecimals(f.halfPower->lowDeg) + ".." + twoDecimals(f.halfPower->highDeg)
                                : std::string(noBeamwidth(row));
    }
    table.push_back(std::move(cells));
  }
  std::array<std::size_t, kCount> width{};
  for (std::size_t c = 0; c < kCount; ++c) {
    width[c] = kColumns[c].heading.size();
    for (const auto& cells : table) width[c] = std::max(width[c], cells[c].size());
  }
  if (table.empty()) return;
  auto writeLine = [&](auto cell) {
    std::string line;
    for (std::size_t c = 0; c < kCount; ++c) {
      const std::string text(cell(c));
      const std::string pad(width[c] - text.size(), ' ');
      if (c > 0) line += "  ";
      line += kColumns[c].rightAligned ? pad + text : text + pad;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  };
  writeLine([](std::size_t c) { return kColumns[c].heading; });
  for (const auto& cells : table) writeLine([&](std::size_t c) { return std::string_view(cells[c]); });
}

void writeCsv(const std::vector<CutRow>& rows, std::ostream& out) {
  out << "file,title,cut,caption,peak_dbi,peak_dbd,peak_deg,peak_label,beamwidth_deg,front_to_back_db,"
         "front_to_rear_db,take_off_deg,elevation_low_deg,elevation_high_deg\n";
  for (const CutRow& row : rows) {
    const CutFigures& f = row.figures;
    out << csvField(utf8WithReplacements(row.fileName)) << ',' << csvField(cp437TextToUtf8(row.title)) << ','
        << (row.azimuth ? "azimuth" : "elevation") << ',' << csvField(cp437TextToUtf8(row.caption)) << ','
        << twoDecimals(f.peakDbi) << ',' << twoDecimals(f.peakDbd) << ',' << twoDecimals(f.peakAngleDeg) << ','
        << f.peakLabel << ',' << beamwidthText(row) << ',';
    if (row.azimuth)
      out << twoDecimals(row.frontToBack) << ',' << twoDecimals(row.frontToRear) << ",,,";
    else if (row.halfPlot && f.halfPower)
      out << ",," << twoDecimals(f.peakAngleDeg) << ',' << twoDecimals(f.halfPower->lowDeg) << ','
          << twoDecimals(f.halfPower->highDeg);
    else if (row.halfPlot)
      out << ",," << twoDecimals(f.peakAngleDeg) << ',' << noBeamwidth(row) << ',' << noBeamwidth(row);
    else
      out << ",," << twoDecimals(f.peakAngleDeg) << ",,";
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
          << ", \"title\": " << jsonString(cp437TextToUtf8(row.title)) << ", \"cuts\": [\n";
    } else {
      out << ",\n";
    }
    out << "    {\"cut\": " << (row.azimuth ? "\"azimuth\"" : "\"elevation\"")
        << ", \"caption\": " << jsonString(cp437TextToUtf8(row.caption)) << ", \"peakDbi\": " << twoDecimals(f.peakDbi)
        << ", \"peakDbd\": " << twoDecimals(f.peakDbd) << ", \"peakDeg\": " << twoDecimals(f.peakAngleDeg)
        << ", \"peakLabel\": " << jsonString(f.peakLabel) << ", \"beamwidthDeg\": "
        << (f.halfPower ? twoDecimals(f.halfPower->widthDeg()) : "null");
    if (row.azimuth) {
      out << ", \"frontToBackDb\": " << twoDecimals(row.frontToBack)
          << ", \"frontToRearDb\": " << twoDecimals(row.frontToRear);
    } else {
      out << ", \"takeOffDeg\": " << twoDecimals(f.peakAngleDeg);
      if (row.halfPlot) {
        out << ", \"halfPowerElevationDeg\": ";
        if (f.halfPower)
          out << '[' << twoDecimals(f.halfPower->lowDeg) << ", " << twoDecimals(f.halfPower->highDeg) << ']';
        else
          out << "null";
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
  azimuth.caption = plot.headerLine4;
  azimuth.figures = cutFigures(plot.azimuthGain, plot.azimuthPeakDb, plot.azimuthPeakLabel, CutShape::mirrored);
  azimuth.frontToBack = frontToBackDb(plot.azimuthGain);
  azimuth.frontToRear = frontToRearDb(plot.azimuthGain, azimuth.figures.peakIndex);
  rows.push_back(azimuth);
  // An empty elevation header means the viewer has no elevation cut to show.
  if (plot.elevationHeader.empty()) return;
  CutRow elevation;
  elevation.fileName = fileName;
  elevation.title = plot.headerLine1;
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
  for (const std::string& reply : files) {
    const std::string fileName = derivePlotFileName(reply).fileName;
    std::string contents;
    AntennaPlot plot;
    try {
      if (!readPlotFile(fileName, contents)) {
        err << fileName << ": File not found\n";
        status = 1;
        continue;
      }
      parsePlotFile(contents, plot);
    } catch (const PlotFileError&) {
      err << fileName << ": Error in plot file\n";
      status = 1;
      continue;
    }
    addRows(fileName, plot, rows);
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
