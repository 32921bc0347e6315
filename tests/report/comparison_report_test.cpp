// --report --compare: every file's figures beside the first file's, in the three formats.
#include "report/comparison_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lobeview {
namespace {

// The largest gain of a plot file's azimuth cut (lines 5 to 95), as the file gives it.
double filePeak(const std::string& path) {
  std::ifstream in(path + ".plt");
  std::string line;
  // Low enough that any real gain replaces it; it is also what comes back when the file cannot be
  // opened or has fewer than five lines.
  double peak = -1e9;
  for (int n = 1; std::getline(in, line) && n <= 95; ++n)
    if (n >= 5) peak = std::max(peak, std::strtod(line.c_str(), nullptr));
  return peak;
}

// With sign set a positive value gets a plus, so 1.5 gives "+1.50" instead of "1.50"; a negative
// one has its minus either way.
std::string fixed2(double value, bool sign = false) {
  char text[32];
  std::snprintf(text, sizeof text, sign ? "%+.2f" : "%.2f", value);
  return text;
}

// The order matters: the first is the reference for the differences, and the last has no elevation
// cut. The names lack ".plt", which filePeak adds, and are relative to the working directory.
const std::vector<std::string> kFiles = {"examples/yagi3_20m_fs", "examples/dipole_20m_fs", "examples/yagi2_10m_fs_az"};

TEST(ComparisonReport, CsvGivesEachPeakAndItsDifferenceToTheFirstFromTheFiles) {
  std::ostringstream out, err;
  EXPECT_EQ(runComparisonReport(kFiles, ReportFormat::csv, out, err, {}), 0);
  EXPECT_EQ(err.str(), "");
  std::istringstream lines(out.str());
  std::string header, line;
  std::getline(lines, header);
  // These 39 characters fix the five columns that the cells below are picked from by index.
  EXPECT_EQ(header.substr(0, 39), "cut,file,title,peak_dbi,peak_dbi_diff,b");
  const double first = filePeak(kFiles[0]);
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    std::vector<std::string> cells;
    std::stringstream fields(line);
    // An empty field between two commas stays as an empty cell, which the first file's missing
    // difference relies on. A comma inside a title would shift the later indexes.
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    ASSERT_GE(cells.size(), 5u) << line;
    EXPECT_EQ(cells[0], "azimuth");
    EXPECT_EQ(cells[3], fixed2(filePeak(kFiles[i])));
    // The difference is rounded once, from the full values: 2.146 - 8.504 gives -6.36, where the
    // rounded peaks would give -6.35.
    EXPECT_EQ(cells[4], i == 0 ? "" : fixed2(filePeak(kFiles[i]) - first));
  }
  // Then the elevation cuts of the two files that have one.
  int elevationRows = 0;
  while (std::getline(lines, line)) elevationRows += line.starts_with("elevation,");
  EXPECT_EQ(elevationRows, 2);
}

TEST(ComparisonReport, TextTableSignsTheDifferencesAndJsonGivesNullForTheFirst) {
  std::ostringstream text, json, err;
  EXPECT_EQ(runComparisonReport(kFiles, ReportFormat::text, text, err, {}), 0);
  const std::string dipole = fixed2(filePeak(kFiles[1]) - filePeak(kFiles[0]), true);
  EXPECT_NE(text.str().find("azimuth    examples/dipole_20m_fs.plt"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(dipole), std::string::npos) << text.str();
  EXPECT_EQ(runComparisonReport(kFiles, ReportFormat::json, json, err, {}), 0);
  // JSON writes null where the CSV leaves the cell empty.
  EXPECT_NE(json.str().find("\"peakDbi\": 8.50, \"peakDbiDiff\": null"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"peakDbiDiff\": " + fixed2(filePeak(kFiles[1]) - filePeak(kFiles[0]))),
            std::string::npos);
}

TEST(ComparisonReport, AFileThatCannotBeReadIsSaidAndTheOthersCompared) {
  std::ostringstream out, err;
  // One unreadable file makes the result 1, even though the other two are still reported.
  EXPECT_EQ(runComparisonReport({"examples/not_there", kFiles[0], kFiles[1]}, ReportFormat::csv, out, err, {}), 1);
  EXPECT_EQ(err.str(), "examples/not_there: File not found\n");
  // The first file read is the reference.
  EXPECT_NE(out.str().find("azimuth,examples/yagi3_20m_fs.plt,3 element Yagi for 20 m,8.50,,"), std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace lobeview
