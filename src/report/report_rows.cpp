// The report's rows and the three formats they are written in. Every figure of a row is worked out once, when the
// row is made; the formats only write it.
#include "report/report_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/code_page_437.h"
#include "base/portability.h"
#include "base/terminal_text.h"
#include "report/decimal_text.h"

namespace lobeview {

// A header line as UTF-8: a line the file has in UTF-8 stays as it is, any other is code page 437.
std::string headerText(std::string_view line) { return isUtf8Text(line) ? std::string(line) : cp437TextToUtf8(line); }

// Every control character escaped, the C1 ones (U+0080..U+009F, two bytes in UTF-8) too: a terminal that shows the
// json must not obey them, and a json reader reads them back as they were.
std::string jsonString(std::string_view utf8) {
  std::string json = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto code = static_cast<unsigned char>(c);
    const bool c1 = code == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (code < 0x20 || code == 0x7F || c1) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c1 ? static_cast<unsigned char>(utf8[++i]) : unsigned(code));
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// A field quoted when it holds a comma, a quote or a line break; quotes inside are doubled. Its control characters
// (but the tab) are written escaped, and its backslashes doubled, so that nothing in it reaches a terminal as a
// control and the field unescaped is the original.
std::string csvField(std::string_view utf8) {
  const std::string text = csvEscapedText(utf8);
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return text;
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

namespace {

// What stands where the gain does not fall by 3 dB within the cut: on a full circle the pattern is
// omnidirectional; over ground the lobe reaches a horizon first.
std::string_view noBeamwidth(const CutRow& row) { return row.halfPlot ? "none" : "omni"; }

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

std::string optionalText(const std::optional<double>& value, std::string_view none = "-") {
  return value ? twoDecimals(*value) : std::string(none);
}

// An --at-elevation angle as a column names it: "5", "7.5".
std::string angleName(float deg) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(deg));
  return text;
}

// The frequency of a plot file's header line 3 when it is one ("14.150 MHz"), for the stacking distance.
std::optional<double> lineFrequencyMHz(std::string_view line3) {
  const std::size_t unit = line3.find("MHz");
  if (unit == std::string_view::npos) return std::nullopt;
  std::string_view number = line3.substr(0, unit);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  double mhz = 0.0;
  const auto [end, ec] = realFromChars(number.data(), number.data() + number.size(), mhz);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !(mhz > 0.0)) return std::nullopt;
  return mhz;
}

// The figures every row gets at the cut's own sampling, the stacking distance from its beamwidth.
void addSampledFigures(CutRow& row, const SampledCut& cut, const ReportFigureOptions& options) {
  row.sampled = sampledFigures(cut);
  std::optional<double> mhz;
  if (!row.frequency.empty()) mhz = lineFrequencyMHz(row.frequency + " MHz");
  if (!mhz) mhz = lineFrequencyMHz(row.line3);
  if (mhz && row.sampled.halfPower) row.stackingM = stackingDistanceM(row.sampled.halfPower->widthDeg(), *mhz);
  if (!row.azimuth)
    for (const float deg : options.atElevationDeg) row.atAngles.push_back(gainAtDeg(cut, double(deg)));
}

// An azimuth row with its file's texts, before its figures.
CutRow azimuthRowOf(const std::string& fileName, const std::string& frequency, const AntennaPlot& plot,
                    const std::optional<NecImpedance>& impedance) {
  CutRow row;
  row.fileName = fileName;
  row.frequency = frequency;
  row.title = plot.headerLine1;
  row.line2 = plot.headerLine2;
  row.line3 = plot.headerLine3;
  row.caption = plot.headerLine4;
  row.impedance = impedance;
  return row;
}

}  // namespace

std::optional<double> standingWaveRatio(const NecImpedance& load, double z0Ohms) {
  return standingWaveRatio(load.resistanceOhms, load.reactanceOhms, z0Ohms);
}

std::string reportHelpText() {
  return "Usage: lobeview --report [--format=text|csv|json] [--at-elevation=DEG,...] [--z0=OHMS]\n"
         "                        [--elevation=DEG] [--frequency=MHz] [--forward=DEG] PLOTFILE...\n"
         "Prints the figures of each plot file or nec2c output, one row per cut (azimuth, and elevation where the\n"
         "file has one); nec2c output gives the rows of every frequency of its sweep. Text lines the columns up,\n"
         "csv has one column per figure (numbers only), json one object per file and frequency.\n"
         "\n"
         "Figures of the plot file's 2 deg samples, as the viewer shows them:\n"
         "  Peak dBi, Peak dBd  the largest gain; dBd is dBi - 2.14\n"
         "  Peak deg, Label     where the azimuth peak lies, counter-clockwise from forward seen from above\n"
         "                      (nec2c's phi); Forward when it is at 0 deg, else Maximum\n"
         "  -3 dB deg           the half-power beamwidth: from the peak each way to where the gain is 3 dB down,\n"
         "                      placed on the line between the two samples either side; omni where the gain never\n"
         "                      falls by 3 dB, none where the lobe reaches a horizon first\n"
         "  F/B dB              front-to-back: the gain at 0 deg minus the gain at 180 deg\n"
         "  F/R dB              front-to-rear: the peak minus the largest gain more than 90 deg from the peak's\n"
         "                      direction, the worst case over the rear half\n"
         "  Take-off deg        the elevation of the elevation cut's peak above the horizon, forward or rear\n"
         "  -3 dB elevation deg the elevations where the elevation lobe over ground is 3 dB down\n"
         "Figures at the source's own sampling (a plot file's 2 deg, an nec2c table's RP step), each placed\n"
         "between samples on the parabola in dB through three neighbouring samples, so that 1, 2 and 5 deg\n"
         "tables of one antenna agree:\n"
         "  HPBW deg            the -3 dB beamwidth of the cut (the azimuth row: azimuth; the elevation row:\n"
         "                      elevation)\n"
         "  SLL dB              side-lobe level: how far below the peak the largest lobe outside the main lobe\n"
         "                      lies (a back lobe counts); the main lobe runs from the peak past the -3 dB\n"
         "                      point either side to the first sample beyond which the gain rises again; - for a\n"
         "                      cut of one lobe\n"
         "  Stack m             the stacking distance in that plane, D = lambda / (2 sin(HPBW / 2)) (DL6WU's\n"
         "                      formula), where the frequency is known\n"
         "  G@DEG dBi           with --at-elevation, the gain of the elevation cut at DEG above the forward\n"
         "                      horizon\n"
         "Of nec2c output, from the ANTENNA INPUT PARAMETERS of each frequency (the first source):\n"
         "  R ohm, X ohm        the feed-point impedance\n"
         "  SWR                 (1 + |G|) / (1 - |G|), G = (Z - Z0) / (Z + Z0), Z0 from --z0 (default 50 ohms)\n"
         "A table whose cuts are not at 2 deg steps (RP 0 1 72 ... 0 5) gives every figure from its own samples.\n"
         "A source whose whole azimuth circle differs from its mirrored half (by over 0.5 dB) gives the azimuth\n"
         "row's figures from the whole circle, as the viewer draws it: Peak deg 0..358, the -3 dB width across\n"
         "the 0/360 seam.\n";
}

std::vector<TextColumn> textColumns(const ReportFigureOptions& options) {
  std::vector<TextColumn> columns = {
      {"File", false},       {"MHz", true, true},     {"Cut", false},     {"Peak dBi"}, {"Peak dBd"},
      {"Peak deg"},          {"Label", false},        {"-3 dB deg"},      {"F/B dB"},   {"F/R dB"},
      {"Take-off deg"},      {"-3 dB elevation deg"}, {"HPBW deg"},       {"SLL dB"},   {"Stack m", true, true},
      {"R ohm", true, true}, {"X ohm", true, true},   {"SWR", true, true}};
  for (const float deg : options.atElevationDeg) columns.push_back({"G@" + angleName(deg) + " dBi"});
  return columns;
}

// The cells are appended to the row's text one by one, the figures written straight into it: a report of many
// files makes this row for every cut.
TextRow textRowOf(const CutRow& row, const ReportFigureOptions& options) {
  TextRow text;
  textRowOf(row, options, text);
  return text;
}

void textRowOf(const CutRow& row, const ReportFigureOptions& options, TextRow& text) {
  const CutFigures& f = row.figures;
  const SampledFigures& s = row.sampled;
  std::string& cells = text.cells;
  cells.clear();
  cells.reserve(row.fileName.size() + 128);
  std::size_t c = 0;
  const auto ended = [&] { text.ends[c++] = std::uint32_t(cells.size()); };
  const auto word = [&](std::string_view w) {
    cells += w;
    ended();
  };
  const auto number = [&](double value) {
    appendTwoDecimals(cells, value);
    ended();
  };
  const auto optional = [&](const std::optional<double>& value, std::string_view none) {
    if (value)
      number(*value);
    else
      word(none);
  };
  word(terminalText(row.fileName));
  word(row.frequency.empty() ? std::string_view("-") : std::string_view(row.frequency));
  word(row.azimuth ? "azimuth" : "elevation");
  number(f.peakDbi);
  number(f.peakDbd);
  if (row.azimuth)
    number(f.peakAngleDeg);
  else
    word("-");
  word(f.peakLabel);
  optional(f.halfPower ? std::optional<double>(f.halfPower->widthDeg()) : std::nullopt, noBeamwidth(row));
  if (row.azimuth) {
    number(row.frontToBack);
    number(row.frontToRear);
    word("-");
    word("-");
  } else {
    word("-");
    word("-");
    word(elevationText(f.peakAngleDeg));
    if (row.halfPlot)
      word(f.halfPower ? elevationRangeText(*f.halfPower) : std::string(noBeamwidth(row)));
    else
      word("-");
  }
  optional(s.halfPower ? std::optional<double>(s.halfPower->widthDeg()) : std::nullopt, noBeamwidth(row));
  optional(s.sideLobeDb, "-");
  optional(row.stackingM, "-");
  if (row.impedance) {
    number(row.impedance->resistanceOhms);
    number(row.impedance->reactanceOhms);
    optional(standingWaveRatio(*row.impedance, options.z0Ohms), "inf");
  } else {
    word("-");
    word("-");
    word("-");
  }
  for (std::size_t a = 0; a < options.atElevationDeg.size(); ++a)
    optional(a < row.atAngles.size() ? row.atAngles[a] : std::nullopt, "-");
  text.count = std::uint8_t(c);
}

// Every numeric column holds a number or nothing, so that a spreadsheet reads it as numbers; the words go into
// columns of their own.
void writeCsvHeader(const ReportFigureOptions& options, std::ostream& out) {
  out << "file,title,line2,line3,frequency_mhz,cut,caption,peak_dbi,peak_dbd,peak_deg,peak_label,beamwidth_deg,"
         "beamwidth_note,front_to_back_db,front_to_rear_db,take_off_deg,take_off_direction,elevation_low_deg,"
         "elevation_low_direction,elevation_high_deg,elevation_high_direction,hpbw_deg,side_lobe_db,stacking_m,"
         "resistance_ohms,reactance_ohms,swr,z0_ohms";
  for (const float deg : options.atElevationDeg) out << ",gain_el_" << angleName(deg) << "_dbi";
  out << '\n';
}

void writeCsvRows(const std::vector<CutRow>& rows, const ReportFigureOptions& options, std::ostream& out) {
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
    const SampledFigures& s = row.sampled;
    out << ',' << (s.halfPower ? twoDecimals(s.halfPower->widthDeg()) : std::string()) << ','
        << optionalText(s.sideLobeDb, "") << ',' << optionalText(row.stackingM, "") << ',';
    if (row.impedance)
      out << twoDecimals(row.impedance->resistanceOhms) << ',' << twoDecimals(row.impedance->reactanceOhms) << ','
          << optionalText(standingWaveRatio(*row.impedance, options.z0Ohms), "") << ',' << twoDecimals(options.z0Ohms);
    else
      out << ",,,";
    for (std::size_t a = 0; a < options.atElevationDeg.size(); ++a)
      out << ',' << (a < row.atAngles.size() ? optionalText(row.atAngles[a], "") : std::string());
    out << '\n';
  }
}

void writeJsonObjects(const std::vector<CutRow>& rows, bool first, const ReportFigureOptions& options,
                      std::ostream& out) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CutRow& row = rows[i];
    const CutFigures& f = row.figures;
    // A file's azimuth row opens its object; its elevation row follows in the same list of cuts.
    if (row.azimuth) {
      out << (first && i == 0 ? "\n" : "]},\n") << "  {\"file\": " << jsonString(utf8WithReplacements(row.fileName))
          << ", \"title\": " << jsonString(headerText(row.title))
          << ", \"line2\": " << jsonString(headerText(row.line2))
          << ", \"line3\": " << jsonString(headerText(row.line3));
      if (!row.frequency.empty()) out << ", \"frequencyMhz\": " << row.frequency;
      if (row.impedance)
        out << ", \"resistanceOhms\": " << twoDecimals(row.impedance->resistanceOhms)
            << ", \"reactanceOhms\": " << twoDecimals(row.impedance->reactanceOhms)
            << ", \"swr\": " << optionalText(standingWaveRatio(*row.impedance, options.z0Ohms), "null")
            << ", \"z0Ohms\": " << twoDecimals(options.z0Ohms);
      out << ", \"cuts\": [\n";
    } else {
      out << ",\n";
    }
    out << "    {\"cut\": " << (row.azimuth ? "\"azimuth\"" : "\"elevation\"")
        << ", \"caption\": " << jsonString(headerText(row.caption)) << ", \"peakDbi\": " << twoDecimals(f.peakDbi)
        << ", \"peakDbd\": " << twoDecimals(f.peakDbd);
    if (row.azimuth) out << ", \"peakDeg\": " << twoDecimals(f.peakAngleDeg);
    out << ", \"peakLabel\": " << jsonString(f.peakLabel)
        << ", \"beamwidthDeg\": " << (f.halfPower ? twoDecimals(f.halfPower->widthDeg()) : "null");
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
    const SampledFigures& s = row.sampled;
    out << ", \"hpbwDeg\": " << (s.halfPower ? twoDecimals(s.halfPower->widthDeg()) : "null")
        << ", \"sideLobeDb\": " << optionalText(s.sideLobeDb, "null");
    if (row.stackingM) out << ", \"stackingM\": " << twoDecimals(*row.stackingM);
    if (!row.azimuth && !options.atElevationDeg.empty()) {
      out << ", \"gainAtElevation\": [";
      for (std::size_t a = 0; a < options.atElevationDeg.size(); ++a)
        out << (a ? ", " : "") << "{\"elevationDeg\": " << angleName(options.atElevationDeg[a])
            << ", \"gainDbi\": " << (a < row.atAngles.size() ? optionalText(row.atAngles[a], "null") : "null") << '}';
      out << ']';
    }
    out << '}';
  }
}

void addRows(const std::string& fileName, const AntennaPlot& plot, std::vector<CutRow>& rows,
             const ReportFigureOptions& options, const std::string& frequency,
             const std::optional<SampledCut>& tableAzimuth, const std::optional<SampledCut>& tableElevation,
             const std::optional<NecImpedance>& impedance) {
  CutRow azimuth = azimuthRowOf(fileName, frequency, plot, impedance);
  azimuth.figures = cutFigures(plot.azimuthGain, plot.azimuthPeakDb, plot.azimuthPeakLabel, CutShape::mirrored);
  azimuth.frontToBack = frontToBackDb(plot.azimuthGain);
  azimuth.frontToRear = frontToRearDb(plot.azimuthGain, azimuth.figures.peakIndex);
  addSampledFigures(
      azimuth, tableAzimuth ? *tableAzimuth : sampledCutOf(plot.azimuthGain, plot.azimuthPeakDb, CutShape::mirrored),
      options);
  // An empty elevation header means the viewer has no elevation cut to show.
  if (plot.elevationHeader.empty()) {
    rows.push_back(std::move(azimuth));
    return;
  }
  CutRow elevation = azimuth;
  rows.push_back(std::move(azimuth));
  elevation.azimuth = false;
  elevation.caption = plot.elevationHeader;
  elevation.stackingM.reset();
  // The viewer draws a full circle exactly when header line 2 starts with "F": the plot is in free space.
  const bool fullCircle = !plot.headerLine2.empty() && (plot.headerLine2[0] == 'F' || plot.headerLine2[0] == 'f');
  elevation.halfPlot = !fullCircle;
  const CutShape shape = fullCircle ? CutShape::mirrored : CutShape::half;
  elevation.figures = cutFigures(plot.elevationGain, plot.elevationPeakDb, plot.elevationPeakLabel, shape);
  addSampledFigures(elevation,
                    tableElevation ? *tableElevation : sampledCutOf(plot.elevationGain, plot.elevationPeakDb, shape),
                    options);
  rows.push_back(elevation);
}

void takeWholeCircle(CutRow& azimuthRow, std::span<const float> circleDbi) {
  if (circleDbi.empty()) return;
  const WholeCircleFigures whole = wholeCircleFigures(circleDbi);
  azimuthRow.figures = whole.cut;
  azimuthRow.frontToBack = whole.frontToBackDb;
  azimuthRow.frontToRear = whole.frontToRearDb;
}

namespace {

// A cut's own figures from its samples, labelled as a load labels a peak: "Forward" at the cut's first angle.
CutFigures tableCutFigures(const SampledCut& cut, const SampledFigures& sampled) {
  CutFigures figures;
  figures.peakDbi = float(sampled.peakDbi);
  figures.peakDbd = static_cast<float>(double(figures.peakDbi) + double(kDbiToDbd));
  figures.peakAngleDeg = sampled.peakDeg - cut.startDeg;
  figures.peakLabel = figures.peakAngleDeg == 0.0 ? "Forward" : "Maximum";
  figures.halfPower = sampled.halfPower;
  return figures;
}

}  // namespace

void addTableRows(const std::string& fileName, const NecOutput& output, const NecPatternSet& set,
                  const SampledCut& azimuth, const std::optional<SampledCut>& elevation, long azimuthThetaCenti,
                  const NecCutOptions& cuts, const ReportFigureOptions& options, AntennaPlot& plot,
                  std::vector<CutRow>& rows) {
  plot.headerLine1 = plotHeaderText(output.firstComment);
  plot.headerLine2 = describeEnvironment(*set.environment);
  plot.headerLine3 = set.frequencyMHz ? frequencyText(*set.frequencyMHz) : std::string();
  char caption[64];
  std::snprintf(caption, sizeof caption, "Azimuth, elev %g deg", double(9000 - azimuthThetaCenti) / 100.0);
  plot.headerLine4 = caption;
  std::snprintf(caption, sizeof caption, "Elevation, az %g deg", double(cuts.forwardDeg));
  plot.elevationHeader = elevation ? caption : "";
  const std::string mhz = plot.headerLine3.substr(0, plot.headerLine3.find(' '));

  CutRow row = azimuthRowOf(fileName, mhz, plot, set.impedance);
  addSampledFigures(row, azimuth, options);
  row.figures = tableCutFigures(azimuth, row.sampled);
  // The step divides 180 degrees, so that both directions are samples; the rear half lies more than 90 degrees
  // from the peak either way round.
  row.frontToBack = *gainAtDeg(azimuth, 0.0) - *gainAtDeg(azimuth, 180.0);
  std::optional<double> rear;
  for (std::size_t i = 0; i < azimuth.gainDbi.size(); ++i) {
    const double away = std::fabs(std::remainder(double(i) * azimuth.stepDeg - row.sampled.peakDeg, 360.0));
    if (away > 90.0 && (!rear || azimuth.gainDbi[i] > *rear)) rear = azimuth.gainDbi[i];
  }
  row.frontToRear = rear ? row.sampled.peakDbi - *rear : 0.0;
  rows.push_back(row);
  if (!elevation) return;
  CutRow up = row;
  up.azimuth = false;
  up.halfPlot = !elevation->circle;
  up.caption = plot.elevationHeader;
  up.stackingM.reset();
  addSampledFigures(up, *elevation, options);
  up.figures = tableCutFigures(*elevation, up.sampled);
  rows.push_back(up);
}

}  // namespace lobeview
