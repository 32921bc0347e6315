// Plot composition and the two pages: the drawing steps, the stale flags and the page shown after each operation.
#include "control/composition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/draw_fixture.h"
#include "draw/plot_frame.h"

namespace lobeview::testing {
namespace {

using Steps = std::vector<std::string>;

const Steps kAzimuthSteps = {"clearPlotPage",    "setPlotWindow",   "drawGrid",
                             "drawAzimuthTrace", "drawScaleLabels", "drawAnnotation"};
const Steps kElevationSteps = {"clearPlotPage",      "setPlotWindow",   "drawGrid",
                               "drawElevationTrace", "drawScaleLabels", "drawAnnotation"};
const Steps kNoElevationSteps = {"clearPlotPage", "drawAnnotation", "No elevation data"};

AntennaPlot antenna(const std::string& title, float azimuthPeakDb, const std::string& elevationHeader) {
  AntennaPlot a;
  a.headerLine1 = title;
  a.headerLine2 = "Free space";
  a.headerLine3 = "14 MHz";
  a.headerLine4 = "Azimuth";
  a.elevationHeader = elevationHeader;
  a.azimuthPeakLabel = "Forward";
  a.elevationPeakLabel = "Maximum";
  a.azimuthPeakDb = azimuthPeakDb;
  a.elevationPeakDb = 1.14f;  // -1.00 dBd
  for (int i = 1; i <= kCutPoints; ++i) {
    a.azimuthGain[i] = -0.25f * static_cast<float>(i - 1);
    a.elevationGain[i] = i == 1 ? -100.0f : -0.5f * static_cast<float>(i - 1);
  }
  return a;
}

class CompositionTest : public ViewerDrawTest {
 protected:
  CompositionTest() {
    v.first = antenna("First", 7.44f, "Elevation");
    v.second = antenna("Second", 4.14f, "Elevation");
    v.drawLogEnabled = true;
    selectFrame(v.plotter, v.view);
  }
  // Two antennas loaded, the first shown on page 0, both pages current.
  void twoAntennas() {
    v.view.comparisonLoaded = kTrue;
    redrawPlots(v);
    switchAntennas(v);
    v.drawLog.clear();
    v.compositionCount = 0;
  }
  // The first word on row 1 of a page: the title of the antenna drawn there.
  std::string titleOnPage(int page) const {
    const std::string row = rowText(1, page);
    return row.substr(0, row.find(' '));
  }
  void expectShown(int page) {
    EXPECT_EQ(v.view.visiblePage, page);
    EXPECT_EQ(v.view.showingSecond, page == 1 ? kTrue : kFalse);
    EXPECT_EQ(v.surface.visiblePage(), page);
    EXPECT_EQ(v.surface.activePage(), page);
  }
};

TEST_F(CompositionTest, AzimuthPlotStepsInOrder) {
  v.view.firstPageStale = kTrue;
  composePlot(v);
  EXPECT_EQ(v.drawLog, kAzimuthSteps);
  EXPECT_EQ(v.compositionCount, 1);
  EXPECT_EQ(v.view.sweepDegrees, 360);
  EXPECT_EQ(v.view.firstPageStale, kFalse);
  EXPECT_EQ(titleOnPage(0), "First");
  EXPECT_TRUE(lit(633, 174));  // the 0 dB ring
}

struct SweepCase {
  const char* name;
  const char* headerLine2;
  int sweep;
};

class SweepTest : public CompositionTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, ElevationSweepFollowsTheFirstCharacterOfHeaderLine2) {
  v.view.elevationView = kTrue;
  v.first.headerLine2 = GetParam().headerLine2;
  composePlot(v);
  EXPECT_EQ(v.drawLog, kElevationSteps);
  EXPECT_EQ(v.view.sweepDegrees, GetParam().sweep);
  // The centre of the half plot is row 235, of the full one row 174: the horizontal spoke reaches the right edge.
  EXPECT_TRUE(lit(633, GetParam().sweep == 180 ? 235 : 174));
}

INSTANTIATE_TEST_SUITE_P(HeaderLine2, SweepTest,
                         ::testing::Values(SweepCase{"upperF", "Free space", 360}, SweepCase{"lowerF", "f", 360},
                                           SweepCase{"ground", "Over average ground", 180},
                                           SweepCase{"blankFirst", " Free space", 180}, SweepCase{"empty", "", 180}),
                         CaseName());

TEST_F(CompositionTest, EmptyElevationHeaderMeansNoElevationData) {
  v.view.elevationView = kTrue;
  v.first.elevationHeader = "";
  composePlot(v);
  EXPECT_EQ(v.drawLog, kNoElevationSteps);
  EXPECT_EQ(cells(13, 33, 17), "No elevation data");
  EXPECT_EQ(cells(13, 32, 1), std::string(1, '\0'));
  // The annotation gives the azimuth cut's peak; no grid and no trace.
  EXPECT_EQ(rowText(24), "Forward Gain   5.30 dBd" + std::string(39, ' ') + "14 MHz");
  EXPECT_FALSE(lit(633, 174));
  // Text rows 2 to 12 (pixel rows 14 to 167) hold neither text nor graphics.
  EXPECT_EQ(litCount() - litOutside(0, 14, kPageWidth - 1, 167), 0);
  // The stored antenna is unchanged; only the working record took the azimuth peak.
  EXPECT_EQ(v.first.elevationPeakDb, 1.14f);
  EXPECT_EQ(v.working.elevationPeakDb, 7.44f);
}

TEST_F(CompositionTest, OffsetsLowerTheGainsButNotThePeaks) {
  v.view.showingSecond = kTrue;
  v.view.visiblePage = 1;
  v.surface.setPages(1, 1);
  v.view.azimuthOffsetDb[kSecondAntenna] = 3.3f;
  v.view.elevationOffsetDb[kSecondAntenna] = 1.5f;
  v.view.azimuthOffsetDb[kFirstAntenna] = 20.0f;  // not the shown antenna's
  composePlot(v);
  EXPECT_EQ(v.working.azimuthGain[1], -3.3f);
  EXPECT_EQ(v.working.azimuthGain[3], static_cast<float>(-0.5 - double(3.3f)));
  // Not clamped at the -100 dB floor of a load.
  EXPECT_EQ(v.working.elevationGain[1], -101.5f);
  EXPECT_EQ(v.working.azimuthPeakDb, 4.14f);
  EXPECT_EQ(rowText(24, 1).substr(0, 23), "Forward Gain   2.00 dBd");
  EXPECT_EQ(titleOnPage(1), "Second");
  // The stored record keeps its gains.
  EXPECT_EQ(v.second.azimuthGain[1], 0.0f);
}

TEST_F(CompositionTest, StoredAntennaKeepsItsFullHeaderLine2) {
  v.first.headerLine2 = "Free space, 10 m above nothing at all";
  composePlot(v);
  EXPECT_EQ(v.working.headerLine2, "Free space, 10 m a");
  EXPECT_EQ(v.first.headerLine2, "Free space, 10 m above nothing at all");
  composePlot(v);
  EXPECT_EQ(cells(1, 63, 18), "Free space, 10 m a");
}

TEST_F(CompositionTest, RedrawPlotsWithOneAntennaRecomposesTheShownPageOnly) {
  redrawPlots(v);
  EXPECT_EQ(v.compositionCount, 1);
  expectShown(0);
  EXPECT_EQ(litCount(1), 0);
}

TEST_F(CompositionTest, RedrawPlotsWithTwoAntennasEndsOnTheOtherOne) {
  v.view.comparisonLoaded = kTrue;
  v.view.secondPageStale = kTrue;
  redrawPlots(v);
  EXPECT_EQ(v.compositionCount, 2);
  EXPECT_EQ(v.drawLog.size(), 2 * kAzimuthSteps.size());
  expectShown(1);
  EXPECT_EQ(titleOnPage(0), "First");
  EXPECT_EQ(titleOnPage(1), "Second");
  EXPECT_EQ(v.view.firstPageStale, kFalse);
  EXPECT_EQ(v.view.secondPageStale, kFalse);

  // From the second antenna, the first ends on display.
  redrawPlots(v);
  EXPECT_EQ(v.compositionCount, 4);
  expectShown(0);
}

TEST_F(CompositionTest, SpaceOnCurrentPagesOnlyFlips) {
  twoAntennas();
  expectShown(0);
  const std::uint64_t pages = pageDigest(v);
  switchAntennas(v);
  expectShown(1);
  switchAntennas(v);
  expectShown(0);
  EXPECT_EQ(v.compositionCount, 0);
  EXPECT_TRUE(v.drawLog.empty());
  EXPECT_EQ(pageDigest(v), pages);
}

TEST_F(CompositionTest, SpaceRecomposesAStalePageWhileItIsShown) {
  twoAntennas();
  const std::uint64_t current = pageDigest(v);
  // A help panel over the first antenna's plot.
  v.surface.moveCursor(2, 51);
  v.surface.printText("panel", true);
  v.view.firstPageStale = kTrue;

  switchAntennas(v);  // the second antenna's page is current: a flip
  expectShown(1);
  EXPECT_EQ(v.compositionCount, 0);
  EXPECT_EQ(cells(2, 51, 5, 0), "panel");

  switchAntennas(v);  // the first antenna's page is stale: cleared, shown, recomposed
  expectShown(0);
  EXPECT_EQ(v.compositionCount, 1);
  EXPECT_EQ(v.drawLog, kAzimuthSteps);
  EXPECT_EQ(v.view.firstPageStale, kFalse);
  EXPECT_EQ(pageDigest(v), current);
}

TEST_F(CompositionTest, RedrawOtherPageLeavesTheShownPageAlone) {
  twoAntennas();
  const auto pageZero = v.surface.page(0);
  v.view.showingSecond = toggled(v.view.showingSecond);
  // Stale marks on the other page are wiped by its clearing and recomposition.
  v.surface.setPages(1, 0);
  v.surface.moveCursor(10, 10);
  v.surface.printText("stale", false);
  v.surface.setPages(0, 0);
  redrawOtherPage(v);
  expectShown(1);
  EXPECT_EQ(v.compositionCount, 1);
  EXPECT_EQ(v.surface.page(0), pageZero);
  EXPECT_EQ(rowText(10, 1).find("stale"), std::string::npos);
  EXPECT_EQ(titleOnPage(1), "Second");
}

TEST_F(CompositionTest, SpaceWithOneAntennaAsksForASecond) {
  composePlot(v);
  v.compositionCount = 0;
  // The prompt waits for keys; the test driver has none, which ends the run there.
  EXPECT_THROW(switchAntennas(v), InputClosed);
  EXPECT_EQ(v.view.comparisonLoaded, kTrue);
  expectShown(1);
  EXPECT_EQ(cells(5, 1, 15, 1), "Comparison plot");
  EXPECT_EQ(v.compositionCount, 0);
  EXPECT_EQ(titleOnPage(0), "First");
}

}  // namespace
}  // namespace lobeview::testing
