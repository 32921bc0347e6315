// The pattern report: the real examples against figures worked out here from the files' own numbers, the three
// formats on a small pair of files, and files that cannot be reported.
#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report/report_fixture.h"
#include "report/report_rows.h"
#include "support/test_support.h"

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

using testing::csvFields;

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
    ASSERT_EQ(f.size(), 28u) << line;
    rows[f[0] + " " + f[5]] = f;
  }
  // An angle of the elevation cut as the elevation above the horizon and its side.
  auto expectElevation = [](const std::vector<std::string>& f, std::size_t at, double cutDeg, const std::string& what) {
    expectNumber(f[at], cutDeg <= 90.0 ? cutDeg : 180.0 - cutDeg, what);
    EXPECT_EQ(f[at + 1], cutDeg < 90.0 ? "forward" : cutDeg > 90.0 ? "rear" : "overhead") << what;
  };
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
      EXPECT_EQ(f[2], lines[1]) << key;
      EXPECT_EQ(f[3], lines[2].substr(lines[2].find_first_not_of(' '))) << key;
      EXPECT_EQ(f[4], "") << key << ": a plot file states no frequency";
      EXPECT_EQ(f[6], lines[azimuth ? 3 : 4 + kCutPoints]) << key;
      expectNumber(f[7], e.peakDbi, key + " dBi");
      expectNumber(f[8], e.peakDbi - 2.14, key + " dBd");
      EXPECT_EQ(f[10], e.label) << key;
      if (e.edges) {
        expectNumber(f[11], e.edges->second - e.edges->first, key + " beamwidth");
        EXPECT_EQ(f[12], "") << key;
      } else {
        EXPECT_EQ(f[11], "") << key;
        EXPECT_EQ(f[12], azimuth || freeSpace ? "omni" : "none") << key;
      }
      if (azimuth) {
        expectNumber(f[9], e.peakDeg, key + " peak angle");
        expectNumber(f[13], e.frontToBack, key + " F/B");
        expectNumber(f[14], e.frontToRear, key + " F/R");
        EXPECT_EQ(f[15] + f[16] + f[17] + f[18] + f[19] + f[20], "") << key;
      } else {
        EXPECT_EQ(f[9] + f[13] + f[14], "") << key;
        expectElevation(f, 15, e.peakDeg, key + " take-off");
        if (freeSpace) {
          EXPECT_EQ(f[17] + f[18] + f[19] + f[20], "") << key;
        } else {
          ASSERT_TRUE(e.edges) << key;
          expectElevation(f, 17, e.edges->first, key + " low");
          expectElevation(f, 19, e.edges->second, key + " high");
        }
      }
    }
  }
  // The examples show every kind of row: an omnidirectional azimuth, an elevation cut without -3 dB points, a
  // take-off over ground; otherwise the check above would not reach them.
  EXPECT_EQ(rows[files[1] + " azimuth"][12], "omni");
  EXPECT_EQ(rows[files[0] + " elevation"][12], "omni");
  EXPECT_EQ(rows[files[2] + " elevation"][15], "62.00");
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
    // A beam fired toward the rear over ground: take-off at 150 degrees of the cut, 30 above the rear horizon;
    // its -3 dB lobe runs from 32 to 24 degrees above it. And a lobe straight up, whose limits lie on both sides.
    std::vector<float> rear(kCutPoints, -20.0f);
    for (int i = 70; i < 83; ++i) rear[i] = 5.0f - 0.75f * float(std::abs(i - 75));
    std::vector<float> up(kCutPoints, -20.0f);
    for (int i = 40; i <= 50; ++i) up[i] = 3.0f - 0.5f * float(std::abs(i - 45));
    writeFile("rear.plt", plotFileText({"Rear", "Real ground", "21 MHz", "Az"}, omni, "El", rear));
    writeFile("up.plt", plotFileText({"Up", "Real ground", "3.6 MHz", "Az"}, omni, "El", up));
  }
};

TEST_F(ReportFiles, TextIsAlignedColumns) {
  const Report r = report({"beam", "vert.xyz", "rear", "up"}, ReportFormat::text);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "File      Cut        Peak dBi  Peak dBd  Peak deg  Label    -3 dB deg  F/B dB  F/R dB    Take-off deg   "
            "     -3 dB elevation deg  HPBW deg  SLL dB  Stack m\n"
            "beam.plt  azimuth       10.13      7.98      0.00  Forward       6.00  100.00   12.50               -   "
            "                       -      6.00   12.50   102.29\n"
            "vert.plt  azimuth        1.00     -1.14      0.00  Forward       omni    0.00    0.00               -   "
            "                       -      omni       -        -\n"
            "vert.plt  elevation      1.00     -1.14         -  Maximum      30.00       -       -   20.00 forward   "
            "    14.00..44.00 forward     29.44       -    84.28\n"
            "rear.plt  azimuth        1.00     -1.14      0.00  Forward       omni    0.00    0.00               -   "
            "                       -      omni       -        -\n"
            "rear.plt  elevation      5.00      2.86         -  Maximum      16.00       -       -      30.00 rear   "
            "       22.00..38.00 rear     16.00       -    51.29\n"
            "up.plt    azimuth        1.00     -1.14      0.00  Forward       omni    0.00    0.00               -   "
            "                       -      omni       -        -\n"
            "up.plt    elevation      3.00      0.86         -  Maximum      20.10       -       -  90.00 overhead  7"
            "9.95 forward..79.95 rear     20.18       -   237.64\n");
}

// The text table keeps its rows as their cells' bytes: a cell of any length comes back whole, and each column knows
// its widest cell and whether any row holds a value in it, over rows of any count of blocks; rows added one at a time
// and rows a worker encoded, a few at a time, make the same table.
TEST(ReportTextTable, KeepsEveryCellWholeAndKnowsEachColumnsWidth) {
  for (const bool encoded : {false, true}) {
    SCOPED_TRACE(encoded ? "encoded" : "added");
    auto rowOf = [](const std::vector<std::string>& cells) {
      TextRow row;
      row.count = std::uint8_t(cells.size());
      for (std::size_t c = 0; c < cells.size(); ++c) {
        row.cells += cells[c];
        row.ends[c] = std::uint32_t(row.cells.size());
      }
      return row;
    };
    const std::string longName = std::string(300, 'n') + ".plt";
    TextTable table;
    std::string waiting;  // encoded rows not yet handed over: one, two or three at a time
    auto add = [&](const TextRow& row) {
      if (!encoded) return table.add(row);
      TextTable::encode(row, waiting);
      if (waiting.size() % 3 == 0 || row.cells.size() > 300) {
        table.addEncoded(waiting);
        waiting.clear();
      }
    };
    add(rowOf({"a.plt", "-", "", "1.50"}));
    add(rowOf({longName, "-", "x", "-"}));
    for (int i = 0; i < 100000; ++i) add(rowOf({"b" + std::to_string(i), "-", "", std::string(40, 'v')}));
    table.addEncoded(waiting);
    ASSERT_EQ(table.size(), 100002u);
    std::array<std::string_view, kTextCells> cells{};
    EXPECT_EQ(table.cells(1, cells), 4u);
    EXPECT_EQ(cells[0], longName);
    EXPECT_EQ(cells[2], "x");
    EXPECT_EQ(cells[3], "-");
    EXPECT_EQ(cells[4], "");
    table.cells(100001, cells);
    EXPECT_EQ(cells[0], "b99999");
    EXPECT_EQ(cells[3], std::string(40, 'v'));
    EXPECT_EQ(table.width(0), longName.size());
    EXPECT_EQ(table.width(3), 40u);
    EXPECT_FALSE(table.hasValue(1));
    EXPECT_TRUE(table.hasValue(2));
    EXPECT_FALSE(table.hasValue(5));
  }
}

// Past its first blocks the table waits in a temporary file and is read back a slice of rows at a time: every row
// comes back whole, in its place. Where no temporary file can be made, the rows stay in memory and come back the same.
TEST(ReportTextTable, RowsWrittenOutComeBackWhole) {
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  testing::ScratchDirectory dir;
  for (const bool fileUsable : {true, false}) {
    ::setenv("TMPDIR", fileUsable ? dir.path().c_str() : dir.file("missing").c_str(), 1);
    TextTable table(256, 2);
    auto cellsOf = [](int i) {
      return std::vector<std::string>{"f" + std::to_string(i) + ".plt", i % 5 == 0 ? std::string(300, 'L') : "-",
                                      std::to_string(i * 7)};
    };
    for (int i = 0; i < 5000; ++i) {
      TextRow row;
      const std::vector<std::string> cells = cellsOf(i);
      row.count = std::uint8_t(cells.size());
      for (std::size_t c = 0; c < cells.size(); ++c) {
        row.cells += cells[c];
        row.ends[c] = std::uint32_t(row.cells.size());
      }
      table.add(row);
    }
    EXPECT_EQ(table.blocksWrittenOut() > 0, fileUsable);
    std::array<std::string_view, kTextCells> cells{};
    // Slices out of order and of several sizes, each read back before its rows are looked at.
    for (const auto& [first, end] : std::vector<std::pair<int, int>>{{4000, 5000}, {0, 7}, {7, 2100}, {2100, 4000}}) {
      ASSERT_TRUE(table.bringIn(std::size_t(first), std::size_t(end)));
      for (int i = first; i < end; ++i) {
        ASSERT_EQ(table.cells(std::size_t(i), cells), 3u);
        const std::vector<std::string> expected = cellsOf(i);
        ASSERT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 3), expected) << i << " " << fileUsable;
      }
    }
    EXPECT_EQ(table.width(1), 300u);
  }
  if (before)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// Large batches are read on several processors: the rows and the complaints still come in the order of the names,
// exactly as one file at a time gives them.
TEST_F(ReportFiles, ABatchKeepsTheOrderOfItsNames) {
  std::vector<std::string> names;
  std::string expectedRows, expectedErr;
  for (int i = 0; i < 300; ++i) {
    std::string name = "b" + std::to_string(i);
    if (i % 37 == 5) {
      name = "missing" + std::to_string(i);
    } else if (i % 41 == 7) {
      writeFile(name + ".plt", "Broken\r\nfile\r\n");
    } else {
      std::vector<float> gains(kCutPoints, -float(i % 13));
      gains[i % kCutPoints] = float(i % 7);
      writeFile(name + ".plt", plotFileText({"B" + std::to_string(i), "Free space", "14 MHz", "Az"}, gains));
    }
    const std::vector<std::string> single = {i % 3 == 0 ? name + ".plt" : name};
    names.push_back(single.front());
    const Report one = report(single, ReportFormat::csv);
    expectedRows += one.out.substr(std::min(one.out.size(), one.out.find('\n') + 1));  // no heading
    expectedErr += one.err;
  }
  const Report all = report(names, ReportFormat::csv);
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.err, expectedErr);
  EXPECT_EQ(all.out.substr(all.out.find('\n') + 1), expectedRows);
  EXPECT_NE(expectedErr.find("missing5.plt: File not found"), std::string::npos) << expectedErr;
  EXPECT_NE(expectedErr.find("b7.plt: Error in plot file"), std::string::npos) << expectedErr;
}

// A batch ends where the files opened so far hold more than its bytes, and the files after that point (which other
// workers may have read already) are the next batch's: each file is reported once, in its place, in every format.
TEST_F(ReportFiles, FilesLargerThanABatchKeepEveryRowInItsPlace) {
  const std::vector<float> gains(kCutPoints, -1.0f);
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) {
    std::string name = "s" + std::to_string(i);
    // Two titles of 17 MiB, each larger than a batch, and two of 9 MiB, which together are.
    const std::size_t title = i == 40 || i == 41     ? std::size_t(17) << 20
                              : i == 120 || i == 121 ? std::size_t(9) << 20
                                                     : 8;
    writeFile(name + ".plt", plotFileText({std::string(title, 'T'), "Free space", "14 MHz", "Az"}, gains));
    names.push_back(name);
  }
  // The rows of the files one at a time: csv without its heading, json's objects without the array around them.
  std::string csvRows, jsonObjects;
  for (const std::string& name : names) {
    const std::string csv = report({name}, ReportFormat::csv).out;
    csvRows += csv.substr(csv.find('\n') + 1);
    const std::string json = report({name}, ReportFormat::json).out;  // "[\n  {...}]}\n]\n"
    jsonObjects += (jsonObjects.empty() ? "" : "]},\n") + json.substr(2, json.size() - 7);
  }
  const Report csv = report(names, ReportFormat::csv);
  EXPECT_EQ(csv.status, 0);
  EXPECT_TRUE(csv.out.substr(csv.out.find('\n') + 1) == csvRows);
  const Report json = report(names, ReportFormat::json);
  EXPECT_TRUE(json.out == "[\n" + jsonObjects + "]}\n]\n");
  const Report text = report(names, ReportFormat::text);
  const std::vector<std::string> lines = splitLines(text.out);
  ASSERT_EQ(lines.size(), 1 + names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(lines[1 + i].substr(0, lines[1 + i].find(' ')), names[i] + ".plt");
}

TEST_F(ReportFiles, CsvHoldsNumbersOrNothingInItsNumericColumns) {
  const Report r = report({"beam", "vert", "rear"}, ReportFormat::csv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "file,title,line2,line3,frequency_mhz,cut,caption,peak_dbi,peak_dbd,peak_deg,peak_label,beamwidth_deg,bea"
            "mwidth_note,front_to_back_db,front_to_rear_db,take_off_deg,take_off_direction,elevation_low_deg,elevatio"
            "n_low_direction,elevation_high_deg,elevation_high_direction,hpbw_deg,side_lobe_db,stacking_m,resistance_"
            "ohms,reactance_ohms,swr,z0_ohms\n"
            "beam.plt,Beam,Free space,28 MHz,,azimuth,Azimuth,10.13,7.98,0.00,Forward,6.00,,100.00,12.50,,,,,,,6.00,1"
            "2.50,102.29,,,,\n"
            "vert.plt,\"Vertical, \"\"short\"\"\",Over ground,7 MHz,,azimuth,Azimuth at 20,1.00,-1.14,0.00,Forward,,o"
            "mni,0.00,0.00,,,,,,,,,,,,,\n"
            "vert.plt,\"Vertical, \"\"short\"\"\",Over ground,7 MHz,,elevation,Elevation °,1.00,-1.14,,Maximum,30.00,"
            ",,,20.00,forward,14.00,forward,44.00,forward,29.44,,84.28,,,,\n"
            "rear.plt,Rear,Real ground,21 MHz,,azimuth,Az,1.00,-1.14,0.00,Forward,,omni,0.00,0.00,,,,,,,,,,,,,\n"
            "rear.plt,Rear,Real ground,21 MHz,,elevation,El,5.00,2.86,,Maximum,16.00,,,,30.00,rear,22.00,rear,38.00,r"
            "ear,16.00,,51.29,,,,\n");
}

TEST_F(ReportFiles, CsvReadsBackIntoNumbers) {
  // What a spreadsheet user does with it: Python's csv module, every numeric column a float or empty.
  writeFile("report.csv", report({"beam", "vert", "rear", "up"}, ReportFormat::csv).out);
  writeFile("check.py", R"(import csv
numeric = {'frequency_mhz', 'peak_dbi', 'peak_dbd', 'peak_deg', 'beamwidth_deg', 'front_to_back_db',
           'front_to_rear_db', 'take_off_deg', 'elevation_low_deg', 'elevation_high_deg'}
rows = list(csv.DictReader(open('report.csv', newline='', encoding='utf-8')))
assert len(rows) == 7, len(rows)
for row in rows:
    for name in numeric:
        if row[name] != '':
            float(row[name])
    assert row['beamwidth_note'] in ('', 'omni', 'none'), row
assert float(rows[4]['take_off_deg']) == 30.0 and rows[4]['take_off_direction'] == 'rear', rows[4]
assert rows[1]['beamwidth_deg'] == '' and rows[1]['beamwidth_note'] == 'omni', rows[1]
assert rows[0]['line2'] == 'Free space' and rows[0]['line3'] == '28 MHz', rows[0]
print('ok')
)");
  EXPECT_EQ(std::system("python3 check.py > out.txt 2>&1"), 0) << readFileBytes("out.txt");
}

TEST_F(ReportFiles, JsonHoldsOneObjectPerFile) {
  const Report r = report({"beam", "vert", "up"}, ReportFormat::json);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "[\n"
            "  {\"file\": \"beam.plt\", \"title\": \"Beam\", \"line2\": \"Free space\", \"line3\": \"28 MHz\", \"cuts"
            "\": [\n"
            "    {\"cut\": \"azimuth\", \"caption\": \"Azimuth\", \"peakDbi\": 10.13, \"peakDbd\": 7.98, \"peakDeg\":"
            " 0.00, \"peakLabel\": \"Forward\", \"beamwidthDeg\": 6.00, \"frontToBackDb\": 100.00, \"frontToRearDb\":"
            " 12.50, \"hpbwDeg\": 6.00, \"sideLobeDb\": 12.50, \"stackingM\": 102.29}]},\n"
            "  {\"file\": \"vert.plt\", \"title\": \"Vertical, \\\"short\\\"\", \"line2\": \"Over ground\", \"line3\""
            ": \"7 MHz\", \"cuts\": [\n"
            "    {\"cut\": \"azimuth\", \"caption\": \"Azimuth at 20\", \"peakDbi\": 1.00, \"peakDbd\": -1.14, \"peak"
            "Deg\": 0.00, \"peakLabel\": \"Forward\", \"beamwidthDeg\": null, \"beamwidthNote\": \"omni\", \"frontToB"
            "ackDb\": 0.00, \"frontToRearDb\": 0.00, \"hpbwDeg\": null, \"sideLobeDb\": null},\n"
            "    {\"cut\": \"elevation\", \"caption\": \"Elevation °\", \"peakDbi\": 1.00, \"peakDbd\": -1.14, \"peak"
            "Label\": \"Maximum\", \"beamwidthDeg\": 30.00, \"takeOffDeg\": 20.00, \"takeOffDirection\": \"forward\","
            " \"elevationLowDeg\": 14.00, \"elevationLowDirection\": \"forward\", \"elevationHighDeg\": 44.00, \"elev"
            "ationHighDirection\": \"forward\", \"hpbwDeg\": 29.44, \"sideLobeDb\": null, \"stackingM\": 84.28}]},\n"
            "  {\"file\": \"up.plt\", \"title\": \"Up\", \"line2\": \"Real ground\", \"line3\": \"3.6 MHz\", \"cuts\""
            ": [\n"
            "    {\"cut\": \"azimuth\", \"caption\": \"Az\", \"peakDbi\": 1.00, \"peakDbd\": -1.14, \"peakDeg\": 0.00"
            ", \"peakLabel\": \"Forward\", \"beamwidthDeg\": null, \"beamwidthNote\": \"omni\", \"frontToBackDb\": 0."
            "00, \"frontToRearDb\": 0.00, \"hpbwDeg\": null, \"sideLobeDb\": null},\n"
            "    {\"cut\": \"elevation\", \"caption\": \"El\", \"peakDbi\": 3.00, \"peakDbd\": 0.86, \"peakLabel\": "
            "\"Maximum\", \"beamwidthDeg\": 20.10, \"takeOffDeg\": 90.00, \"takeOffDirection\": \"overhead\", \"eleva"
            "tionLowDeg\": 79.95, \"elevationLowDirection\": \"forward\", \"elevationHighDeg\": 79.95, \"elevationHig"
            "hDirection\": \"rear\", \"hpbwDeg\": 20.18, \"sideLobeDb\": null, \"stackingM\": 237.64}]}\n"
            "]\n");
  EXPECT_EQ(report({}, ReportFormat::json).out, "[]\n");
}

TEST_F(ReportFiles, JsonIsValidUtf8WhateverTheBytes) {
  // Plot-file texts are code page 437 (as the viewer shows them); a file name that is no UTF-8 keeps what it can.
  writeFile("odd\xFF.plt", plotFileText({"Gain \xE6\x01", "F", "", "\x90\xC9"}, std::vector<float>(kCutPoints, 0.0f)));
  const Report r = report({"odd\xFF"}, ReportFormat::json);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.out.find(
          "{\"file\": \"odd\uFFFD.plt\", \"title\": \"Gain µ\\u0001\", \"line2\": \"F\", \"line3\": \"\", \"cuts\": [\n"
          "    {\"cut\": \"azimuth\", \"caption\": \"É╔\""),
      std::string::npos)
      << r.out;
}

TEST_F(ReportFiles, BadFilesAreNamedAndTheOthersStillReported) {
  writeFile("short.plt", "Title\r\nFree space\r\n14 MHz\r\nAzimuth\r\n1\r\n2\r\n");
  const Report r = report({"missing", "beam", "short.plt"}, ReportFormat::csv);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "missing.plt: File not found\nshort.plt: Error in plot file\n"
            "short.plt:7: end of file where the 3rd azimuth value was expected\n");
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
  EXPECT_EQ(csvFields(lines[1])[7], "1.13");
  EXPECT_EQ(csvFields(lines[2])[7], "-2.38");
}

}  // namespace
}  // namespace lobeview
