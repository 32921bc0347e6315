// --convert: a plot file written from a pattern file of every format the viewer opens, the very text the viewer
// shows of it, with what the conversion has to say (the asymmetry of a lopsided pattern above all), under
// --from-nec's rules: written whole or not at all, never over a file without --force, never over the input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "import/nec_variant_writers.h"
#include "import/pattern_input.h"
#include "import/pattern_writers.h"
#include "report/report.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::lopsidedAntenna;

struct Converted {
  int status = 0;
  std::string out, err;
};

Converted convert(const std::string& file, const std::string& output = {}, bool force = false,
                  bool allFrequencies = false) {
  FromNecOptions options;
  options.anyFormat = true;
  options.necOutput = file;
  options.output = output;
  options.force = force;
  options.allFrequencies = allFrequencies;
  std::ostringstream out, err;
  Converted result;
  result.status = runFromNec(options, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

struct FormatCase {
  const char* file;
  std::string (*write)();
};

std::vector<FormatCase> formatCases() {
  return {
      {"bent.msi", [] { return testing::writePlanet(lopsidedAntenna()); }},
      {"bent.ant", [] { return testing::writeRadioMobile(lopsidedAntenna()); }},
      {"bent.adf", [] { return testing::writeNsma(lopsidedAntenna()); }},
      {"bent_fftab.txt", [] { return testing::writeFfTab(lopsidedAntenna()); }},
      {"bent_mininec.csv", [] { return testing::writeMininecCsv(lopsidedAntenna()); }},
      {"bent_measured.csv", [] { return testing::writeMeasurement(lopsidedAntenna()); }},
  };
}

class ConvertFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ConvertFormat, WritesThePlotFileTheViewerShows) {
  const FormatCase& c = GetParam();
  testing::ScratchWorkingDirectory scratch;
  const std::string text = c.write();
  testing::writeFile(c.file, text);
  const Converted got = convert(c.file);
  ASSERT_EQ(got.status, 0) << got.err;
  const std::string plot = std::string(c.file).substr(0, std::string(c.file).find('.')) + ".plt";
  EXPECT_EQ(got.out, "Wrote " + plot + "\n");
  const PatternTextConversion shown = convertPatternText(text, {});
  ASSERT_TRUE(shown.converted);
  EXPECT_EQ(testing::readFileBytes(plot), shown.plotText);
  EXPECT_NE(got.err.find(std::string(c.file) + ": the azimuth pattern is not symmetric"), std::string::npos) << got.err;
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertFormat, ::testing::ValuesIn(formatCases()), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name)
    if (ch == '.') ch = '_';
  return name;
});

TEST(Convert, TakesNecListingsOfEveryProgramAsFromNecDoes) {
  testing::ScratchWorkingDirectory scratch;
  ASSERT_EQ(
      std::system(
          ("nec2c -i '" + testing::sourcePath("examples/gp_40m_gnd.nec") + "' -o gp.out > /dev/null 2>&1").c_str()),
      0);
  FromNecOptions fromNec;
  fromNec.necOutput = "gp.out";
  std::ostringstream out, err;
  ASSERT_EQ(runFromNec(fromNec, out, err), 0) << err.str();
  const std::string own = testing::readFileBytes("gp.plt");
  testing::writeFile("gp_nec2d.txt", testing::asNec2dOutput(testing::readFileBytes("gp.out")));
  testing::writeFile("gp_nec2.lst", testing::asFortranNec2Output(testing::readFileBytes("gp.out")));
  for (const char* file : {"gp.out", "gp_nec2d.txt", "gp_nec2.lst"}) {
    const Converted got = convert(file, "converted.plt", true);
    ASSERT_EQ(got.status, 0) << file << ": " << got.err;
    EXPECT_EQ(testing::readFileBytes("converted.plt"), own) << file;
  }
}

TEST(Convert, KeepsFromNecsSafety) {
  testing::ScratchWorkingDirectory scratch;
  testing::writeFile("bent.msi", testing::writePlanet(lopsidedAntenna()));
  testing::writeFile("bent.plt", "mine");
  // An existing file stays without --force, and is replaced with it.
  Converted got = convert("bent.msi");
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find("bent.plt: exists already (--force replaces it); nothing written\n"), std::string::npos)
      << got.err;
  EXPECT_EQ(testing::readFileBytes("bent.plt"), "mine");
  got = convert("bent.msi", {}, true);
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(testing::readFileBytes("bent.plt"), convertPatternText(testing::readFileBytes("bent.msi"), {}).plotText);
  // Standard output takes the plot text alone; the notes go to the error output.
  got = convert("bent.msi", "-");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, testing::readFileBytes("bent.plt"));
  // The input is never written over, under any name.
  ASSERT_EQ(::link("bent.msi", "same.plt"), 0);
  got = convert("bent.msi", "same.plt", true);
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find("same.plt: is the pattern file itself; nothing written\n"), std::string::npos) << got.err;
  EXPECT_EQ(testing::readFileBytes("bent.msi"), testing::writePlanet(lopsidedAntenna()));
  // A plot file is one already; a file of no format, or a broken one, writes nothing, said at its line.
  got = convert("bent.plt");
  EXPECT_EQ(got.err, "bent.plt: is a plot file already; nothing written\n");
  testing::writeFile("notes.txt", "Some notes about the antenna.\nNothing else.\n");
  got = convert("notes.txt");
  EXPECT_EQ(got.err, "notes.txt: not a pattern file of a known format; nothing written\n");
  std::string broken = testing::writePlanet(lopsidedAntenna());
  broken.replace(broken.find("HORIZONTAL 360"), 14, "HORIZONTAL 999");
  testing::writeFile("broken.msi", broken);
  got = convert("broken.msi");
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err.rfind("broken.msi:", 0), 0u) << got.err;
  EXPECT_NE(got.err.find(": MSI/Planet: "), std::string::npos) << got.err;
  EXPECT_NE(access("broken.plt", F_OK), 0);
  EXPECT_EQ(convert("missing.msi").err, "missing.msi: cannot be opened\n");
}

TEST(Convert, WritesEachFrequencyOfAFileThatHoldsSeveral) {
  testing::ScratchWorkingDirectory scratch;
  testing::TestAntenna second = lopsidedAntenna();
  second.frequencyMHz = 14.35;
  const std::string other = testing::writeFfTab(second);
  testing::writeFile("sweep.txt", testing::writeFfTab(lopsidedAntenna()) + other.substr(other.find("\r\n") + 2));
  const Converted got = convert("sweep.txt", {}, false, true);
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, "Wrote sweep_14150kHz.plt\nWrote sweep_14350kHz.plt\n");
  // No frequency stated: nothing to name the files by.
  testing::writeFile("measured.csv", testing::writeMeasurement(lopsidedAntenna()));
  EXPECT_EQ(convert("measured.csv", {}, false, true).err, "measured.csv: no frequency stated; nothing written\n");
}

}  // namespace
}  // namespace lobeview
