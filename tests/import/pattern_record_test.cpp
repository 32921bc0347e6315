// The pattern record: what a source other than a plot file is read into, and the plot file made of it.
#include "import/pattern_record.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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
  // Row i lies at phi 2i and falls by 0.05 dB a step, from 0 dB at phi 0 to -8.95 dB at phi 358.
  // The vertical column stays at -999.99 and the total repeats the horizontal one.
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
    // The same expression and format as in freeSpaceCircle, so the texts must match byte for byte.
    // For i = 0 it is -0.05 * 0, a negative zero: the source prints -0.00, and gainText has to
    // keep that sign.
    std::snprintf(printed, sizeof printed, "%.2f", -0.05 * double(i));
    EXPECT_EQ(at.fullAzimuth->gainText[i], printed) << "at " << 2 * i << " deg";
    // The shorter cut must be the start of the circle, taken in the same direction. Sample 1 tells
    // the sides apart: -0.05 dB at phi 2 against -8.95 dB at phi 358.
    if (i < std::size_t(kCutPoints)) {
      EXPECT_EQ(at.fullAzimuth->gainDbi[i], at.azimuth.gainDbi[i]);
    }
  }
  // The table has rows at theta 90 alone, so there is nothing to build a vertical cut from.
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
  // Gain 10 is the peak, gain 11 needs more than two decimals, and the rest step from 0 to -3 dB
  // in halves. The loader's array starts one higher, so gain 11 comes back as azimuthGain[12].
  for (int i = 0; i < kCutPoints; ++i)
    at.azimuth.gainDbi.push_back(i == 10 ? 6.25f : i == 11 ? 0.1234567f : -0.5f * float(i % 7));
  const std::string text = plotFileText(record, 0);
  // The cut at the first -0.50 leaves the four heading lines and gain 0. That gain is -0.5f * 0, a
  // negative zero, and is expected as 0.00 without the sign.
  EXPECT_EQ(text.substr(0, text.find("\r\n-0.50")), "Read from numbers\r\nOver ground\r\n7.100 MHz\r\nAzimuth\r\n0.00");
  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(text, plot));
  EXPECT_EQ(plot.azimuthPeakDb, 6.25f);
  EXPECT_TRUE(plot.elevationHeader.empty());
  // Relative to the peak as the loader keeps them, each the single of its line.
  EXPECT_EQ(plot.azimuthGain[12], float(double(0.1234567f) - 6.25));
  // With two decimals 0.1234567f would be 0.12, another single; nine significant digits bring it
  // back exactly.
  EXPECT_NE(text.find("\r\n0.123456702\r\n"), std::string::npos);
}

// Each gain of a plot file made of the record: "%.2f" where that reads back to the same single, else the digits
// that do; zero without a sign.
std::string printedGain(float gain) {
  // Adding 0.0 turns -0.0 into +0.0 and leaves other values as they are.
  const double value = double(gain) + 0.0;
  // snprintf cuts a text at 31 characters here. 3.4e38f needs 42 with two decimals; cut short it
  // reads back near 3.4e30, so the nine-digit form replaces it.
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.2f", value);
  float back = 0.0f;
  std::from_chars(printed, printed + std::strlen(printed), back);
  // Nine significant digits tell any two singles apart. -0.001f first prints as -0.00, reads back
  // as zero and so becomes -0.00100000005.
  if (back != gain) std::snprintf(printed, sizeof printed, "%.9g", value);
  return printed;
}

TEST(PatternRecord, GainsArePrintedWithTwoDecimalsWhereTheyReadBack) {
  std::vector<float> gains = {0.0f,
                              -0.0f,
                              -0.001f,
                              0.005f,
                              0.015f,
                              -0.015f,
                              1e-30f,
                              -1e-30f,
                              12345678.0f,
                              1e20f,
                              -999.99f,
                              2.675f,
                              1.005f,
                              8388608.0f,
                              0.125f,
                              -0.125f,
                              0.375f,
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(),
                              3.4e38f,
                              -3.4e38f,
                              9999999.0f,
                              1e7f,
                              -1e7f,
                              -0.004999f,
                              0.0049999f,
                              1.43229564e28f,
                              -7.73455274e27f,
                              6.4545018e29f,
                              1e-4f,
                              -1.00000005e-4f,
                              9.99999994e-5f,
                              99999999.0f,
                              1e8f,
                              999999.999f,
                              0.000123456789f};
  // n / 100 is the single nearest to a two-decimal number, so it takes the short form. Its
  // neighbours print the same two decimals but are other singles, so they need nine digits. n = 11
  // gives 0.11 and its neighbours, and n / 800 adds 0.01375.
  for (int n = -200000; n <= 200000; n += 7) {
    const float g = float(n) / 100.0f;
    gains.insert(gains.end(), {g, std::nextafter(g, 1e9f), std::nextafter(g, -1e9f), float(n) / 800.0f});
  }
  PatternRecord record;
  record.title = "Gains";
  record.frequencies.emplace_back();
  for (std::size_t start = 0; start < gains.size(); start += 91) {
    std::vector<float> cut(gains.begin() + std::ptrdiff_t(start),
                           gains.begin() + std::ptrdiff_t(std::min(gains.size(), start + 91)));
    // The empty last member gives the cut no printed texts, so plotFileText has to format the
    // numbers.
    record.frequencies.front().azimuth = PatternCut{"Azimuth", cut, {}};
    const std::string text = plotFileText(record, 0);
    std::vector<std::string> lines;
    // The split relies on CR LF after every line, the last included.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_EQ(lines.size(), cut.size() + 4);
    for (std::size_t i = 0; i < cut.size(); ++i)
      ASSERT_EQ(lines[4 + i], printedGain(cut[i])) << "gain " << double(cut[i]);
  }
}

}  // namespace
}  // namespace lobeview
