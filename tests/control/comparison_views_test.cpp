// The overlay, the difference view and the bearing cursor, held against the plot files they show.
#include "control/comparison_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "control/bearing_cursor.h"
#include "control/comparison.h"
#include "control/composition.h"
#include "control/viewer_fixture.h"
#include "display/key_codes.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"
#include "support/named_cases.h"

namespace lobeview::testing {
namespace {

const std::string kRight = keys::extended(keys::kRight);
const std::string kLeft = keys::extended(keys::kLeft);
const std::string kHome = keys::extended(keys::kHome);
const std::string kEnd = keys::extended(keys::kEnd);

// The gains of a plot file's cut as the file gives them, in dBi: lines 5..95 azimuth, 97..187 elevation.
std::vector<float> fileGains(const std::string& path, bool elevation) {
  std::ifstream in(path + ".plt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<float> gains;
  const std::size_t first = elevation ? 96 : 4;
  for (std::size_t i = first; i < first + 91; ++i) gains.push_back(std::strtof(lines.at(i).c_str(), nullptr));
  return gains;
}

float maxOf(const std::vector<float>& gains) { return *std::max_element(gains.begin(), gains.end()); }

std::string fixed(double value, int decimals, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// Every pixel lit on `page` of a, lit on page of b.
int pixelsMissing(const DisplaySurface& a, int pageA, const DisplaySurface& b, int pageB, int& held) {
  int missing = 0;
  held = 0;
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x)
      if (a.pixel(pageA, x, y)) {
        ++held;
        if (!b.pixel(pageB, x, y)) ++missing;
      }
  return missing;
}

const std::string kYagi = "examples/yagi3_20m_fs";
const std::string kDipole = "examples/dipole_20m_fs";
const std::string kTwoElement = "examples/yagi2_10m_fs_az";  // no elevation cut

class ComparisonViewsTest : public ViewerTest {
 protected:
  // The first antenna on display, the second loaded after it.
  void startPair(const std::string& first, const std::string& second) {
    start(first);
    script(typed(second));
    press("A");
    press(" ");
    ASSERT_EQ(shownAntennaIndex(v), 0);
  }
};

struct ViewCase {
  const char* name;
  std::string keys;  // after the pair is loaded: the view
};

class OverlayHoldsTheNView : public ComparisonViewsTest, public ::testing::WithParamInterface<ViewCase> {};

// The solid pen's antenna lights in the overlay every pixel its trace lights on its own page in relative gain. The
// trace's pixels are found by drawing it alone, on a blank page of a second surface, with the record composePlot
// made for that page.
TEST_P(OverlayHoldsTheNView, EveryPixelOfTheSolidPensTrace) {
  // The dipole is the weaker: in relative gain it is lowered, as in the overlay.
  startPair(kDipole, kYagi);
  for (char c : GetParam().keys) press(std::string(1, c));
  press("N");
  if (shownAntennaIndex(v) != 0) press(" ");
  ASSERT_EQ(shownAntennaIndex(v), 0);
  ASSERT_NE(v.view.azimuthOffsetDb[0], 0.0f);
  const int nPage = v.view.visiblePage;
  composePlot(v);  // the dipole's N view, on the page shown
  const AntennaPlot lowered = v.working;
  const std::int16_t sweep = v.view.sweepDegrees;

  ViewState view = v.view;
  view.sweepDegrees = sweep;
  SurfaceAlone other(v, view);
  DisplaySurface& alone = other.surface;
  Plotter& traceOnly = other.plotter;
  if (view.elevationView != kFalse)
    drawElevationTrace(traceOnly, view, lowered);
  else
    drawAzimuthTrace(traceOnly, view, lowered);

  // The trace's pixels that the N view shows (its labels blank a few).
  PageBytes shownTrace{};
  for (int i = 0; i < kPageBytes; ++i)
    shownTrace[static_cast<std::size_t>(i)] = alone.page(0)[static_cast<std::size_t>(i)] & v.surface.page(nPage)[i];
  alone.restoreActivePage(shownTrace, alone.textShadow(0));

  press("O");
  ASSERT_TRUE(v.extras.overlay);
  int held = 0;
  EXPECT_EQ(pixelsMissing(alone, 0, v.surface, v.view.visiblePage, held), 0);
  EXPECT_GT(held, 300);
}

INSTANTIATE_TEST_SUITE_P(Views, OverlayHoldsTheNView,
                         ::testing::Values(ViewCase{"PolarLogAzimuth", ""}, ViewCase{"PolarLinearAzimuth", "L"},
                                           ViewCase{"RectangularAzimuth", "P"}, ViewCase{"PolarLogElevation", "\r"},
                                           ViewCase{"RectangularElevation", "P\r"}),
                         CaseName());

TEST_F(ComparisonViewsTest, LegendNamesEachPenWithItsTitleAndPeaksFromTheFile) {
  startPair(kYagi, kDipole);
  press("O");
  const std::vector<std::string> files = {kYagi, kDipole};
  const std::vector<std::string> titles = {"3 element Y", "Half-wave d"};
  for (int a = 0; a < 2; ++a) {
    const float peak = maxOf(fileGains(files[static_cast<std::size_t>(a)], false));
    const std::string expected = std::to_string(a + 1) + "     " + titles[static_cast<std::size_t>(a)] + " " +
                                 fixed(peak, 2, 6) + " dBi " + fixed(double(peak) - 2.14, 2, 6) + " dBd";
    EXPECT_EQ(shadowRow(v.view.visiblePage, a + 1, 1, 39), expected);
  }
  // Rectangular: inside the frame, ending on row 21, clear of the level labels and the angle line.
  press("P");
  const int page = v.view.visiblePage;
  EXPECT_EQ(shadowRow(page, 20, 42, 15), "1     3 element");
  EXPECT_EQ(shadowRow(page, 21, 42, 15), "2     Half-wave");
  EXPECT_EQ(shadowRow(page, 20, 1, 5), "  -45");
  EXPECT_EQ(shadowRow(page, 23, 1, 9), "Azim\x10 0\xF8 ");
}

TEST_F(ComparisonViewsTest, ElevationOverlayOfAnAntennaWithoutTheCutSaysSoAndDrawsTheOther) {
  startPair(kYagi, kTwoElement);
  press("O");
  press("\r");
  EXPECT_EQ(shadowRow(v.view.visiblePage, 2, 7, 29), "2 element Y no elevation data");
}

TEST_F(ComparisonViewsTest, DifferenceIsEachGainMinusTheFirstsAsTheFilesGiveThem) {
  startPair(kYagi, kDipole);
  const std::vector<float> yagi = fileGains(kYagi, false), dipole = fileGains(kDipole, false);
  const GainCut difference = differenceToFirst(v, 1, false);
  const float strongest = std::max(maxOf(yagi), maxOf(dipole));
  float largest = 0.0f;
  for (int i = 1; i <= kCutPoints; ++i) {
    const float y = yagi[static_cast<std::size_t>(i - 1)], d = dipole[static_cast<std::size_t>(i - 1)];
    // Below the cutoff against the strongest peak (as the overlay draws it): not drawn.
    if (std::max(y, -100.0f + maxOf(yagi)) - strongest < -50.0f || d - strongest < -50.0f) {
      EXPECT_TRUE(std::isnan(difference[static_cast<std::size_t>(i)])) << "sample " << i;
      continue;
    }
    EXPECT_NEAR(difference[static_cast<std::size_t>(i)], d - y, 1e-4) << "sample " << i;
    largest = std::max(largest, std::fabs(d - y));
  }
  press("D");
  ASSERT_TRUE(v.extras.difference);
  // The scale is the smallest of the round ones that holds the largest difference: its figures stand beside the
  // frame, "+S" at the top level under " dB" and "0" at the 0 dB line.
  const float scale = largest <= 20.0f ? 20.0f : 30.0f;
  ASSERT_GT(largest, 20.0f);
  const int page = v.view.visiblePage;
  EXPECT_EQ(shadowRow(page, 12, 1, 5), "    0");
  EXPECT_NE(shadowRow(page, 1, 1, 80).find("Gain minus 3 element Yagi for 20 m, dB"), std::string::npos);
  EXPECT_EQ(scale, 30.0f);
  EXPECT_EQ(shadowRow(page, 22, 1, 5), "  -30");
  // The frame is the plot kind's again, for every other key.
  EXPECT_EQ(v.plotter.frame.left, 103);
  press("D");
  EXPECT_FALSE(v.extras.difference);
}

TEST_F(ComparisonViewsTest, ReadOutGivesTheFilesGainsAtTheCursorsBearing) {
  start(kYagi);
  const std::vector<float> gains = fileGains(kYagi, false);
  const float peak = maxOf(gains);
  for (int i = 0; i < 15; ++i) press(kRight);  // 30 degrees: sample 16
  ASSERT_EQ(v.extras.cursorDegrees, 30);
  const float at = gains[15];
  EXPECT_EQ(shadowRow(0, 25, 1, 80).substr(0, 42),
            "Bearing  30\xF8: " + fixed(at, 2, 6) + " dBi " + fixed(double(at) - peak, 2, 6) + " dB to peak");
  // Past 180 degrees the azimuth cut is its mirror image.
  for (int i = 0; i < 90; ++i) press(kLeft);  // 30 - 180 = -150, that is 210 degrees
  EXPECT_EQ(v.extras.cursorDegrees, 210);
  EXPECT_EQ(shadowRow(0, 25, 1, 24), "Bearing 210\xF8: " + fixed(gains[75], 2, 6) + " dBi");
}

// Every bearing of every cut of every example: the read-out's numbers are printf's, to the digit.
TEST_F(ComparisonViewsTest, ReadOutNumbersArePrintfsAtEveryBearing) {
  for (const char* name : {"yagi3_20m_fs", "dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az"}) {
    const std::string path = std::string("examples/") + name;
    start(path);
    script(typed(kDipole));
    press("A");
    for (const bool elevation : {false, true}) {
      if (elevation && v.first.elevationHeader.empty()) continue;
      v.view.elevationView = elevation ? kTrue : kFalse;
      const std::vector<float> gains = fileGains(path, elevation), other = fileGains(kDipole, elevation);
      const float peak = maxOf(gains), otherPeak = maxOf(other);
      // The gain in dBi as the read-out has it: the loaded relative gain plus the peak (the file's own value but
      // where the load put a deep null on the -100 dB floor).
      const GainCut& relative = elevation ? v.first.elevationGain : v.first.azimuthGain;
      const float loadedPeak = elevation ? v.first.elevationPeakDb : v.first.azimuthPeakDb;
      for (int bearing = 0; bearing < 360; bearing += 2) {
        v.extras.cursorDegrees = static_cast<std::int16_t>(bearing);
        const std::size_t i = static_cast<std::size_t>((bearing > 180 ? 360 - bearing : bearing) / 2);
        const auto dbi = static_cast<float>(double(relative[i + 1]) + double(loadedPeak));
        EXPECT_NEAR(dbi, std::max(gains[i], peak - 100.0f), 1e-4) << name << " " << bearing;
        v.view.showingSecond = kFalse;
        char expected[96];
        std::snprintf(expected, sizeof expected, "Bearing %3d\xF8: %6.2f dBi %6.2f dB to peak", bearing, double(dbi),
                      double(relative[i + 1]));
        ASSERT_EQ(readOutLines(v, false), std::vector<std::string>{expected}) << name << " " << bearing;
        std::snprintf(expected, sizeof expected, "%3d\xF8: 1 %5.1f %5.1f", bearing, double(dbi),
                      double(relative[i + 1]));
        const std::vector<std::string> many = readOutLines(v, true);
        ASSERT_EQ(many.size(), 1u);
        if (gains[i] - peak > -99.95f && other[i] - otherPeak > -99.95f) {
          EXPECT_EQ(many[0].substr(0, std::strlen(expected)), expected) << name << " " << bearing;
        }
      }
    }
  }
}

TEST_F(ComparisonViewsTest, ReadOutInTheOverlayGivesEveryAntennaAndTheDifferenceToTheFirst) {
  startPair(kYagi, kDipole);
  press("O");
  for (int i = 0; i < 30; ++i) press(kRight);  // 60 degrees: sample 31
  const float y = fileGains(kYagi, false)[30], d = fileGains(kDipole, false)[30];
  const float yp = maxOf(fileGains(kYagi, false)), dp = maxOf(fileGains(kDipole, false));
  const std::string expected = " 60\xF8: 1 " + fixed(y, 1, 5) + " " + fixed(y - yp, 1, 5) + "  2 " + fixed(d, 1, 5) +
                               " " + fixed(d - dp, 1, 5) + " " + fixed(d - y, 1, 5);
  const std::string row = shadowRow(v.view.visiblePage, 25, 1, static_cast<int>(expected.size()));
  std::string signedExpected = expected;
  if (d - y > 0) signedExpected[expected.rfind(' ', expected.find_last_of("0123456789.") - 4)] = '+';
  EXPECT_TRUE(row == expected || row == signedExpected) << row;
}

TEST_F(ComparisonViewsTest, CursorStepDrawsThePageAComposingWouldAndEndPutsBackThePlot) {
  startPair(kYagi, kDipole);
  press("O");
  const PageBytes withoutCursor = v.surface.page(v.view.visiblePage);
  press(kHome);
  for (int i = 0; i < 7; ++i) press(kRight);
  const int compositions = v.compositionCount;
  press(kRight);
  EXPECT_EQ(v.compositionCount, compositions);  // a step composes nothing
  const int page = v.view.visiblePage;
  const PageBytes stepped = v.surface.page(page);
  const TextShadow steppedCells = v.surface.textShadow(page);
  composePlot(v);
  EXPECT_EQ(v.surface.page(page), stepped);
  EXPECT_EQ(v.surface.textShadow(page), steppedCells);
  press(kEnd);
  EXPECT_FALSE(v.extras.cursorShown);
  EXPECT_EQ(v.surface.page(page), withoutCursor);
}

TEST_F(ComparisonViewsTest, CursorKeepsItsBearingAcrossViewChanges) {
  startPair(kYagi, kDipole);
  for (int i = 0; i < 5; ++i) press(kRight);
  for (const char* key : {"P", "\r", "O", "L", "D", " ", "P", "O"}) {
    press(key);
    EXPECT_EQ(v.extras.cursorDegrees, 10) << key;
    EXPECT_TRUE(v.extras.cursorShown) << key;
    EXPECT_NE(shadowRow(v.view.visiblePage, 25, 1, 80).find(" 10\xF8"), std::string::npos) << key;
  }
}

TEST_F(ComparisonViewsTest, TheSingleViewComesBackAsItWasAfterOAndD) {
  startPair(kYagi, kDipole);
  const PageBytes single = v.surface.page(0);
  const TextShadow cells = v.surface.textShadow(0);
  press("O");
  press("O");
  EXPECT_EQ(v.surface.page(0), single);
  press("D");
  press("D");
  EXPECT_EQ(v.surface.page(0), single);
  EXPECT_EQ(v.surface.textShadow(0), cells);
}

TEST_F(ComparisonViewsTest, DWithOneAntennaIsTheHint) {
  start(kYagi);
  press("D");
  EXPECT_FALSE(v.extras.difference);
  EXPECT_EQ(shadowRow(0, 13, 2, 7), "Help F1");
}

}  // namespace
}  // namespace lobeview::testing
