// The pattern readers, each format's table of named fixtures: the usual layout and its variants read and converted
// into a plot file whose gains are the antenna's own, and broken files refused at their line with their reason.
// Every fixture is written by tests/import/pattern_writers from the format's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import/import_text.h"
#include "import/pattern_source.h"
#include "import/pattern_writers.h"
#include "plotfile/antenna_plot.h"
#include "plotfile/loader.h"

namespace lobeview {
namespace {

using testing::lopsidedAntenna;
using testing::TestAntenna;
using testing::WriteOptions;

struct GoodCase {
  const char* name;
  std::string (*write)(const TestAntenna&, const WriteOptions&);
  WriteOptions options;
  PatternFormat format;
  bool relative = false;
  bool elevation = true;         // the plot file holds the elevation cut
  const char* note = nullptr;    // a part of one of the notes
  bool elevationCircle = false;  // the file's elevation cut goes all the way round
};

std::vector<GoodCase> goodCases() {
  using namespace testing;
  WriteOptions comma;
  comma.decimalComma = true;
  WriteOptions dbd;
  dbd.gainInDbd = true;
  WriteOptions ant360, ant540;
  ant360.antLines = 360;
  ant540.antLines = 540;
  WriteOptions nul = comma;
  nul.nulAtEnd = true;
  WriteOptions tabs, semicolons, blanks, bare, shuffled, fine, withElevation;
  withElevation.elevationSweep = true;
  tabs.separator = "\t";
  semicolons.separator = ";";
  blanks.separator = "  ";
  bare.header = false;
  shuffled.shuffled = true;
  fine.stepDeg = 0.5;
  return {
      {"planet_dbi", writePlanet, {}, PatternFormat::planet, false, true, nullptr, true},
      {"planet_dbd", writePlanet, dbd, PatternFormat::planet, false, true, nullptr, true},
      {"radio_mobile_720", writeRadioMobile, {}, PatternFormat::radioMobile, true, true, nullptr, true},
      {"radio_mobile_720_decimal_comma", writeRadioMobile, comma, PatternFormat::radioMobile, true, true, nullptr,
       true},
      {"radio_mobile_540_front_elevation_only", writeRadioMobile, ant540, PatternFormat::radioMobile, true, false,
       "the elevation cut has no samples near 92 deg"},
      {"radio_mobile_360", writeRadioMobile, ant360, PatternFormat::radioMobile, true, false},
      {"nsma", writeNsma, {}, PatternFormat::nsma, false, true, nullptr, true},
      {"ff_tab", writeFfTab, {}, PatternFormat::ffTab, false, true, nullptr, true},
      {"ff_tab_decimal_comma_nul", writeFfTab, nul, PatternFormat::ffTab, false, true, nullptr, true},
      {"mininec_csv", writeMininecCsv, {}, PatternFormat::mininecCsv, false, true, nullptr, true},
      {"measurement_commas", writeMeasurement, {}, PatternFormat::measurement, true, false, "in dBm, not dBi"},
      {"measurement_tabs", writeMeasurement, tabs, PatternFormat::measurement, true, false},
      {"measurement_semicolons_decimal_comma", writeMeasurement, semicolons, PatternFormat::measurement, true, false},
      {"measurement_blanks", writeMeasurement, blanks, PatternFormat::measurement, true, false},
      {"measurement_no_header", writeMeasurement, bare, PatternFormat::measurement, true, false},
      {"measurement_any_order_repeated", writeMeasurement, shuffled, PatternFormat::measurement, true, false,
       "1 angle was measured more than once"},
      {"measurement_half_degree", writeMeasurement, fine, PatternFormat::measurement, true, false},
      {"measurement_with_elevation_sweep", writeMeasurement, withElevation, PatternFormat::measurement, true, true,
       nullptr, true},
  };
}

class GoodFixture : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFixture, ReadsTheAntennasOwnGains) {
  const GoodCase& c = GetParam();
  const TestAntenna antenna = lopsidedAntenna();
  const std::string text = c.write(antenna, c.options);
  ASSERT_EQ(recognisePattern(text.substr(0, kImportHeadBytes)), c.format);
  const ImportOutcome read = readPattern(c.format, text);
  ASSERT_TRUE(read.source) << read.errorLine << ": " << read.error;
  ASSERT_EQ(read.source->patterns.size(), 1u);
  EXPECT_EQ(read.source->patterns.front().relative, c.relative);
  EXPECT_TRUE(read.source->patterns.front().azimuth.fullCircle());

  const ImportConversion conversion = convertImported(*read.source);
  ASSERT_TRUE(conversion.error.empty()) << conversion.error;
  std::string notes;
  for (const NecNote& note : conversion.notes) notes += note.text + "\n";
  // The antenna is lopsided: every format says that the plot file holds one half.
  EXPECT_NE(notes.find("not symmetric about the forward direction"), std::string::npos) << notes;
  if (c.note) {
    EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
  }
  AntennaPlot plot;
  parsePlotFile(conversion.plotText, plot);
  // The plot file's azimuth half runs counter-clockwise from forward (bearings 0, -2, ... -180).
  // Relative gains are shown against their peak (of the whole azimuth circle and the elevation cut held).
  double peak = -1e9;
  for (int i = 0; i < 180; ++i) peak = std::max(peak, antenna.azimuth(-2.0 * i));
  for (int i = 0; i < 91 && c.elevation; ++i) peak = std::max(peak, antenna.elevation(2.0 * i));
  const double reference = c.relative ? -peak : 0.0;
  for (int i = 1; i <= 91; ++i) {
    const double expected = antenna.azimuth(-2.0 * (i - 1)) + reference;
    ASSERT_NEAR(double(plot.azimuthGain[i]) + double(plot.azimuthPeakDb), expected, 0.006) << "azimuth index " << i;
  }
  EXPECT_EQ(!plot.elevationHeader.empty(), c.elevation);
  if (c.elevation) {
    for (int i = 1; i <= 91; ++i) {
      const double expected = antenna.elevation(2.0 * (i - 1)) + reference;
      ASSERT_NEAR(double(plot.elevationGain[i]) + double(plot.elevationPeakDb), expected, 0.006)
          << "elevation index " << i;
    }
  }
  // Header line 2 starts with "F" (the elevation plot is a full circle) exactly where the file's elevation cut goes
  // round below the horizon as well.
  EXPECT_EQ(plot.headerLine2 == "Full circle", c.elevationCircle) << plot.headerLine2;
  EXPECT_TRUE(c.elevationCircle || plot.headerLine2.substr(0, 1) != "F") << plot.headerLine2;
  // There the record keeps the whole elevation circle as the file has it, from the forward horizon over the zenith
  // (90), the rear horizon (180) and the nadir (270): the antenna sags more below the horizon than above, which the
  // plot file's mirrored half cannot show, and the conversion says so.
  const std::optional<PatternCut>& circle = conversion.pattern.frequencies.front().fullElevation;
  ASSERT_EQ(circle.has_value(), c.elevationCircle);
  if (circle) {
    ASSERT_EQ(circle->gainDbi.size(), 180u);
    for (int k = 0; k < 180; ++k)
      ASSERT_NEAR(double(circle->gainDbi[std::size_t(k)]), antenna.elevation(2.0 * k) + reference, 0.006)
          << "elevation circle sample " << k;
    EXPECT_NE(notes.find("the elevation pattern below the horizon is not the mirror image of the one above it"),
              std::string::npos)
        << notes;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, GoodFixture, ::testing::ValuesIn(goodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
  const char* name;
  std::string text;
  PatternFormat format;
  std::size_t line;
  const char* reason;  // a part of it
};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

// The first n lines of a text, and the number of lines of one that ends inside a line.
std::string firstLines(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) at = text.find("\r\n", at) + 2;
  return text.substr(0, at);
}
std::size_t linesOf(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n + (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n" ? 0 : 1);
}

std::vector<BrokenCase> brokenCases() {
  using namespace testing;
  const TestAntenna a = lopsidedAntenna();
  const std::string planet = writePlanet(a);
  const std::string nsma = writeNsma(a);
  const std::string ffTab = writeFfTab(a);
  const std::string mininec = writeMininecCsv(a);
  const std::string measured = writeMeasurement(a);
  WriteOptions withElevation;
  withElevation.elevationSweep = true;
  const std::string planetShort = planet.substr(0, planet.find("VERTICAL") - 200);
  const std::string nsmaShort = nsma.substr(0, nsma.find("PATCUT:,EL") - 40);
  return {
      // Lines 1 to 10 are keywords, line 11 is HORIZONTAL 360, line 12 the angle 0.
      {"planet_signed_loss", replaced(planet, "\r\n1 ", "\r\n1 -"), PatternFormat::planet, 13, "without a sign"},
      {"planet_block_cut_short", planetShort, PatternFormat::planet, linesOf(planetShort),
       "lines into the block of line 11"},
      {"planet_count_not_a_number", replaced(planet, "HORIZONTAL 360", "HORIZONTAL all"), PatternFormat::planet, 11,
       "expected HORIZONTAL and the number of its lines"},
      {"planet_row_not_numbers", replaced(planet, "\r\n7 ", "\r\nseven "), PatternFormat::planet, 19,
       "expected \"angle loss\""},
      {"planet_no_horizontal", "NAME x\r\nGAIN 10 dBi\r\nFREQUENCY 900\r\n", PatternFormat::planet, 0,
       "no HORIZONTAL block"},
      {"radio_mobile_359_lines", firstLines(writeRadioMobile(a), 359), PatternFormat::radioMobile, 359,
       "a Radio Mobile pattern has 360"},
      {"radio_mobile_word", replaced(writeRadioMobile(a), "\r\n", "\r\nx\r\n"), PatternFormat::radioMobile, 2,
       "expected one gain in dB"},
      {"nsma_points_cut_short", nsmaShort, PatternFormat::nsma, linesOf(nsmaShort), "points into the cut of line 15"},
      {"nsma_bad_plane", replaced(nsma, "PATCUT:,AZ", "PATCUT:,XY"), PatternFormat::nsma, 15, "PATCUT is AZ or EL"},
      {"nsma_points_before_cut", "REVNUM:,x\r\nNUPOIN:,3\r\n", PatternFormat::nsma, 2, "NUPOIN before PATCUT"},
      {"ff_tab_no_column_header", replaced(ffTab, "Tot dB", "Total"), PatternFormat::ffTab, 7,
       "expected the column header"},
      {"ff_tab_bad_row", replaced(ffTab, "\r\n     2 ", "\r\n     two "), PatternFormat::ffTab, 9, "expected a row"},
      {"mininec_short_row", replaced(mininec, "\r\n90,2,", "\r\n90,2\r\n90,2,"), PatternFormat::mininecCsv, 4,
       "expected zenith,azimuth"},
      {"measurement_word_among_rows", replaced(measured, "\r\n4,", "\r\nfour,"), PatternFormat::measurement, 5,
       "expected an angle and a gain in columns 1 and 2"},
      {"measurement_two_rows", "0,1\r\n2,3\r\n", PatternFormat::measurement, 2, "fewer than three"},
      {"measurement_elevation_sweep_alone", "Elevation (deg),Gain (dBi)\r\n0,1\r\n2,3\r\n4,5\r\n",
       PatternFormat::measurement, 1, "an elevation sweep comes after the azimuth rows"},
      {"measurement_elevation_sweep_in_dbi_after_dbm",
       "Bearing (deg),Level (dBm)\r\n0,1\r\n2,3\r\n4,5\r\nElevation (deg),Gain (dBi)\r\n0,1\r\n",
       PatternFormat::measurement, 5, "the elevation sweep's gains are in dBi"},
      {"measurement_second_azimuth_header", measured + "Bearing (deg),Level (dBm)\r\n0,1\r\n",
       PatternFormat::measurement, linesOf(measured) + 1, "expected an angle and a gain in columns 1 and 2"},
      {"measurement_two_elevation_sweeps",
       writeMeasurement(a, withElevation) + "Elevation (deg),Level (dBm)\r\n0,1\r\n", PatternFormat::measurement,
       linesOf(writeMeasurement(a, withElevation)) + 1, "expected an angle and a gain in columns 1 and 2"},
  };
}

class BrokenFixture : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFixture, IsRefusedAtItsLineWithItsReason) {
  const BrokenCase& c = GetParam();
  const ImportOutcome read = readPattern(c.format, c.text);
  ASSERT_FALSE(read.source);
  EXPECT_EQ(read.errorLine, c.line) << read.error;
  EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Formats, BrokenFixture, ::testing::ValuesIn(brokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the recogniser leaves alone: plot files, nec2c output, NEC decks and prose.
TEST(RecognisePattern, ClaimsNoOtherFile) {
  const std::vector<std::pair<const char*, std::string>> others = {
      {"plot file", "Yagi\r\nFree space\r\n14.150 MHz\r\nAzimuth\r\n0\r\n-1.5\r\n-3\r\n"},
      {"nec2c output",
       "\n\n           __________________________________________\n"
       "          |                                          |\n"
       "          | NUMERICAL ELECTROMAGNETICS CODE (nec2c)  |\n"},
      {"NEC deck", "CM dipole\nCE\nGW 1 21 0 -5 0 0 5 0 0.001\nGE 0\nEX 0 1 11 0 1 0\nEN\n"},
      {"prose", "These are notes about an antenna.\nNothing here is a table.\nNor here.\n"},
      {"empty", ""},
  };
  for (const auto& [name, text] : others) EXPECT_FALSE(recognisePattern(text)) << name;
}

// Averaging a repeated angle, 360 read as 0, and the seam: the width of a lobe across 0/360 is its own width.
// A MININEC table's azimuth cut is the zenith angle with the most azimuths, the one nearest the horizon among
// equals and the smaller of two as near; its samples in the file's order whatever rows stand between them.
TEST(ReadMininecCsv, TakesTheZenithWithTheMostAzimuths) {
  const auto rows = [](std::vector<std::pair<int, int>> zenithAzimuth) {
    std::string text = "ZENITH(DEG),AZIMUTH(DEG),VERT(dBi),HORI(dBi),TOTAL(dBi)\r\n";
    for (const auto& [zenith, azimuth] : zenithAzimuth)
      text += std::to_string(zenith) + "," + std::to_string(azimuth) + ",-999.00,0," +
              std::to_string(zenith * 1000 + azimuth) + "\r\n";
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    float elevationDeg;  // of the chosen zenith
  };
  const Case cases[] = {
      {"the most azimuths", rows({{80, 0}, {60, 0}, {80, 10}, {60, 10}, {80, 20}, {60, 20}, {60, 30}}), 30.0f},
      {"equals: the nearest the horizon", rows({{70, 0}, {95, 0}, {70, 10}, {95, 10}, {70, 20}, {95, 20}}), -5.0f},
      {"as near: the smaller", rows({{100, 0}, {80, 0}, {100, 10}, {80, 10}, {100, 20}, {80, 20}}), 10.0f},
  };
  for (const Case& c : cases) {
    const ImportOutcome read = readMininecCsv(c.text);
    ASSERT_TRUE(read.source) << c.name << ": " << read.error;
    const ImportedPattern& pattern = read.source->patterns.front();
    EXPECT_EQ(pattern.elevationOfAzimuthDeg, c.elevationDeg) << c.name;
    const int zenith = int(std::lround(90.0 - double(c.elevationDeg)));
    ASSERT_GE(pattern.azimuth.gainDb.size(), 3u) << c.name;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(pattern.azimuth.angleDeg[i], 10.0 * double(i)) << c.name;
      EXPECT_EQ(pattern.azimuth.gainDb[i], float(zenith * 1000 + 10 * int(i))) << c.name;
    }
  }
}

TEST(ImportedCut, HalfPowerWidthAcrossTheSeam) {
  std::vector<std::pair<double, float>> samples;
  for (int a = 0; a <= 360; a += 2) {
    const double off = std::remainder(double(a) - 350.0, 360.0);
    samples.emplace_back(double(a), float(-3.0 * (off / 20.0) * (off / 20.0)));
  }
  std::size_t repeated = 0;
  const ImportedCut cut = cutOfSamples(samples, &repeated);
  EXPECT_EQ(cut.angleDeg.size(), 180u);
  EXPECT_EQ(repeated, 1u);  // 360 and 0
  const std::optional<double> width = halfPowerWidthDeg(cut);
  ASSERT_TRUE(width);
  EXPECT_NEAR(*width, 40.0, 0.2);
}

}  // namespace
}  // namespace lobeview
