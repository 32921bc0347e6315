// NEC output from real nec2c runs of the decks in tests/report/decks: a sweep with one whole-hemisphere RP card,
// a sweep with two RP cards after one FR card, an inverted L whose azimuth pattern is not symmetric about phi 0
// (over ground, with a whole-hemisphere table), and a deck that nec2c cannot run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/nec_output.h"
#include "plotfile/loader.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace lobeview {
namespace {

using testing::directoryNames;
using testing::readFileBytes;
using testing::splitLines;

// Total gains by direction (theta, phi as nec2c prints them) of the first solution at a frequency's tables.
using Table = std::map<std::pair<std::string, std::string>, std::string>;

// The rows of every pattern table after the n-th "FREQUENCY :" heading (counted from 0) and before the next.
Table tableAtFrequency(const std::string& text, int n) {
  Table table;
  int frequency = -1;
  bool inRows = false;
  for (const std::string& line : splitLines(text)) {
    if (line.find("FREQUENCY :") != std::string::npos) {
      ++frequency;
      inRows = false;
    } else if (line.find("DEGREES   DEGREES") != std::string::npos) {
      inRows = frequency == n;
    } else if (inRows) {
      std::istringstream fields(line);
      std::string theta, phi, vertical, horizontal, total;
      if (!(fields >> theta >> phi >> vertical >> horizontal >> total)) {
        inRows = false;
        continue;
      }
      table.emplace(std::make_pair(theta, phi), total);
    }
  }
  return table;
}

std::string angle(int degrees) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", double(degrees));
  return text;
}

class NecRuns : public testing::ReportDirTest {
 protected:
  // Runs nec2c on a deck of the test tree; the output is NAME.out in the test's directory.
  std::string runNec(const std::string& name) {
    const std::string deck = testing::sourcePath("tests/report/decks/" + name + ".nec");
    const std::string command = "nec2c -i '" + deck + "' -o '" + name + ".out' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    (void)status;  // nec2c's exit status says nothing reliable; its output does
    return name + ".out";
  }

  int convert(FromNecOptions options) {
    std::ostringstream outStream, errStream;
    const int status = runFromNec(options, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return status;
  }

  std::string out, err;
};

TEST_F(NecRuns, AllFrequenciesWritesOneFileEachAsTheFrequencyAlone) {
  FromNecOptions options;
  options.necOutput = runNec("vertical_sweep_gnd");
  options.allFrequencies = true;
  ASSERT_EQ(convert(options), 0) << err;
  EXPECT_EQ(err, "");
  const std::vector<std::string> khz = {"14000", "14100", "14200", "14300"};
  std::string listed;
  for (const std::string& f : khz) listed += "Wrote vertical_sweep_gnd_" + f + "kHz.plt\n";
  EXPECT_EQ(out, listed);

  std::map<std::string, std::string> written;
  for (const std::string& f : khz) written[f] = readFileBytes("vertical_sweep_gnd_" + f + "kHz.plt");
  for (const std::string& f : khz) {
    FromNecOptions one;
    one.necOutput = options.necOutput;
    one.cuts.frequencyMHz = std::strtof(f.c_str(), nullptr) / 1000.0f;
    one.output = "one.plt";
    one.force = true;
    ASSERT_EQ(convert(one), 0) << err;
    EXPECT_EQ(readFileBytes("one.plt"), written[f]) << f;
    EXPECT_EQ(splitLines(written[f])[2], f.substr(0, 2) + "." + f.substr(2) + " MHz");
  }
  // Both cuts come from the one hemisphere table: the azimuth cut at the take-off angle, the elevation cut
  // through phi 0 and 180.
  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(written["14000"], plot));
  EXPECT_FALSE(plot.elevationHeader.empty());

  // The same rules as one file: nothing is replaced unasked.
  EXPECT_EQ(convert(options), 1);
  EXPECT_NE(err.find("vertical_sweep_gnd_14000kHz.plt: exists already (--force replaces it); nothing written"),
            std::string::npos)
      << err;
  EXPECT_EQ(out, "");
}

// The files of a sweep are made while its output is still being read: what each frequency's file meets (a file in
// its place, the NEC output itself under that name) is said in the frequencies' order, and the others are written
// whole, with --force as without.
TEST_F(NecRuns, AllFrequenciesSaysWhatEachFileMetInTheFrequenciesOrder) {
  FromNecOptions options;
  options.necOutput = runNec("vertical_sweep_gnd");
  options.allFrequencies = true;
  const std::string nec = readFileBytes(options.necOutput);
  testing::writeFile("vertical_sweep_gnd_14100kHz.plt", "kept");
  ASSERT_EQ(::link(options.necOutput.c_str(), "vertical_sweep_gnd_14200kHz.plt"), 0);
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "without --force");
    options.force = force;
    ::unlink("vertical_sweep_gnd_14000kHz.plt");
    ::unlink("vertical_sweep_gnd_14300kHz.plt");
    EXPECT_EQ(convert(options), 1);
    EXPECT_EQ(err, std::string(force ? ""
                                     : "vertical_sweep_gnd_14100kHz.plt: exists already (--force replaces it); "
                                       "nothing written\n") +
                       "vertical_sweep_gnd_14200kHz.plt: is the NEC output itself; nothing written\n");
    EXPECT_EQ(out, std::string("Wrote vertical_sweep_gnd_14000kHz.plt\n") +
                       (force ? "Wrote vertical_sweep_gnd_14100kHz.plt\n" : "") +
                       "Wrote vertical_sweep_gnd_14300kHz.plt\n");
    EXPECT_EQ(readFileBytes(options.necOutput), nec);
    EXPECT_EQ(readFileBytes("vertical_sweep_gnd_14200kHz.plt"), nec);
    for (const char* khz : {"14000", "14300"}) {
      AntennaPlot plot;
      EXPECT_NO_THROW(parsePlotFile(readFileBytes(std::string("vertical_sweep_gnd_") + khz + "kHz.plt"), plot)) << khz;
    }
  }
  EXPECT_EQ(splitLines(readFileBytes("vertical_sweep_gnd_14100kHz.plt"))[2], "14.100 MHz");
}

TEST_F(NecRuns, TwoRpCardsInASweepGetAdviceThatNamesTheCause) {
  FromNecOptions options;
  options.necOutput = runNec("moxon_sweep_two_cards");
  EXPECT_EQ(convert(options), 1);
  EXPECT_EQ(err,
            "moxon_sweep_two_cards.out: patterns at 3 frequencies; converting 14.000 MHz (--frequency=MHz chooses "
            "another, --all-frequencies converts each)\n"
            "moxon_sweep_two_cards.out: no complete azimuth cut at elevation 0 deg (phi 0..180 in 2 deg steps at "
            "theta 90); RP 0 1 91 1000 90 0 0 2 would provide it; in a frequency sweep nec2c computes a second RP "
            "card after an FR card at the last frequency only: the single card RP 0 91 180 1000 0 0 2 2 (theta "
            "0..180 by phi 0..358 in 2 deg steps) gives both cuts at every frequency; nothing written\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(directoryNames("."), std::vector<std::string>{"moxon_sweep_two_cards.out"});
  // The last frequency has both cuts.
  options.cuts.frequencyMHz = 14.3f;
  EXPECT_EQ(convert(options), 0) << err;
  EXPECT_EQ(err, "");
  // Turned to phi 48, which its tables do not hold: the card that would, and no sweep advice, since no frequency has
  // that cut.
  options.cuts.forwardDeg = 48.0f;
  options.force = true;
  EXPECT_EQ(convert(options), 1);
  EXPECT_EQ(err,
            "moxon_sweep_two_cards.out: no complete azimuth cut at elevation 0 deg (phi 48..228 in 2 deg steps at "
            "theta 90); RP 0 1 91 1000 90 48 0 2 would provide it; nothing written\n");
}

TEST_F(NecRuns, AsymmetricAzimuthIsWarnedAboutAndForwardTurnsTheCut) {
  FromNecOptions options;
  options.necOutput = runNec("invl_80m_gnd");
  ASSERT_EQ(convert(options), 0) << err;
  // The horizontal leg runs toward phi 90: the pattern about phi 0 is lopsided.
  const std::string warning =
      "invl_80m_gnd.out: the azimuth pattern is not symmetric about the forward direction "
      "(up to ";
  ASSERT_EQ(err.substr(0, warning.size()), warning) << err;
  EXPECT_NE(err.find(" degrees); the plot file holds 0..180 degrees\n"), std::string::npos) << err;
  const double worst = std::strtod(err.c_str() + warning.size(), nullptr);
  const int worstAt = std::atoi(err.c_str() + err.find(" dB at ") + 7);
  const std::vector<std::string> lines = splitLines(readFileBytes("invl_80m_gnd.plt"));
  const int elevation = std::atoi(lines[3].c_str() + lines[3].find("elev ") + 5);

  // The figure, worked out from nec2c's own table at the cut's elevation.
  const Table table = tableAtFrequency(readFileBytes(options.necOutput), 0);
  const std::string theta = angle(90 - elevation);
  double largest = 0.0;
  int largestAt = 0;
  for (int phi = 182; phi <= 358; phi += 2) {
    const double here = std::strtod(table.at({theta, angle(phi)}).c_str(), nullptr);
    const double mirror = std::strtod(table.at({theta, angle(360 - phi)}).c_str(), nullptr);
    if (std::fabs(here - mirror) > largest) {
      largest = std::fabs(here - mirror);
      largestAt = phi;
    }
  }
  EXPECT_GT(largest, 0.5);
  EXPECT_NEAR(worst, largest, 0.005);
  EXPECT_EQ(worstAt, largestAt);

  // Forward along the leg: the cut runs phi 90..270 and the elevation cut lies in that plane; the pattern is
  // symmetric about it, so no warning.
  options.cuts.forwardDeg = 90.0f;
  options.output = "turned";
  ASSERT_EQ(convert(options), 0) << err;
  EXPECT_EQ(out, "Wrote turned.plt\n");
  EXPECT_EQ(err, "");
  const std::vector<std::string> turned = splitLines(readFileBytes("turned.plt"));
  ASSERT_EQ(turned.size(), 4u + 1u + 2u * kCutPoints);
  const std::string turnedTheta = angle(90 - std::atoi(turned[3].c_str() + turned[3].find("elev ") + 5));
  for (int i = 0; i < kCutPoints; ++i) {
    EXPECT_EQ(turned[4 + i], table.at({turnedTheta, angle(90 + 2 * i)})) << "azimuth " << 2 * i;
    // Elevation 2i: theta 90 - 2i toward phi 90, then past overhead toward phi 270.
    const std::string expected =
        2 * i <= 90 ? table.at({angle(90 - 2 * i), angle(90)}) : table.at({angle(2 * i - 90), angle(270)});
    EXPECT_EQ(turned[5 + kCutPoints + i], expected) << "elevation " << 2 * i;
  }
  EXPECT_EQ(turned[4 + kCutPoints], "Elevation, az 90 deg");
}

TEST_F(NecRuns, HeaderLinesFitTheViewersPlaces) {
  struct Case {
    std::string deck;
    bool freeSpace;
  };
  for (const Case& c :
       {Case{"vertical_sweep_gnd", false}, Case{"moxon_sweep_two_cards", true}, Case{"invl_80m_gnd", false}}) {
    FromNecOptions options;
    options.necOutput = runNec(c.deck);
    // The moxon's last frequency has both cuts; over ground an elevation whose caption is long.
    if (c.freeSpace) options.cuts.frequencyMHz = 14.3f;
    if (!c.freeSpace) options.cuts.elevationDeg = 22.0f;
    ASSERT_EQ(convert(options), 0) << c.deck << ": " << err;
    const std::vector<std::string> lines = splitLines(readFileBytes(c.deck + ".plt"));
    ASSERT_GT(lines.size(), 96u) << c.deck;
    EXPECT_LE(lines[1].size(), 18u) << c.deck << ": " << lines[1];
    EXPECT_EQ(lines[1][0] == 'F', c.freeSpace) << c.deck << ": " << lines[1];
    EXPECT_LE(lines[2].size(), 18u) << c.deck << ": " << lines[2];
    // The rectangular bottom line: caption, " | ", line 3, " | ", the gain and line 2, at most 80 characters.
    for (const std::string& caption : {lines[3], lines[4 + kCutPoints]})
      EXPECT_LE(caption.size() + 3 + lines[2].size() + 3 + 26 + lines[1].size(), 80u) << c.deck << ": " << caption;
  }
}

TEST_F(NecRuns, AnInputDeckAndAFailedRunGetTheirOwnMessages) {
  testing::writeFile("yagi.nec", readFileBytes(testing::sourcePath("tests/report/decks/bad_tag.nec")));
  FromNecOptions options;
  options.necOutput = "yagi.nec";
  EXPECT_EQ(convert(options), 1);
  EXPECT_EQ(err, "yagi.nec is a NEC input deck: run nec2c -i yagi.nec -o yagi.out first\n");

  options.necOutput = runNec("bad_tag");
  EXPECT_EQ(convert(options), 1);
  EXPECT_EQ(err, "bad_tag.out: nec2c stopped before a pattern was computed: NO SEGMENT HAS AN ITAG OF 9\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(directoryNames("."), (std::vector<std::string>{"bad_tag.out", "yagi.nec"}));
}

// The binary run in the test's directory; its exit status.
int lobeview(const std::string& arguments) {
  const std::string command = std::string(LOBEVIEW_BINARY) + " " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(NecRuns, NecOutputIsViewedDirectlyAsTheConvertedPlotFile) {
  const std::string nec = runNec("invl_80m_gnd");
  // A stale plot file of the same base name is not what the user means.
  testing::writeFile("invl_80m_gnd.plt", readFileBytes(testing::sourcePath("examples/dipole_20m_fs.plt")));
  ASSERT_EQ(lobeview("--from-nec " + nec + " --forward=90 --output=converted > /dev/null 2>&1"), 0);
  const std::string headless = "--driver=headless --keys='P{Enter}' ";
  ASSERT_EQ(lobeview(headless + "--dump=converted.bin converted.plt"), 0);
  ASSERT_EQ(lobeview(headless + "--dump=direct.bin --forward=90 " + nec + " 2> said"), 0);
  EXPECT_EQ(readFileBytes("said"), "");
  EXPECT_EQ(readFileBytes("direct.bin"), readFileBytes("converted.bin"));
  ASSERT_EQ(lobeview(headless + "--dump=stale.bin invl_80m_gnd.plt"), 0);
  EXPECT_NE(readFileBytes("direct.bin"), readFileBytes("stale.bin"));

  // At the comparison prompt as well; the warning about the lopsided pattern goes to the error output.
  const std::string compare = "--driver=headless --keys='A{0}{Enter} ' --dump={0}.cmp ";
  auto comparing = [&](const std::string& name) {
    std::string arguments = compare;
    for (std::size_t at; (at = arguments.find("{0}")) != std::string::npos;) arguments.replace(at, 3, name);
    return lobeview(arguments + "invl_80m_gnd.plt 2> said");
  };
  ASSERT_EQ(comparing(nec), 0);
  EXPECT_NE(readFileBytes("said").find("not symmetric"), std::string::npos);
  ASSERT_EQ(lobeview("--from-nec " + nec + " --output=plain > /dev/null 2>&1"), 0);
  ASSERT_EQ(comparing("plain.plt"), 0);
  // The first antenna's page is the same; the comparison's is not: nec2c's output holds the lopsided pattern's whole
  // azimuth circle, which is drawn as it is, where the plot file holds the mirrored half.
  const std::string direct = readFileBytes(nec + ".cmp"), plain = readFileBytes("plain.plt.cmp");
  ASSERT_EQ(direct.size(), 65536u);
  EXPECT_EQ(direct.substr(0, 32768), plain.substr(0, 32768));
  EXPECT_NE(direct.substr(32768), plain.substr(32768));
  // Two names on the command line: the second is the comparison, as if typed after A.
  ASSERT_EQ(lobeview("--driver=headless --dump=two.bin invl_80m_gnd.plt " + nec + " 2> said"), 0);
  EXPECT_EQ(readFileBytes("two.bin"), readFileBytes(nec + ".cmp"));

  // And in the report, with the frequency; a ".plt" name is a plot file whatever it holds.
  ASSERT_EQ(lobeview("--report --format=csv " + nec + " > report.csv 2> said"), 0);
  const std::vector<std::string> rows = splitLines(readFileBytes("report.csv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, rows[1].find(",azimuth")),
            nec +
                ",\"Inverted L for 80 m: 12 m up, 10 m along +Y, over average ground\",\"Gnd er 13, 5 mS/m\","
                "3.600 MHz,3.600")
      << rows[1];
  testing::writeFile("copy.plt", readFileBytes(nec));
  lobeview("--report --format=csv copy.plt > copied.csv 2> said");
  EXPECT_EQ(readFileBytes("copied.csv").find(",3.600,"), std::string::npos);
}

TEST_F(NecRuns, DirectViewOfAnOutputThatLacksACutSaysWhy) {
  const std::string nec = runNec("moxon_sweep_two_cards");
  EXPECT_EQ(lobeview("--driver=headless " + nec + " > shown 2> said"), 1);
  EXPECT_NE(readFileBytes("shown").find("Error in plot file"), std::string::npos);
  EXPECT_NE(readFileBytes("said").find(nec + ": no complete azimuth cut"), std::string::npos) << readFileBytes("said");
  // The last frequency has both cuts.
  EXPECT_EQ(lobeview("--driver=headless --frequency=14.3 " + nec + " > shown 2> said"), 0) << readFileBytes("said");
}

TEST_F(NecRuns, ReportOfASweepHasARowPairForEveryFrequency) {
  std::ostringstream out, err;
  const std::string nec = runNec("vertical_sweep_gnd");
  EXPECT_EQ(runReport({nec}, ReportFormat::csv, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::vector<std::string> rows = splitLines(out.str());
  ASSERT_EQ(rows.size(), 1u + 2u * 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string mhz = "14." + std::to_string(k) + "00";
    for (std::size_t cut = 0; cut < 2; ++cut) {
      const std::string& row = rows[1 + 2 * k + cut];
      EXPECT_NE(row.find("," + mhz + " MHz," + mhz + (cut == 0 ? ",azimuth," : ",elevation,")), std::string::npos)
          << row;
    }
  }
  // One frequency asked for: its rows alone.
  std::ostringstream one, oneErr;
  NecCutOptions cuts;
  cuts.frequencyMHz = 14.2f;
  EXPECT_EQ(runReport({nec}, ReportFormat::csv, one, oneErr, cuts), 0);
  EXPECT_EQ(splitLines(one.str()).size(), 3u);
  EXPECT_NE(one.str().find(",14.200,azimuth,"), std::string::npos);
}

}  // namespace
}  // namespace lobeview
