// The pattern record: what a source other than a plot file is read into, and the plot file made of it.
#include "import/pattern_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "import/nec_import.h"
#include "plotfile/antenna_plot.h"
#include "plotfile/loader.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

// nec2c's layout in free space, one table: the azimuth circle at theta 90, phi 0..358, with a gain that differs at
// every direction (a lopsided pattern, so that a half taken from the wrong side or reversed shows).
std::string freeSpaceCircle() {
  std::string text =
      "                               ---------------- COMMENTS ----------------\n"
      "                               Lopsided  \n\n"
      "                                FREQUENCY : 1.4150E+01 MHz\n"
      "                            -------- ANTENNA ENVIRONMENT --------\n"
      "                            FREE SPACE\n\n"
      "                             ---------- RADIATION PATTERNS -----------\n\n"
      " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----\n"
      "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE\n"
      " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES\n";
  for (int i = 0; i < 180; ++i) {
    char row[160];
    std::snprintf(row, sizeof row, " %7.2f  %8.2f   -999.99  %7.2f  %7.2f      0.0000      0.00 LINEAR\n", 90.0,
                  2.0 * i, -0.05 * i, -0.05 * i);
    text += row;
  }
  return text + "\n\n";
}

TEST(PatternRecord, TheNecConversionKeepsTheWholeAzimuthCircleInOrder) {
  const NecConversion c = convertNecText(freeSpaceCircle(), {});
  ASSERT_TRUE(c.converted) << c.error;
  ASSERT_EQ(c.pattern.frequencies.size(), 1u);
  const PatternAtFrequency& at = c.pattern.frequencies[0];
  ASSERT_TRUE(at.fullAzimuth.has_value());
  ASSERT_EQ(at.fullAzimuth->gainDbi.size(), 180u);
  ASSERT_EQ(at.azimuth.gainDbi.size(), std::size_t(kCutPoints));
  for (std::size_t i = 0; i < 180; ++i) {
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", -0.05 * double(i));
    EXPECT_EQ(at.fullAzimuth->gainText[i], printed) << "at " << 2 * i << " deg";
    if (i < std::size_t(kCutPoints)) {
      EXPECT_EQ(at.fullAzimuth->gainDbi[i], at.azimuth.gainDbi[i]);
    }
  }
  EXPECT_FALSE(at.elevation.has_value());
  EXPECT_EQ(c.plotText, plotFileText(c.pattern, 0));
}

TEST(PatternRecord, HalfACircleHasNoWholeCircle) {
  const std::string fixture = testing::readFileBytes(testing::sourcePath("tests/report/fixtures/beam_15m_gnd.out"));
  const NecConversion c = convertNecText(fixture, {});
  ASSERT_TRUE(c.converted) << c.error;
  EXPECT_FALSE(c.pattern.frequencies.at(0).fullAzimuth.has_value());
  EXPECT_TRUE(c.pattern.frequencies.at(0).elevation.has_value());
}

TEST(PatternRecord, GainsWithoutTheirTextAreLinesThatReadBackToTheSameSingles) {
  PatternRecord record;
  record.title = "Read from numbers";
  PatternAtFrequency& at = record.frequencies.emplace_back();
  at.environmentLine = "Over ground";
  at.frequencyLine = "7.100 MHz";
  at.azimuth.caption = "Azimuth";
  for (int i = 0; i < kCutPoints; ++i)
    at.azimuth.gainDbi.push_back(i == 10 ? 6.25f : i == 11 ? 0.1234567f : -0.5f * float(i % 7));
  const std::string text = plotFileText(record, 0);
  EXPECT_EQ(text.substr(0, text.find("\r\n-0.50")), "Read from numbers\r\nOver ground\r\n7.100 MHz\r\nAzimuth\r\n0.00");
  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(text, plot));
  EXPECT_EQ(plot.azimuthPeakDb, 6.25f);
  EXPECT_TRUE(plot.elevationHeader.empty());
  // Relative to the peak as the loader keeps them, each the single of its line.
  EXPECT_EQ(plot.azimuthGain[12], float(double(0.1234567f) - 6.25));
  EXPECT_NE(text.find("\r\n0.123456702\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lobeview
