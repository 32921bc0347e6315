// The pattern report: the real examples against figures worked out here from the files' own numbers, the three
// formats on a small pair of files, and files that cannot be reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_fixture.h"

namespace lobeview {
namespace {

using testing::plotFileText;
using testing::readFileBytes;
using testing::splitLines;
using testing::writeFile;

struct Report {
  int status;
  std::string out;
  std::string err;
};

Report report(const std::vector<std::string>& files, ReportFormat format) {
  std::ostringstream out, err;
  const int status = runReport(files, format, out, err);
  return {status, out.str(), err.str()};
}

std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The figures of one cut worked out from the numbers as the file holds them, on an explicit 360-degree table.
struct Expected {
  double peakDbi = 0.0;
  double peakDeg = 0.0;
  std::string label;
  std::optional<std::pair<double, double>> edges;  // the half-power directions
  double frontToBack = 0.0;
  double frontToRear = 0.0;
};

Expected expectedFigures(const std::vector<double>& raw, bool mirrored) {
  Expected e;
  const auto peakAt = std::max_element(raw.begin(), raw.end());
  const int p = int(peakAt - raw.begin());
  e.peakDbi = *peakAt;
  e.peakDeg = 2.0 * p;
  e.label = p == 0 ? "Forward" : "Maximum";
  std::vector<double> rel;
  for (const double g : raw) rel.push_back(std::max(-100.0, g - *peakAt));
  e.frontToBack = rel[0] - rel[90];

  // The directions in order, each with its gain: the whole circle when mirrored, 0..180 otherwise.
  std::vector<std::pair<double, double>> circle;  // angle, gain
  for (int j = 0; j < 180; ++j) circle.emplace_back(2.0 * j, rel[j <= 90 ? j : 180 - j]);
  double rear = -1e9;
  for (const auto& [angle, gain] : circle) {
    const double apart = std::fmod(std::fabs(angle - e.peakDeg), 360.0);
    if (std::min(apart, 360.0 - apart) > 90.0) rear = std::max(rear, gain);
  }
  e.frontToRear = 0.0 - rear;

  const int n = mirrored ? 180 : 91;
  auto gainAt = [&](int m) { return mirrored ? circle[((m % n) + n) % n].second : rel[m]; };
  std::optional<double> low, high;
  for (int m = p + 1; (mirrored ? m <= p + n : m < n) && !high; ++m)
    if (gainAt(m) <= -3.0) high = 2.0 * (m - 1) + 2.0 * (gainAt(m - 1) + 3.0) / (gainAt(m - 1) - gainAt(m));
  for (int m = p - 1; (mirrored ? m >= p - n : m >= 0) && !low; --m)
    if (gainAt(m) <= -3.0) low = 2.0 * (m + 1) - 2.0 * (gainAt(m + 1) + 3.0) / (gainAt(m + 1) - gainAt(m));
  if (low && high) e.edges = {{*low, *high}};
  return e;
}

std::vector<double> numbers(const std::vector<std::string>& lines, std::size_t first) {
  std::vector<double> values;
  for (std::size_t i = first; i < first + kCutPoints; ++i) values.push_back(std::strtod(lines.at(i).c_str(), nullptr));
  return values;
}

void expectNumber(const std::string& field, double expected, const std::string& what) {
  ASSERT_FALSE(field.empty()) << what;
  EXPECT_NEAR(std::strtod(field.c_str(), nullptr), expected, 0.005 + 1e-6) << what << " " << field;
  // Two decimals, always.
  EXPECT_EQ(field.size() - field.find('.'), 3u) << what << " " << field;
}

TEST(ReportOfTheExamples, FiguresAgreeWithTheFilesNumbers) {
  const std::vector<std::string> names = {"dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az",
                                          "yagi3_20m_fs"};
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(testing::sourcePath("examples/" + name + ".plt"));
  const Report r = report(files, ReportFormat::csv);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::map<std::string, std::vector<std::string>> rows;  // by file and cut
  for (const std::string& line : splitLines(r.out)) {
    const std::vector<std::string> f = csvFields(line);
    ASSERT_EQ(f.size(), 14u) << line;
    rows[f[0] + " " + f[2]] = f;
  }
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::vector<std::string> lines = splitLines(readFileBytes(files[k]));
    const bool freeSpace = lines[1][0] == 'F';
    for (const bool azimuth : {true, false}) {
      const std::string key = files[k] + (azimuth ? " azimuth" : " elevation");
      if (!azimuth && lines.size() <= 4 + kCutPoints) {
        EXPECT_EQ(rows.count(key), 0u) << key;
        continue;
      }
      ASSERT_EQ(rows.count(key), 1u) << key;
      const std::vector<std::string>& f = rows[key];
      const Expected e = expectedFigures(numbers(lines, azimuth ? 4 : 5 + kCutPoints), azimuth || freeSpace);
      EXPECT_EQ(f[1], lines[0]) << key;
      EXPECT_EQ(f[3], lines[azimuth ? 3 : 4 + kCutPoints]) << key;
      expectNumber(f[4], e.peakDbi, key + " dBi");
      expectNumber(f[5], e.peakDbi - 2.14, key + " dBd");
      expectNumber(f[6], e.peakDeg, key + " peak angle");
      EXPECT_EQ(f[7], e.label) << key;
      if (e.edges)
        expectNumber(f[8], e.edges->second - e.edges->first, key + " beamwidth");
      else
        EXPECT_EQ(f[8], azimuth || freeSpace ? "omni" : "none") << key;
      if (azimuth) {
        expectNumber(f[9], e.frontToBack, key + " F/B");
        expectNumber(f[10], e.frontToRear, key + " F/R");
        EXPECT_EQ(f[11] + f[12] + f[13], "") << key;
      } else {
        EXPECT_EQ(f[9] + f[10], "") << key;
        expectNumber(f[11], e.peakDeg, key + " take-off");
        if (freeSpace) {
          EXPECT_EQ(f[12] + f[13], "") << key;
        } else {
          ASSERT_TRUE(e.edges) << key;
          expectNumber(f[12], e.edges->first, key + " low");
          expectNumber(f[13], e.edges->second, key + " high");
        }
      }
    }
  }
  // The examples show every kind of row: an omnidirectional azimuth, an elevation cut without -3 dB points, a
  // take-off over ground; otherwise the check above would not reach them.
  EXPECT_EQ(rows[files[1] + " azimuth"][8], "omni");
  EXPECT_EQ(rows[files[0] + " elevation"][8], "omni");
  EXPECT_EQ(rows[files[2] + " elevation"][6], "62.00");
}

class ReportFiles : public testing::ReportDirTest {
 protected:
  void SetUp() override {
    ReportDirTest::SetUp();
    // A beam with a peak at 0 (10.125 dBi; 7.98 dBd, since the single nearest 7.985 lies below it), 2 dB per
    // sample, a rear lobe of -12.5 dB and a back at the floor; and a vertical over ground: omnidirectional,
    // take-off at 20 degrees, with a title that needs quoting.
    std::vector<float> beam(kCutPoints, -30.0f);
    for (int i = 0; i < 5; ++i) beam[i] = 10.125f - 2.0f * float(i);
    beam[60] = 10.125f - 12.5f;
    beam[90] = -200.0f;
    std::vector<float> omni(kCutPoints, 1.0f);
    std::vector<float> takeOff;
    for (int i = 1; i <= kCutPoints; ++i)
      takeOff.push_back(i < 11 ? 1.0f - float(11 - i) : 1.0f - 0.25f * float(i - 11));
    writeFile("beam.plt", plotFileText({"Beam", "Free space", "28 MHz", "Azimuth"}, beam));
    writeFile("vert.plt", plotFileText({"Vertical, \"short\"", "Over ground", "7 MHz", "Azimuth at 20"}, omni,
                                       "Elevation \xF8", takeOff));
  }
};

TEST_F(ReportFiles, TextIsAlignedColumns) {
  const Report r = report({"beam", "vert.xyz"}, ReportFormat::text);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "File      Cut        Peak dBi  Peak dBd  Peak deg  Label    -3 dB deg  F/B dB  F/R dB  Take-off deg"
            "  -3 dB elevation deg\n"
            "beam.plt  azimuth       10.13      7.98      0.00  Forward       6.00  100.00   12.50             -"
            "                    -\n"
            "vert.plt  azimuth        1.00     -1.14      0.00  Forward       omni    0.00    0.00             -"
            "                    -\n"
            "vert.plt  elevation      1.00     -1.14     20.00  Maximum      30.00       -       -         20.00"
            "         14.00..44.00\n");
}

TEST_F(ReportFiles, CsvQuotesAndLeavesInapplicableFieldsEmpty) {
  const Report r = report({"beam", "vert"}, ReportFormat::csv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "file,title,cut,caption,peak_dbi,peak_dbd,peak_deg,peak_label,beamwidth_deg,front_to_back_db,"
            "front_to_rear_db,take_off_deg,elevation_low_deg,elevation_high_deg\n"
            "beam.plt,Beam,azimuth,Azimuth,10.13,7.98,0.00,Forward,6.00,100.00,12.50,,,\n"
            "vert.plt,\"Vertical, \"\"short\"\"\",azimuth,Azimuth at 20,1.00,-1.14,0.00,Forward,omni,0.00,0.00,,,\n"
            "vert.plt,\"Vertical, \"\"short\"\"\",elevation,Elevation °,1.00,-1.14,20.00,Maximum,30.00,,,20.00,"
            "14.00,44.00\n");
}

TEST_F(ReportFiles, JsonHoldsOneObjectPerFile) {
  const Report r = report({"beam", "vert"}, ReportFormat::json);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "[\n"
            "  {\"file\": \"beam.plt\", \"title\": \"Beam\", \"cuts\": [\n"
            "    {\"cut\": \"azimuth\", \"caption\": \"Azimuth\", \"peakDbi\": 10.13, \"peakDbd\": 7.98, "
            "\"peakDeg\": 0.00, \"peakLabel\": \"Forward\", \"beamwidthDeg\": 6.00, \"frontToBackDb\": 100.00, "
            "\"frontToRearDb\": 12.50}]},\n"
            "  {\"file\": \"vert.plt\", \"title\": \"Vertical, \\\"short\\\"\", \"cuts\": [\n"
            "    {\"cut\": \"azimuth\", \"caption\": \"Azimuth at 20\", \"peakDbi\": 1.00, \"peakDbd\": -1.14, "
            "\"peakDeg\": 0.00, \"peakLabel\": \"Forward\", \"beamwidthDeg\": null, \"frontToBackDb\": 0.00, "
            "\"frontToRearDb\": 0.00},\n"
            "    {\"cut\": \"elevation\", \"caption\": \"Elevation °\", \"peakDbi\": 1.00, \"peakDbd\": -1.14, "
            "\"peakDeg\": 20.00, \"peakLabel\": \"Maximum\", \"beamwidthDeg\": 30.00, \"takeOffDeg\": 20.00, "
            "\"halfPowerElevationDeg\": [14.00, 44.00]}]}\n"
            "]\n");
  EXPECT_EQ(report({}, ReportFormat::json).out, "[]\n");
}

TEST_F(ReportFiles, JsonIsValidUtf8WhateverTheBytes) {
  // Plot-file texts are code page 437 (as the viewer shows them); a file name that is no UTF-8 keeps what it can.
  writeFile("odd\xFF.plt", plotFileText({"Gain \xE6\x01", "F", "", "\x90\xC9"}, std::vector<float>(kCutPoints, 0.0f)));
  const Report r = report({"odd\xFF"}, ReportFormat::json);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("{\"file\": \"odd\uFFFD.plt\", \"title\": \"Gain µ\\u0001\", \"cuts\": [\n"
                       "    {\"cut\": \"azimuth\", \"caption\": \"É╔\""),
            std::string::npos)
      << r.out;
}

TEST_F(ReportFiles, BadFilesAreNamedAndTheOthersStillReported) {
  writeFile("short.plt", "Title\r\nFree space\r\n14 MHz\r\nAzimuth\r\n1\r\n2\r\n");
  const Report r = report({"missing", "beam", "short.plt"}, ReportFormat::csv);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "missing.plt: File not found\nshort.plt: Error in plot file\n");
  const std::vector<std::string> lines = splitLines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 9), "beam.plt,");
  EXPECT_EQ(report({"missing"}, ReportFormat::text).out, "");
}

TEST_F(ReportFiles, RoundsHalvesAwayFromZeroAsTheViewerShowsThem) {
  // 1.125 and 2.375 are exact in binary: a plain printf would round them to the even neighbour.
  writeFile("tie.plt", plotFileText({"T", "Free space", "", ""}, std::vector<float>(kCutPoints, 1.125f)));
  writeFile("tie2.plt", plotFileText({"T", "Free space", "", ""}, std::vector<float>(kCutPoints, -2.375f)));
  const Report r = report({"tie", "tie2"}, ReportFormat::csv);
  const std::vector<std::string> lines = splitLines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(csvFields(lines[1])[4], "1.13");
  EXPECT_EQ(csvFields(lines[2])[4], "-2.38");
}

}  // namespace
}  // namespace lobeview
