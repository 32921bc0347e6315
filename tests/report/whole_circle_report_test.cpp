// The report's azimuth figures of a source whose azimuth halves differ come from the whole circle, as the viewer
// draws it: a real nec2c run of an inverted L (its lobe on the half the plot file does not hold) against its mirror
// image, and a measured beam across the 0/360 seam. The plot file of the same run keeps its own figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_fixture.h"

namespace lobeview {
namespace {

using testing::splitLines;

using testing::csvFields;

// The azimuth row of each file of a csv report, by column name.
using Row = std::map<std::string, std::string>;
std::map<std::string, Row> azimuthRows(const std::vector<std::string>& files, std::string* said = nullptr) {
  std::ostringstream out, err;
  EXPECT_EQ(runReport(files, ReportFormat::csv, out, err), 0) << err.str();
  if (said) *said = err.str();
  const std::vector<std::string> lines = splitLines(out.str());
  std::map<std::string, Row> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> names = csvFields(lines[0]);
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> fields = csvFields(lines[l]);
    Row row;
    for (std::size_t c = 0; c < names.size() && c < fields.size(); ++c) row[names[c]] = fields[c];
    if (row["cut"] == "azimuth") rows[row["file"]] = row;
  }
  return rows;
}

double number(const Row& row, const std::string& column) { return std::stod(row.at(column)); }

class WholeCircleReport : public testing::ReportDirTest {
 protected:
  void runNec(const std::string& deck, const std::string& output) {
    const std::string command =
        "nec2c -i '" + testing::sourcePath("tests/report/decks/" + deck) + "' -o '" + output + "' > /dev/null 2>&1";
    (void)std::system(command.c_str());
  }
};

// The arm along +Y puts the lobe at phi 262 (right of forward seen from above), on the half the plot file leaves out;
// the mirror image's lobe is on the left. Each has the circle's figures; they agree within what nec2c's own
// sampling of the two geometries gives, and the plot file of the first keeps its half's figures.
TEST_F(WholeCircleReport, AnInvertedLAndItsMirrorImageHaveTheWholeCirclesFigures) {
  runNec("invl_80m_gnd.nec", "invl.out");
  runNec("invl_80m_gnd_mirrored.nec", "mirrored.out");
  const std::string command = std::string(LOBEVIEW_BINARY) + " --from-nec invl.out --output=invl.plt > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::map<std::string, Row> rows = azimuthRows({"invl.out", "mirrored.out", "invl.plt"});
  ASSERT_EQ(rows.size(), 3u);
  const Row& plusY = rows["invl.out"];
  const Row& minusY = rows["mirrored.out"];
  const Row& half = rows["invl.plt"];
  // Counter-clockwise from forward: the +Y arm's lobe lies beyond 180 degrees, the mirror image's before it.
  EXPECT_GT(number(plusY, "peak_deg"), 180.0);
  EXPECT_LT(number(plusY, "peak_deg"), 360.0);
  EXPECT_GT(number(minusY, "peak_deg"), 0.0);
  EXPECT_LT(number(minusY, "peak_deg"), 180.0);
  EXPECT_EQ(plusY.at("peak_label"), "Maximum");
  EXPECT_EQ(minusY.at("peak_label"), "Maximum");
  for (const char* column : {"peak_dbi", "front_to_back_db", "front_to_rear_db"})
    EXPECT_NEAR(number(plusY, column), number(minusY, column), 0.05) << column;
  // The lobe's side is half a dB above the other: the front-to-rear says so, where the mirrored half gave 0.
  EXPECT_GT(number(plusY, "front_to_rear_db"), 0.4);
  EXPECT_EQ(plusY.at("beamwidth_note"), "omni");
  // The plot file holds phi 0..180 only: its peak is lower and lies on its own half, its rear as its front.
  EXPECT_LE(number(half, "peak_deg"), 180.0);
  EXPECT_LT(number(half, "peak_dbi"), number(plusY, "peak_dbi") - 0.3);
  EXPECT_EQ(number(half, "front_to_rear_db"), 0.0);
}

// A measured beam whose axis is at bearing 10 (phi 350): its -3 dB points lie 20 degrees either side, across the
// seam, and it comes out as 40 degrees wide with its peak at 350; front-to-back and front-to-rear from the circle.
TEST_F(WholeCircleReport, ABeamAcrossTheSeamHasItsOwnWidthAndDirection) {
  std::string text = "Bearing (deg),Gain (dBi)\n";
  for (int a = 0; a < 360; a += 2) {
    const double off = std::remainder(double(a) - 10.0, 360.0);
    char line[64];
    std::snprintf(line, sizeof line, "%d,%.3f\n", a, std::max(-30.0, 6.0 - 3.0 * (off / 20.0) * (off / 20.0)));
    text += line;
  }
  testing::writeFile("seam.csv", text);
  std::string said;
  std::map<std::string, Row> rows = azimuthRows({"seam.csv"}, &said);
  ASSERT_EQ(rows.size(), 1u) << said;
  const Row& row = rows["seam.csv"];
  EXPECT_EQ(row.at("peak_dbi"), "6.00");
  EXPECT_EQ(row.at("peak_deg"), "350.00");
  EXPECT_EQ(row.at("peak_label"), "Maximum");
  EXPECT_EQ(row.at("beamwidth_deg"), "40.00");
  // Forward (phi 0) is 10 degrees off the axis: 0.75 dB down; the back is at the -30 dBi floor of the file.
  EXPECT_EQ(row.at("front_to_back_db"), "35.25");
  EXPECT_EQ(row.at("front_to_rear_db"), "36.00");
  EXPECT_EQ(row.at("hpbw_deg"), "40.00");
}

// The comparison report takes the same figures: the mirror image's are the same within nec2c's sampling.
TEST_F(WholeCircleReport, TheComparisonOfTheTwoTakesTheWholeCircles) {
  runNec("invl_80m_gnd.nec", "invl.out");
  runNec("invl_80m_gnd_mirrored.nec", "mirrored.out");
  std::ostringstream out, err;
  ASSERT_EQ(runReport({"invl.out", "mirrored.out"}, ReportFormat::csv, out, err, {},
                      [] {
                        ReportFigureOptions options;
                        options.compare = true;
                        return options;
                      }()),
            0)
      << err.str();
  const std::vector<std::string> lines = splitLines(out.str());
  ASSERT_GE(lines.size(), 3u);
  const std::vector<std::string> names = csvFields(lines[0]);
  const std::vector<std::string> mirrored = csvFields(lines[2]);
  ASSERT_EQ(mirrored[0], "azimuth");
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (names[c] == "front_to_rear_db_diff" || names[c] == "peak_dbi_diff") {
      EXPECT_NEAR(std::stod(mirrored[c]), 0.0, 0.05) << names[c];
    } else if (names[c] == "front_to_rear_db") {
      EXPECT_GT(std::stod(mirrored[c]), 0.4);
    }
  }
}

}  // namespace
}  // namespace lobeview
