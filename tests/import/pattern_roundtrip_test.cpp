// One pattern through every format: nec2c computes a lopsided antenna (a bent dipole in free space, whose lobe lies
// off the forward direction), the test writes its tables in each format's layout, and --report gives the same
// figures for every file as for nec2c's own output (the gains where the format holds dBi, the rest everywhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/nec_output.h"
#include "import/nec_variant_writers.h"
#include "import/pattern_writers.h"
#include "report/report.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::TestAntenna;
using testing::WriteOptions;

using testing::csvFields;

// Each report row of a file by its cut ("azimuth", "elevation"): column name to value.
using Rows = std::map<std::string, std::map<std::string, std::string>>;
std::map<std::string, Rows> reportRows(const std::vector<std::string>& files, std::string& err) {
  std::ostringstream out, errors;
  runReport(files, ReportFormat::csv, out, errors);
  err = errors.str();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> header = csvFields(line);
  std::map<std::string, Rows> byFile;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = csvFields(line);
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    byFile[row["file"]][row["cut"]] = row;
  }
  return byFile;
}

// The antenna of a free-space nec2c table: the horizon's azimuth circle and the vertical plane through phi 0, each
// at 2 degrees, between samples along the straight line in dB.
TestAntenna antennaOfTable(const NecPatternSet& set, const std::string& title) {
  auto gain = [&set](long thetaCenti, long phiCenti) {
    return std::strtod(std::string(set.totalGain.at(canonicalDirection(thetaCenti, phiCenti))).c_str(), nullptr);
  };
  auto between = [](double angle, const std::function<double(long)>& at) {
    const double a = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    const long low = long(std::floor(a / 2.0)) * 2;
    const double t = (a - double(low)) / 2.0;
    return t == 0.0 ? at(low) : at(low) * (1.0 - t) + at(low + 2) * t;
  };
  TestAntenna antenna;
  // Bearings count clockwise, nec2c's phi counter-clockwise.
  antenna.azimuth = [=](double bearing) {
    return between(-bearing, [&](long phi) { return gain(9000, (phi % 360) * 100); });
  };
  antenna.elevation = [=](double up) {
    return between(up, [&](long e) {
      e = ((e % 360) + 360) % 360;
      if (e > 180) e = 360 - e;  // free space: a horizontal antenna's pattern is mirrored in its plane
      return e <= 90 ? gain((90 - e) * 100, 0) : gain((e - 90) * 100, 18000);
    });
  };
  double peak = -1e9;
  for (const NecGain& gain : set.totalGain) peak = std::max(peak, std::strtod(std::string(gain.text).c_str(), nullptr));
  antenna.peakDbi = peak;
  antenna.frequencyMHz = set.frequencyMHz.value_or(0.0);
  antenna.title = title;
  return antenna;
}

TEST(PatternRoundTrip, EveryFormatGivesNecOwnFigures) {
  testing::ScratchWorkingDirectory scratch;
  const std::string deck = std::string(LOBEVIEW_SOURCE_DIR) + "/tests/import/decks/bent_dipole_fs.nec";
  ASSERT_EQ(std::system(("nec2c -i '" + deck + "' -o bent.out > /dev/null 2>&1").c_str()) == -1, false);
  const NecOutput output = parseNecOutput(testing::readFileBytes("bent.out"));
  ASSERT_EQ(output.sets.size(), 1u);
  const TestAntenna antenna = antennaOfTable(output.sets.front(), "Bent dipole");

  struct Written {
    const char* name;
    std::string text;
    bool relative;   // the format holds relative gains: the peak is 0 dB
    bool elevation;  // the format holds the elevation cut
  };
  WriteOptions comma;
  comma.decimalComma = true;
  comma.nulAtEnd = true;
  WriteOptions semicolons;
  semicolons.separator = ";";
  semicolons.shuffled = true;
  const std::vector<Written> files = {
      {"bent.msi", testing::writePlanet(antenna), false, true},
      {"bent.ant", testing::writeRadioMobile(antenna), true, true},
      {"bent.adf", testing::writeNsma(antenna), false, true},
      {"bent_fftab.txt", testing::writeFfTab(antenna, comma), false, true},
      {"bent_mininec.csv", testing::writeMininecCsv(antenna), false, true},
      {"bent_measured.csv", testing::writeMeasurement(antenna, semicolons), true, false},
  };
  std::vector<std::string> names = {"bent.out"};
  for (const Written& file : files) {
    testing::writeFile(file.name, file.text);
    names.push_back(file.name);
  }
  std::string err;
  const std::map<std::string, Rows> rows = reportRows(names, err);
  ASSERT_EQ(rows.count("bent.out"), 1u) << err;
  const Rows& nec = rows.at("bent.out");
  // What names the file, and what a format cannot hold (the feed point, a stated frequency).
  const std::vector<std::string> ignored = {"file",          "title",   "line2",           "line3",
                                            "frequency_mhz", "caption", "resistance_ohms", "reactance_ohms",
                                            "swr",           "z0_ohms", "stacking_m"};
  for (const Written& file : files) {
    ASSERT_EQ(rows.count(file.name), 1u) << file.name << "\n" << err;
    const Rows& got = rows.at(file.name);
    for (const char* cut : {"azimuth", "elevation"}) {
      if (std::string(cut) == "elevation" && !file.elevation) {
        EXPECT_EQ(got.count(cut), 0u) << file.name;
        continue;
      }
      ASSERT_EQ(got.count(cut), 1u) << file.name << " " << cut;
      std::size_t compared = 0;
      for (const auto& [column, value] : nec.at(cut)) {
        if (std::find(ignored.begin(), ignored.end(), column) != ignored.end()) continue;
        if (file.relative && (column == "peak_dbi" || column == "peak_dbd")) continue;
        EXPECT_EQ(got.at(cut).at(column), value) << file.name << " " << cut << " " << column;
        ++compared;
      }
      EXPECT_GE(compared, 14u) << file.name << " " << cut;  // peak, direction, widths, F/B, F/R, lobes, ...
    }
    // Every file says that the plot file holds one half of a lopsided pattern, as nec2c's output does.
    EXPECT_NE(err.find(std::string(file.name) + ": the azimuth pattern is not symmetric"), std::string::npos) << err;
  }
  EXPECT_NE(err.find("bent.out: the azimuth pattern is not symmetric"), std::string::npos) << err;
}

// The same runs laid out as NEC-2D and the original Fortran NEC-2 lay them out: every figure, the title, the
// ground, the frequency and the feed point as nec2c's own listing gives them.
TEST(PatternRoundTrip, NecVariantsGiveNecOwnFigures) {
  testing::ScratchWorkingDirectory scratch;
  std::vector<std::string> names;
  for (const char* deck : {"tests/import/decks/bent_dipole_fs.nec", "tests/report/decks/invl_80m_gnd.nec"}) {
    const std::string base = std::to_string(names.size());
    ASSERT_EQ(
        std::system(("nec2c -i '" + testing::sourcePath(deck) + "' -o " + base + ".out > /dev/null 2>&1").c_str()), 0);
    const std::string listing = testing::readFileBytes(base + ".out");
    testing::writeFile(base + "_nec2d.out", testing::asNec2dOutput(listing));
    testing::writeFile(base + "_fortran.out", testing::asFortranNec2Output(listing));
    names.insert(names.end(), {base + ".out", base + "_nec2d.out", base + "_fortran.out"});
  }
  std::string err;
  const std::map<std::string, Rows> rows = reportRows(names, err);
  for (std::size_t i = 0; i < names.size(); i += 3) {
    ASSERT_EQ(rows.count(names[i]), 1u) << err;
    const Rows& nec = rows.at(names[i]);
    for (const std::string& variant : {names[i + 1], names[i + 2]}) {
      ASSERT_EQ(rows.count(variant), 1u) << variant << "\n" << err;
      const Rows& got = rows.at(variant);
      ASSERT_EQ(got.size(), nec.size()) << variant;
      for (const auto& [cut, columns] : nec) {
        std::size_t compared = 0;
        for (const auto& [column, value] : columns) {
          if (column == "file") continue;
          EXPECT_EQ(got.at(cut).at(column), value) << variant << " " << cut << " " << column;
          ++compared;
        }
        EXPECT_GE(compared, 20u) << variant << " " << cut;
      }
      EXPECT_NE(err.find(variant + ": the azimuth pattern is not symmetric"), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace lobeview
