// Reading nec2c output and converting it to a plot file. The fixture is real nec2c output of
// fixtures/beam_15m_gnd.nec: a 2-element beam over real ground, both cuts at each of two frequencies.
#include "import/nec_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "import/nec_fields.h"
#include "plotfile/loader.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace lobeview {
namespace {

using testing::readFileBytes;
using testing::splitLines;

// Two frequencies with two tables each, so tableTotals counts them through: 0 and 1 are the
// elevation and azimuth tables at 21.2 MHz, 2 and 3 those at 21.4 MHz.
std::string fixtureText() { return readFileBytes(testing::sourcePath("tests/report/fixtures/beam_15m_gnd.out")); }

// The total gains of the n-th radiation-pattern table (counted from 0), in the order nec2c prints them.
std::vector<std::string> tableTotals(const std::string& text, int n) {
  std::vector<std::string> totals;
  // Starts below zero so that the first heading makes it table 0.
  int table = -1;
  bool inRows = false;
  for (const std::string& line : splitLines(text)) {
    if (line.find("RADIATION PATTERNS") != std::string::npos) {
      ++table;
      inRows = false;
    } else if (table == n && line.find("DEGREES") == 1) {
      // Position 1 means one leading blank before the word, which is how the last heading line
      // begins. The rows start on the line after it.
      inRows = true;
    } else if (inRows) {
      std::istringstream fields(line);
      std::string theta, phi, vertical, horizontal, total;
      // A line with fewer than five fields, such as the blank one after the table, ends the rows.
      // Nothing further is wanted, so the whole scan stops.
      if (!(fields >> theta >> phi >> vertical >> horizontal >> total)) break;
      // Kept as printed text, so that the comparisons with the plot file are character for
      // character and no rounding can hide a difference.
      totals.push_back(total);
    }
  }
  return totals;
}

// One direction of a made-up table, angles in degrees. necText prints the gain in both the
// horizontal and the total column.
struct Row {
  double theta, phi;
  double gain = 1.5;
};

// nec2c's layout: comments, frequency, environment, then the tables with one row per direction.
std::string necText(const std::string& environment, const std::vector<std::vector<Row>>& tables) {
  // Other tests search this text for "Test antenna" and "1.4150E+01" and replace them in place, so
  // a change to either has to be made there too.
  std::string text =
      "                               ---------------- COMMENTS ----------------\n"
      "                               Test antenna  \n\n"
      "                                FREQUENCY : 1.4150E+01 MHz\n"
      "                            -------- ANTENNA ENVIRONMENT --------\n"
      "                            " +
      environment + "\n\n";
  for (const std::vector<Row>& table : tables) {
    text +=
        "                             ---------- RADIATION PATTERNS -----------\n\n"
        " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----\n"
        "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE\n"
        " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES\n";
    for (const Row& r : table) {
      char row[160];
      std::snprintf(row, sizeof row, " %7.2f  %8.2f   -999.99  %7.2f  %7.2f      0.0000      0.00 LINEAR\n", r.theta,
                    r.phi, r.gain, r.gain);
      text += row;
    }
    // The data-card echo stands between tables of one solution as in real output. Tables passed
    // together must still come out as a single set.
    text += "\n\n  DATA CARD No:   5 RP   0     1    91  1000  7.50000E+01  0.00000E+00\n\n";
  }
  return text;
}

// A whole azimuth cut: phi 0, 2, 4 and so on to 180 at one theta. Dropping a row or changing one
// gain gives the incomplete or uneven cuts some tests need.
std::vector<Row> azimuthAt(double theta, double gain = 1.5) {
  std::vector<Row> rows;
  for (int i = 0; i < kCutPoints; ++i) rows.push_back({theta, 2.0 * i, gain});
  return rows;
}

TEST(CanonicalDirection, OneFormForEachDirection) {
  struct Case {
    long theta, phi;
    NecDirection expected;
  };
  // Angles are in hundredths of a degree. Theta -40 at phi 180 is theta 40 at phi 0; theta 270 is
  // -90, hence 90 at phi 180; phi -2 becomes 358. At theta 0 and 180 phi has no meaning and is set
  // to 0, so that the zenith has one key whatever azimuth it was printed with.
  const Case cases[] = {{9000, 0, {9000, 0}},      {-9000, 0, {9000, 18000}},  {-4000, 18000, {4000, 0}},
                        {0, 4500, {0, 0}},         {18000, 9000, {18000, 0}},  {9000, 36000, {9000, 0}},
                        {27000, 0, {9000, 18000}}, {4500, -200, {4500, 35800}}};
  for (const Case& c : cases) EXPECT_EQ(canonicalDirection(c.theta, c.phi), c.expected) << c.theta << " " << c.phi;
}

TEST(ParseNecOutput, OneSetPerSolutionWithBothTablesInIt) {
  const NecOutput output = parseNecOutput(fixtureText());
  EXPECT_EQ(output.firstComment, "2 element beam for 15 m, 10 m high");
  ASSERT_EQ(output.sets.size(), 2u);
  EXPECT_EQ(output.sets[0].frequencyMHz, 21.2);
  EXPECT_EQ(output.sets[1].frequencyMHz, 21.4);
  for (const NecPatternSet& set : output.sets) {
    // 91 elevation directions and 91 azimuth directions, two of which (theta 76 at phi 0 and 180) they share:
    // the data-card echo between the tables does not end the set.
    EXPECT_EQ(set.totalGain.size(), 180u);
    EXPECT_EQ(set.environment->at(0), "FINITE GROUND - SOMMERFELD SOLUTION");
    // The horizon over ground is an exact null: its row has no polarisation sense and is read all the same.
    EXPECT_EQ(set.totalGain.at({9000, 0}), "-999.99");
    EXPECT_EQ(set.totalGain.at({9000, 18000}), "-999.99");
  }
}

TEST(ParseNecOutput, PiecesCutAnywhereReadAsTheWhole) {
  const std::string text = fixtureText();
  const NecOutput whole = parseNecOutput(text);
  for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
    NecOutputParser parser;
    for (std::size_t at = 0; at < text.size(); at += piece) parser.feed(std::string_view(text).substr(at, piece));
    const NecOutput pieces = parser.finish();
    EXPECT_EQ(pieces.firstComment, whole.firstComment);
    EXPECT_EQ(pieces.frequencies, (std::vector<double>{21.2, 21.4}));
    ASSERT_EQ(pieces.sets.size(), whole.sets.size());
    for (std::size_t i = 0; i < whole.sets.size(); ++i) EXPECT_EQ(pieces.sets[i].totalGain, whole.sets[i].totalGain);
    EXPECT_EQ(pieces.lastLine, "TOTAL RUN TIME: 70 msec");
  }
  // Kept or not, every set counts; one set's environment is shared by the sets of its section.
  NecOutputParser firstOnly(
      [](const NecPatternSet& set) { return set.frequencyMHz == 21.4 ? NecKeep::yes : NecKeep::no; });
  firstOnly.feed(text);
  const NecOutput kept = firstOnly.finish();
  EXPECT_EQ(kept.setsSeen, 2u);
  ASSERT_EQ(kept.sets.size(), 1u);
  EXPECT_EQ(kept.sets[0].totalGain, whole.sets[1].totalGain);
}

// A set's table is in the order of the directions whatever the order of the rows, holds each direction once with the
// gain of its first row (a later name of the same direction does not replace it), and is found at every direction
// it holds, looked up in any order.
TEST(ParseNecOutput, ASetsTableHoldsEachDirectionOnceInOrderWithItsFirstGain) {
  // theta -90 at phi 0 and theta 90 at phi 180 name one direction; the elevation card's rows run down from the
  // zenith, against the order of the table.
  const NecOutput output = parseNecOutput(necText("FREE SPACE", {{{90.0, 4.0, 1.0},
                                                                  {90.0, 0.0, 2.0},
                                                                  {-90.0, 0.0, 3.0},
                                                                  {90.0, 180.0, 4.0},
                                                                  {90.0, 2.0, 5.0},
                                                                  {0.0, 0.0, 6.0},
                                                                  {0.0, 90.0, 7.0}}}));
  ASSERT_EQ(output.sets.size(), 1u);
  const NecGainTable& table = output.sets[0].totalGain;
  const std::vector<std::pair<NecDirection, std::string>> expected = {
      {{0, 0}, "6.00"}, {{9000, 0}, "2.00"}, {{9000, 200}, "5.00"}, {{9000, 400}, "1.00"}, {{9000, 18000}, "3.00"}};
  std::vector<std::pair<NecDirection, std::string>> held;
  for (const NecGain& gain : table) held.emplace_back(gain.direction, std::string(gain.text));
  EXPECT_EQ(held, expected);
  std::size_t hint = 0;
  for (auto e = expected.rbegin(); e != expected.rend(); ++e) {
    EXPECT_EQ(table.at(e->first), e->second);
    const std::optional<NecGain> found = table.find(e->first, hint);
    ASSERT_TRUE(found) << e->second;
    EXPECT_EQ(found->text, e->second);
    EXPECT_EQ(found->dbi, std::stof(e->second));
  }
  EXPECT_FALSE(table.find({9000, 600}));
  EXPECT_FALSE(table.find({9000, 600}, hint));
  EXPECT_THROW(table.at({4500, 0}), std::out_of_range);
}

TEST(ParseNecOutput, TextThatIsNoNecOutputHasNoSets) {
  EXPECT_TRUE(parseNecOutput("").sets.empty());
  // A heading with no column titles and no rows after it must not open an empty set.
  EXPECT_TRUE(parseNecOutput("RADIATION PATTERNS\n\nnothing here\n").sets.empty());
  EXPECT_TRUE(parseNecOutput(std::string(200, '\n') + "\x1a\x00\xff").sets.empty());
}

// Every spelling of a row's numbers reads as necNumber reads it: the angles' hundredths as lround(theta * 100) of
// the double, the gain as the correctly rounded single and double (bit for bit), as printed; a row that holds no
// number where one belongs, or an angle beyond 10^6 degrees, is no row.
TEST(ParseNecOutput, EveryNumberOfARowReadsAsTheLibraryReadsIt) {
  struct Case {
    const char* name;
    const char* theta;
    const char* phi;
    const char* gain;
    bool row = true;
  };
  const Case cases[] = {
      {"nec2c", "90.00", "2.00", "8.22"},
      {"null", "90.00", "358.00", "-999.99"},
      {"negative_zero", "-0.00", "-0.00", "-0.00"},
      {"plus_signs", "+45.00", "+10.5", "+5"},
      {"fortran_without_the_leading_zero", "90.", "4", "-.50"},
      {"three_decimals", "12.345", "0.125", "0.1"},
      {"e_format", "9.0000E+01", "1.8E2", "1.5E+01"},
      {"eight_digits", "1.25", "3.75", "0.30000001"},
      {"beyond_a_singles_digits", "33.33", "66.66", "16777217"},
      {"beyond_a_doubles_digits", "7.77", "8.88", "1.234567890123456789"},
      {"many_decimals", "0.01", "0.02", "0.0000000000000000000000001"},
      {"a_million_degrees", "1000000.00", "-1000000", "3"},
      {"beyond_a_million_degrees", "1000000.01", "0.00", "3", false},
      {"beyond_a_million_in_e_format", "1.0000001E+06", "0.00", "3", false},
      {"gain_beyond_a_single", "90.00", "0.00", "1e39", false},
      {"gain_below_a_single", "90.00", "0.00", "1e-50", false},
      {"word", "90.00", "0.00", "LINEAR", false},
      {"two_points", "90.0.0", "0.00", "3", false},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(
                                 "---------- RADIATION PATTERNS -----------\n\n"
                                 " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----\n"
                                 "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE\n"
                                 " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES\n ") +
                             c.theta + " " + c.phi + " -999.99 1.00 " + c.gain + " 0.0000 0.00 LINEAR 0 0 0 0\n\n";
    const NecOutput output = parseNecOutput(text);
    if (!c.row) {
      EXPECT_EQ(output.setsSeen, 0u) << c.name;
      continue;
    }
    ASSERT_EQ(output.sets.size(), 1u) << c.name;
    ASSERT_EQ(output.sets[0].totalGain.size(), 1u) << c.name;
    const NecGain gain = *output.sets[0].totalGain.begin();
    const NecDirection expected = canonicalDirection(std::lround(*necNumber<double>(c.theta) * 100.0),
                                                     std::lround(*necNumber<double>(c.phi) * 100.0));
    EXPECT_EQ(gain.direction, expected) << c.name;
    const std::string printed = c.gain[0] == '-' && c.gain[1] == '.' ? std::string("-0") + (c.gain + 1) : c.gain;
    EXPECT_EQ(gain.text, printed) << c.name;
    const float single = *necNumber<float>(c.gain);
    const double wide = *necNumber<double>(c.gain);
    EXPECT_EQ(std::memcmp(&gain.dbi, &single, sizeof single), 0) << c.name << ": " << gain.dbi << " " << single;
    EXPECT_EQ(std::memcmp(&gain.dbiWide, &wide, sizeof wide), 0) << c.name << ": " << gain.dbiWide << " " << wide;
  }
}

TEST(ConvertNecOutput, FirstFrequencyByDefaultWithBothCutsInFileOrder) {
  const std::string text = fixtureText();
  const NecConversion c = convertNecOutput(parseNecOutput(text), std::nullopt, std::nullopt);
  ASSERT_TRUE(c.converted) << c.error;
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_EQ(c.notes[0].text,
            "patterns at 2 frequencies; converting 21.200 MHz (--frequency=MHz chooses another, "
            "--all-frequencies converts each)");
  // The elevation table runs theta 90 down to -90 at phi 0, which is the plot's elevation cut in order; the
  // azimuth table, phi 0..180 at theta 76, is its azimuth cut at 14 degrees: the only elevation with a whole
  // cut, though the peak lies higher.
  std::vector<std::string> expected = {"2 element beam for 15 m, 10 m high", "Gnd er 13, 5 mS/m", "21.200 MHz",
                                       "Azimuth, elev 14 deg"};
  for (const std::string& g : tableTotals(text, 1)) expected.push_back(g);
  expected.push_back("Elevation, az 0 deg");
  for (const std::string& g : tableTotals(text, 0)) expected.push_back(g);
  ASSERT_EQ(expected.size(), 4u + 1u + 2u * kCutPoints);
  std::string plotText;
  for (const std::string& line : expected) plotText += line + "\r\n";
  EXPECT_EQ(c.plotText, plotText);

  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(c.plotText, plot));
  EXPECT_NE(plot.headerLine2[0], 'F');  // over ground: the half elevation plot
}

TEST(ConvertNecOutput, FrequencyChoosesTheSet) {
  const std::string text = fixtureText();
  const NecOutput output = parseNecOutput(text);
  // 21.4f is about 21.3999996 as a double while the parsed frequency equals 21.4, so the match
  // cannot be plain equality of doubles. It must still be narrow enough to refuse 21.3 below.
  const NecConversion c = convertNecOutput(output, std::nullopt, 21.4f);
  ASSERT_TRUE(c.converted) << c.error;
  // Naming a frequency leaves nothing to choose, so the note about the other one is not given.
  EXPECT_TRUE(c.notes.empty());
  const std::vector<std::string> lines = splitLines(c.plotText);
  EXPECT_EQ(lines[2], "21.400 MHz");
  // The gains start at index 4, after three header lines and the azimuth caption.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 4 + kCutPoints), tableTotals(text, 3));

  const NecConversion missing = convertNecOutput(output, std::nullopt, 21.3f);
  EXPECT_FALSE(missing.converted);
  EXPECT_EQ(missing.error, "no radiation pattern at 21.300 MHz; the patterns are at 21.200 MHz, 21.400 MHz");
}

TEST(ConvertNecOutput, MissingAzimuthCutNamesTheCardAndConvertsNothing) {
  // Elevation 10 is theta 90 - 10 = 80, but the fixture's azimuth table is at theta 76. An
  // elevation asked for by name is not swapped for the nearest one there is.
  const NecConversion c = convertNecOutput(parseNecOutput(fixtureText()), 10.0f, std::nullopt);
  EXPECT_FALSE(c.converted);
  EXPECT_EQ(c.plotText, "");
  EXPECT_EQ(c.error,
            "no complete azimuth cut at elevation 10 deg (phi 0..180 in 2 deg steps at theta 80); "
            "RP 0 1 91 1000 80 0 0 2 would provide it");

  // Free space: the cut at the horizon, unless another elevation is asked for.
  const NecOutput freeSpace = parseNecOutput(necText("FREE SPACE", {azimuthAt(67.5)}));
  // The one cut here is whole but lies at theta 67.5. In free space the default stays the horizon,
  // theta 90, and does not move to the cut that exists.
  EXPECT_EQ(convertNecOutput(freeSpace, std::nullopt, std::nullopt).error,
            "no complete azimuth cut at elevation 0 deg (phi 0..180 in 2 deg steps at theta 90); "
            "RP 0 1 91 1000 90 0 0 2 would provide it");
  // 90 - 67.5 = 22.5, so this request hits the cut, and the caption keeps the half degree.
  const NecConversion asked = convertNecOutput(freeSpace, 22.5f, std::nullopt);
  ASSERT_TRUE(asked.converted) << asked.error;
  EXPECT_EQ(splitLines(asked.plotText)[3], "Azimuth, elev 22.5 deg");

  // Over ground with no whole azimuth cut at all: the card for the one at the peak's elevation.
  std::vector<Row> partial = azimuthAt(70.0);
  // Without its last row, phi 180, the cut is one point short and does not count. Its gains are
  // the only ones in the set, so the peak lies at theta 70, elevation 20, which the advice names.
  partial.pop_back();
  EXPECT_EQ(convertNecOutput(parseNecOutput(necText("PERFECT GROUND", {partial})), std::nullopt, std::nullopt).error,
            "no complete azimuth cut (phi 0..180 in 2 deg steps at one elevation); RP 0 1 91 1000 70 0 0 2 would "
            "provide the one at the peak's elevation of 20 deg");
  // An elevation past overhead and an output without patterns both end as a failed conversion, not
  // as an exception.
  EXPECT_FALSE(convertNecOutput(freeSpace, 91.0f, std::nullopt).converted);
  EXPECT_FALSE(convertNecOutput(parseNecOutput(""), std::nullopt, std::nullopt).converted);
}

TEST(ConvertNecOutput, WithoutAnElevationCutTheFileHoldsTheAzimuthCutOnly) {
  const NecConversion c =
      convertNecOutput(parseNecOutput(necText("FREE SPACE", {azimuthAt(90.0)})), std::nullopt, std::nullopt);
  ASSERT_TRUE(c.converted) << c.error;
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_EQ(c.notes[0].text,
            "no complete elevation cut (phi 0 and 180, theta 90 through 0 to 90 in 2 deg steps); "
            "RP 0 91 1 1000 90 0 -2 0 would provide it; the plot file holds the azimuth cut only");
  const std::vector<std::string> lines = splitLines(c.plotText);
  ASSERT_EQ(lines.size(), 4u + kCutPoints);
  EXPECT_EQ(lines[0], "Test antenna");
  EXPECT_EQ(lines[1], "Free space");
  EXPECT_EQ(lines[2], "14.150 MHz");
  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(c.plotText, plot));
  EXPECT_EQ(plot.elevationHeader, "");
}

TEST(ConvertNecOutput, OverGroundTheAzimuthCutIsAtThePeaksElevation) {
  // Whole azimuth cuts at 10 and 30 degrees; the one at 30 holds the larger gain. The zenith, which every
  // elevation table holds in all its azimuths, is no cut.
  std::vector<Row> high = azimuthAt(60.0);
  // Row 7 is phi 14. Raised from 1.5 to 2.5, it makes the cut at theta 60, elevation 30, the
  // stronger of the two whole cuts.
  high[7].gain = 2.5;
  // The zenith's 9.5 is the largest gain in the set. Were the peak sought among all directions, it
  // would lead to elevation 90, where there is no cut.
  const NecOutput output = parseNecOutput(necText("PERFECT GROUND", {azimuthAt(80.0), high, {{0.0, 0.0, 9.5}}}));
  ASSERT_EQ(output.sets.size(), 1u);
  const NecConversion c = convertNecOutput(output, std::nullopt, std::nullopt);
  ASSERT_TRUE(c.converted) << c.error;
  EXPECT_EQ(splitLines(c.plotText)[3], "Azimuth, elev 30 deg");
  EXPECT_EQ(splitLines(c.plotText)[4 + 7], "2.50");
}

TEST(ConvertNecOutput, ControlCharactersOfTheCommentBecomeSpaces) {
  // A Ctrl-Z would end the plot file for the loader and a CR would end its title line.
  std::string text = necText("FREE SPACE", {azimuthAt(90.0)});
  // The literal is in pieces because a hex escape takes in every hex digit that follows: "\x1aB"
  // would be one escape. Ctrl-Z, CR, ESC and tab each turn into a space, "[2J" stays as ordinary
  // text, and the DEL at the end leaves no trailing space.
  text.replace(text.find("Test antenna"), 12,
               "A\x1a"
               "B\rC\x1b[2J\tD\x7f");
  const NecConversion c = convertNecOutput(parseNecOutput(text), std::nullopt, std::nullopt);
  ASSERT_TRUE(c.converted) << c.error;
  EXPECT_EQ(splitLines(c.plotText)[0], "A B C [2J D");
  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(c.plotText, plot));
  EXPECT_EQ(plot.headerLine1, "A B C [2J D");
}

TEST(DescribeEnvironment, OnlyFreeSpaceStartsWithF) {
  struct Case {
    std::vector<std::string> environment;
    const char* expected;
  };
  // 5.000E-03 mhos per metre is 5 mS/m, and "Gnd er 13, 5 mS/m" is 17 characters long. The form
  // with 13.5 and 0.5 would take 21, so it gives way to the general wording. With a radial screen
  // the number of wires is named and the medium's constants are not.
  const Case cases[] = {{{"FREE SPACE"}, "Free space"},
                        {{"PERFECT GROUND"}, "Perfect ground"},
                        {{"FINITE GROUND - SOMMERFELD SOLUTION", "RELATIVE DIELECTRIC CONST: 13.000",
                          "CONDUCTIVITY:  5.000E-03 MHOS/METER"},
                         "Gnd er 13, 5 mS/m"},
                        {{"FINITE GROUND - SOMMERFELD SOLUTION", "RELATIVE DIELECTRIC CONST: 13.500",
                          "CONDUCTIVITY:  5.000E-04 MHOS/METER"},
                         "Real ground"},  // "Gnd er 13.5, 0.5 mS/m" is too long for the corner
                        {{"RADIAL WIRE GROUND SCREEN", "8 WIRES", "WIRE LENGTH:    10.00 METERS",
                          "MEDIUM UNDER SCREEN -", "FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION",
                          "RELATIVE DIELECTRIC CONST: 4.000", "CONDUCTIVITY:  1.000E-03 MHOS/METER"},
                         "Gnd, 8 radials"},
                        {{"SOMETHING ELSE"}, "Over ground"}};
  // A first letter F in this line means free space to the viewer, so nec2c's own "FINITE GROUND"
  // must not be passed on as it stands.
  for (const Case& c : cases) EXPECT_EQ(describeEnvironment(c.environment), c.expected);
}

class FromNec : public testing::ReportDirTest {
 protected:
  // Replaces out and err on each call, so the checks after a run see that run's messages alone.
  int run(FromNecOptions options) {
    std::ostringstream outStream, errStream;
    const int status = runFromNec(options, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return status;
  }
  std::string out, err;
};

TEST_F(FromNec, WritesTheFileTheViewerFindsAndNeverOverwritesUnasked) {
  testing::writeFile("beam.out", fixtureText());
  FromNecOptions options;
  options.necOutput = "beam.out";
  // With no output name set, the written name comes from the input: beam.out gives beam.plt.
  ASSERT_EQ(run(options), 0) << err;
  EXPECT_EQ(out, "Wrote beam.plt\n");
  EXPECT_EQ(err,
            "beam.out: patterns at 2 frequencies; converting 21.200 MHz (--frequency=MHz chooses another, "
            "--all-frequencies converts each)\n");
  const std::string first = readFileBytes("beam.plt");
  std::string contents;
  // Looks the file up by the viewer's own rule for a bare name, so the two sides cannot drift
  // apart over the extension.
  ASSERT_TRUE(readPlotFile(derivePlotFileName("beam").fileName, contents));
  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(contents, plot));
  EXPECT_EQ(plot.headerLine3, "21.200 MHz");

  // A different frequency would give different contents, so the comparison with the first file
  // shows that the refused run changed nothing.
  options.cuts.frequencyMHz = 21.4f;
  EXPECT_EQ(run(options), 1);
  EXPECT_EQ(err, "beam.plt: exists already (--force replaces it); nothing written\n");
  EXPECT_EQ(readFileBytes("beam.plt"), first);

  options.force = true;
  EXPECT_EQ(run(options), 0) << err;
  EXPECT_NE(readFileBytes("beam.plt").find("21.400 MHz"), std::string::npos);
  EXPECT_EQ(testing::directoryNames("."), (std::vector<std::string>{"beam.out", "beam.plt"}));
}

TEST_F(FromNec, NeverWritesOverTheOutputUnderAnotherSpelling) {
  // An output named like a plot file, the case where the written name can be the output's own.
  testing::writeFile("beam.plt", fixtureText());
  // A hard link is a second name for the same file that no comparison of paths can uncover. The
  // output must be recognised by the file's identity.
  ASSERT_EQ(::link("beam.plt", "hard.plt"), 0);
  FromNecOptions options;
  options.necOutput = "beam.plt";
  // With force set, the check for an existing file no longer protects the input, and only the
  // check for the same file can refuse.
  options.force = true;
  // The empty spelling stands for no output name: the derived name is then beam.plt, the input
  // itself.
  for (const char* spelling : {"", "./beam.plt", "hard.plt"}) {
    options.output = spelling;
    EXPECT_EQ(run(options), 1) << spelling;
    // The first line of err is the note about the two frequencies, so the comparison starts after
    // its line end.
    EXPECT_EQ(err.substr(err.find('\n') + 1),
              std::string(*spelling ? spelling : "beam.plt") + ": is the NEC output itself; nothing written\n");
  }
  EXPECT_EQ(readFileBytes("beam.plt"), fixtureText());
  EXPECT_EQ(testing::directoryNames("."), (std::vector<std::string>{"beam.plt", "hard.plt"}));
}

TEST_F(FromNec, AllFrequenciesNamesEachFileByItsKilohertz) {
  // A fractional kHz keeps its decimals; an --output name without .plt is the base of the names.
  std::string text = necText("FREE SPACE", {azimuthAt(90.0)});
  // 3.5255 MHz is 3525.5 kHz: the half shows in the file name, and the header line needs four
  // decimals where 14.150 MHz needs three. The replacement is ten characters long like the
  // original.
  text.replace(text.find("1.4150E+01"), 10, "3.5255E+00");
  testing::writeFile("fan.out", text);
  FromNecOptions options;
  options.necOutput = "fan.out";
  options.allFrequencies = true;
  options.output = "band/fan";
  // The directory is made beforehand, since the output name only points into it.
  ASSERT_EQ(::mkdir("band", 0755), 0);
  ASSERT_EQ(run(options), 0) << err;
  EXPECT_EQ(out, "Wrote band/fan_3525.5kHz.plt\n");
  EXPECT_EQ(splitLines(readFileBytes("band/fan_3525.5kHz.plt"))[2], "3.5255 MHz");
}

TEST_F(FromNec, FrequenciesBeyondASinglesRangeAreConvertedAndNamedAsNec2cWritesThem) {
  // 1.0E+300 MHz overflowed a single (and the digits of its name); 1.0E-300 MHz became 0 and matched nothing.
  std::string text = fixtureText();
  text.replace(text.find("2.1200E+01"), 10, "1.0000E+300");
  text.replace(text.find("2.1400E+01"), 10, "1.0000E-300");
  testing::writeFile("beam.out", text);
  FromNecOptions options;
  options.necOutput = "beam.out";
  ASSERT_EQ(run(options), 0) << err;
  EXPECT_EQ(err,
            "beam.out: patterns at 2 frequencies; converting 1.0000E+300 MHz (--frequency=MHz chooses another, "
            "--all-frequencies converts each)\n");
  EXPECT_EQ(splitLines(readFileBytes("beam.plt"))[2], "1.0000E+300 MHz");
  options.allFrequencies = true;
  ASSERT_EQ(run(options), 0) << err;
  EXPECT_EQ(out, "Wrote beam_1.0000E+300MHz.plt\nWrote beam_1.0000E-300MHz.plt\n");
  EXPECT_EQ(splitLines(readFileBytes("beam_1.0000E-300MHz.plt"))[2], "1.0000E-300 MHz");
  options.allFrequencies = false;
  options.force = true;
  options.cuts.frequencyMHz = 1e-300;
  ASSERT_EQ(run(options), 0) << err;
  EXPECT_EQ(splitLines(readFileBytes("beam.plt"))[2], "1.0000E-300 MHz");
}

TEST_F(FromNec, AnOutputWithACommaInItsNameGivesAPlotFileOfThatName) {
  testing::writeFile("a,b.out", fixtureText());
  FromNecOptions options;
  options.necOutput = "a,b.out";
  ASSERT_EQ(run(options), 0) << err;
  EXPECT_EQ(out, "Wrote a,b.plt\n");  // was: a.plt
  options.allFrequencies = true;
  ASSERT_EQ(run(options), 0) << err;
  EXPECT_EQ(out, "Wrote a,b_21200kHz.plt\nWrote a,b_21400kHz.plt\n");
}

TEST_F(FromNec, AFailedConversionWritesNothing) {
  testing::writeFile("beam.out", fixtureText());
  FromNecOptions options;
  options.necOutput = "beam.out";
  // The fixture has no azimuth cut at this elevation, so the conversion fails after the input was
  // read and the frequency note given. The listing at the end must not show low.plt.
  options.cuts.elevationDeg = 10.0f;
  options.output = "low.plt";
  EXPECT_EQ(run(options), 1);
  EXPECT_EQ(err.substr(err.find('\n') + 1),
            "beam.out: no complete azimuth cut at elevation 10 deg (phi 0..180 in 2 deg steps at theta 80); "
            "RP 0 1 91 1000 80 0 0 2 would provide it; nothing written\n");
  EXPECT_EQ(out, "");

  options.necOutput = "missing.out";
  EXPECT_EQ(run(options), 1);
  EXPECT_EQ(err, "missing.out: cannot be opened\n");
  EXPECT_EQ(testing::directoryNames("."), std::vector<std::string>{"beam.out"});
}

}  // namespace
}  // namespace lobeview
