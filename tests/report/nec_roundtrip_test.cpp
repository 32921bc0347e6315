// The examples round trip: nec2c on each deck of examples/, the conversion of its output, and the plot file that
// results against the checked-in one, which came from the same simulator (its header lines may differ). Skipped
// where nec2c is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "plotfile/loader.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace lobeview {
namespace {

// Searches PATH itself, without starting a shell. An unset PATH is read as an empty one, and empty
// entries, which a shell takes as the current directory, are passed over.
bool necInstalled() {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "");
  for (std::string d; std::getline(directories, d, ':');)
    if (!d.empty() && ::access((d + "/nec2c").c_str(), X_OK) == 0) return true;
  return false;
}

// Uses EXPECT because ASSERT needs a function that returns void. After a failure it goes on and
// returns whatever plot it has, so later mismatches may be mere consequences.
AntennaPlot load(const std::string& fileName) {
  std::string contents;
  EXPECT_TRUE(readPlotFile(fileName, contents)) << fileName;
  AntennaPlot plot;
  EXPECT_NO_THROW(parsePlotFile(contents, plot)) << fileName;
  return plot;
}

// Gains count from 1 to kCutPoints, not from 0. The tolerance of 0.01 dB is one step of the last
// printed decimal.
void expectSameCut(const GainCut& got, float gotPeak, const GainCut& want, float wantPeak, const std::string& what) {
  EXPECT_NEAR(gotPeak, wantPeak, 0.01) << what;
  for (int i = 1; i <= kCutPoints; ++i) EXPECT_NEAR(got[i], want[i], 0.01) << what << " " << i;
}

// GoogleTest does not let TEST_P and TEST_F share a suite, so the one plain test has a fixture
// class of its own.
class NecRoundTrip : public testing::ReportDirTest, public ::testing::WithParamInterface<const char*> {};
class NecRoundTripOutput : public testing::ReportDirTest {};

TEST_P(NecRoundTrip, ConvertedOutputHasTheExamplesGains) {
  if (!necInstalled()) GTEST_SKIP() << "nec2c is not installed";
  const std::string name = GetParam();
  const std::string deck = testing::sourcePath("examples/" + name + ".nec");
  // The deck is named by its path in the source tree, but the output name is relative and lands in
  // the test's directory.
  const std::string command = "nec2c -i '" + deck + "' -o '" + name + ".out' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  FromNecOptions options;
  options.necOutput = name + ".out";
  std::ostringstream out, err;
  ASSERT_EQ(runFromNec(options, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "Wrote " + name + ".plt\n");

  const AntennaPlot got = load(name + ".plt");
  const AntennaPlot want = load(testing::sourcePath("examples/" + name + ".plt"));
  EXPECT_EQ(got.headerLine2[0] == 'F', want.headerLine2[0] == 'F') << "free space or ground";
  expectSameCut(got.azimuthGain, got.azimuthPeakDb, want.azimuthGain, want.azimuthPeakDb, "azimuth");
  ASSERT_EQ(got.elevationHeader.empty(), want.elevationHeader.empty());
  if (!want.elevationHeader.empty())
    expectSameCut(got.elevationGain, got.elevationPeakDb, want.elevationGain, want.elevationPeakDb, "elevation");
}

// "--output -" sends the plot file down a pipe: standard output carries exactly the bytes the file would hold,
// and no file is written.
TEST_F(NecRoundTripOutput, DashIsStandardOutput) {
  if (!necInstalled()) GTEST_SKIP() << "nec2c is not installed";
  const std::string deck = testing::sourcePath("examples/gp_40m_gnd.nec");
  ASSERT_EQ(std::system(("nec2c -i '" + deck + "' -o gp.out > /dev/null 2>&1").c_str()), 0);
  const std::string lobeview = LOBEVIEW_BINARY;
  ASSERT_EQ(std::system((lobeview + " --from-nec gp.out --output - > piped 2> said").c_str()), 0);
  // The shell creates piped and said, so nothing else may appear. The listing has to come before
  // the next run, which does write gp.plt.
  EXPECT_EQ(testing::directoryNames(dir), (std::vector<std::string>{"gp.out", "piped", "said"}));
  EXPECT_EQ(testing::readFileBytes("said"), "");
  ASSERT_EQ(std::system((lobeview + " --from-nec gp.out --output=gp.plt > /dev/null").c_str()), 0);
  const std::string piped = testing::readFileBytes("piped");
  // Two empty files would be equal too, so the size is checked first.
  EXPECT_GT(piped.size(), 1000u);
  EXPECT_EQ(piped, testing::readFileBytes("gp.plt"));
  // On /dev/full writes fail for lack of space, so the program has to notice the error at the
  // latest when it flushes. The shift takes the exit status out of the wait status that system
  // returns.
  EXPECT_EQ(std::system((lobeview + " --from-nec gp.out --output=- > /dev/full 2> said").c_str()) >> 8, 1);
  EXPECT_NE(testing::readFileBytes("said").find("standard output"), std::string::npos);
}

// Each name needs both a .nec deck and a .plt file in examples/.
INSTANTIATE_TEST_SUITE_P(Examples, NecRoundTrip,
                         ::testing::Values("dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az",
                                           "yagi3_20m_fs"));

}  // namespace
}  // namespace lobeview
