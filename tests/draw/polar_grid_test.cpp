// The polar grid and ring labels, through page memory and the text shadow.
#include "draw/polar_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "draw/draw_fixture.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"

namespace lobeview::testing {
namespace {

struct RingCase {
  const char* name;
  bool logScale;
  float gainDb;
  int dots360;  // dots of the full circle; the last falls on the first
  int dots180;  // dots of the upper half, the last on the left horizon
};

class PolarRingTest : public DrawTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(PolarRingTest, DotCountsOfBothSweeps) {
  const RingCase& c = GetParam();
  polar(c.logScale, 360);
  drawPolarRing(v.plotter, v.view, radiusForGain(v.plotter, v.view, c.gainDb));
  EXPECT_EQ(litCount(), c.dots360 - 1);

  polar(c.logScale, 180);
  drawPolarRing(v.plotter, v.view, radiusForGain(v.plotter, v.view, c.gainDb));
  EXPECT_EQ(litCount(), c.dots180);
  // Nothing below the horizon.
  EXPECT_EQ(litOutside(0, 0, kPageWidth - 1, 235), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, PolarRingTest,
    ::testing::Values(RingCase{"log0", true, 0.0f, 361, 181}, RingCase{"logMinus40", true, -40.0f, 37, 19},
                      RingCase{"lin0", false, 0.0f, 361, 181}, RingCase{"linMinus10", false, -10.0f, 289, 145},
                      RingCase{"linMinus30", false, -30.0f, 145, 73}, RingCase{"linMinus40", false, -40.0f, 73, 37}),
    CaseName());

struct DotCase {
  const char* name;
  bool logScale;
  float gainDb;
  int x;
  int y;
};

class RingDotTest : public DrawTest, public ::testing::WithParamInterface<DotCase> {};

// Where a ring's dots fall on the axes (at whole multiples of its angular step), worked out by hand from the
// 265 x 173 pixels per world unit of the full window.
TEST_P(RingDotTest, RingCrossesTheAxesAtItsPixel) {
  const DotCase& c = GetParam();
  polar(c.logScale, 360);
  drawPolarRing(v.plotter, v.view, radiusForGain(v.plotter, v.view, c.gainDb));
  EXPECT_TRUE(lit(c.x, c.y));
}

INSTANTIATE_TEST_SUITE_P(Dots, RingDotTest,
                         ::testing::Values(DotCase{"log0Right", true, 0.0f, 633, 174},
                                           DotCase{"log0Top", true, 0.0f, 368, 1},
                                           DotCase{"log0Left", true, 0.0f, 103, 174},
                                           DotCase{"log0Bottom", true, 0.0f, 368, 347},
                                           DotCase{"log0At45", true, 0.0f, 555, 52},
                                           // 0.31623 x 265 = 83.80 and 0.31623 x 173 = 54.71
                                           DotCase{"logMinus20Right", true, -20.0f, 452, 174},
                                           // 0.8 x 265 = 212 and 0.8 x 173 = 138.4
                                           DotCase{"linMinus10Right", false, -10.0f, 580, 174},
                                           DotCase{"linMinus10Top", false, -10.0f, 368, 36},
                                           DotCase{"linMinus10Bottom", false, -10.0f, 368, 312}),
                         CaseName());

TEST_F(DrawTest, FullCircleSpokesAndTicks) {
  // 12 spokes of 50 dots and 24 tick angles of 12 (logarithmic) or 16 (linear) dots, each its own pixel.
  polar(true, 360);
  drawPolarSpokes(v.plotter, v.view);
  EXPECT_EQ(litCount(), 12 * 50 + 24 * 12);
  // The spoke at 0 degrees runs up the vertical axis from the -30 dB ring (0.17783 x 173 = 30.76 rows above the
  // centre) to the top; the one at 90 degrees along the horizontal axis to the right edge.
  EXPECT_TRUE(lit(368, 143));
  EXPECT_TRUE(lit(368, 1));
  EXPECT_FALSE(lit(368, 144));
  EXPECT_TRUE(lit(633, 174));
  EXPECT_TRUE(lit(415, 174));

  polar(false, 360);
  drawPolarSpokes(v.plotter, v.view);
  EXPECT_EQ(litCount(), 12 * 50 + 24 * 16);
  // The linear spokes start at the -40 dB ring, 0.2 x 173 = 34.6 rows above the centre.
  EXPECT_TRUE(lit(368, 139));
}

TEST_F(DrawTest, HalfPlotSpokesTicksAndHorizon) {
  // 7 spokes, 12 tick angles and the horizon dots between the two horizontal spokes: 22 logarithmic, 25 linear.
  polar(true, 180);
  drawPolarSpokes(v.plotter, v.view);
  EXPECT_EQ(litCount(), 7 * 50 + 12 * 12 + 22);
  EXPECT_EQ(litInRow(235), 2 * 50 + 22);
  EXPECT_EQ(litOutside(0, 0, kPageWidth - 1, 235), 0);
  // The horizon dots run from just right of the left spoke's inner end (column 321) to 0.1913, column 419,
  // just beyond the right spoke's inner end at column 415.
  EXPECT_TRUE(lit(321, 235));
  EXPECT_TRUE(lit(325, 235));
  EXPECT_TRUE(lit(419, 235));

  polar(false, 180);
  drawPolarSpokes(v.plotter, v.view);
  EXPECT_EQ(litCount(), 7 * 50 + 12 * 16 + 25);
  EXPECT_EQ(litInRow(235), 2 * 50 + 25);
}

TEST_F(DrawTest, PolarGridIsRingsThenSpokes) {
  polar(true, 360);
  drawGrid(v.plotter, v.view);
  const std::uint64_t grid = pageDigest(v);
  polar(true, 360);
  for (float g : {0.0f, -10.0f, -20.0f, -30.0f, -40.0f})
    drawPolarRing(v.plotter, v.view, radiusForGain(v.plotter, v.view, g));
  drawPolarSpokes(v.plotter, v.view);
  EXPECT_EQ(pageDigest(v), grid);
}

struct LabelCase {
  const char* name;
  int sweep;
  bool elevation;
  bool logScale;
  std::vector<std::tuple<int, int, std::string>> labels;  // row, column, text
};

class PolarLabelTest : public DrawTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(PolarLabelTest, LabelsStandBesideTheirRings) {
  const LabelCase& c = GetParam();
  polar(c.logScale, c.sweep);
  v.view.elevationView = c.elevation ? kTrue : kFalse;
  drawScaleLabels(v.plotter, v.view);
  int written = 0;
  for (const auto& [row, column, text] : c.labels) {
    EXPECT_EQ(cells(row, column, static_cast<int>(text.size())), text) << row << "," << column;
    written += static_cast<int>(text.size());
  }
  // Nothing else is written.
  int cellsWritten = 0;
  for (std::uint8_t code : v.surface.textShadow(0)) cellsWritten += code != 0;
  EXPECT_EQ(cellsWritten, written);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PolarLabelTest,
    ::testing::Values(
        LabelCase{"halfLog", 180, true, true, {{18, 43, "-40-30 -20    -10"}}},
        LabelCase{"halfLinear", 180, true, false, {{18, 46, "-40   -30   -20   -10"}}},
        // Any sweep but 360 takes the half-plot rows, whatever the view.
        LabelCase{"halfLogAzimuthView", 180, false, true, {{18, 43, "-40-30 -20    -10"}}},
        LabelCase{"elevationLog", 360, true, true, {{13, 43, "-40-30"}, {13, 50, "-20"}, {13, 57, "-10"}}},
        LabelCase{
            "elevationLinear", 360, true, false, {{13, 46, "-40"}, {13, 52, "-30"}, {13, 58, "-20"}, {13, 64, "-10"}}},
        LabelCase{"azimuthLog", 360, false, true, {{6, 40, "-10"}, {9, 40, "-20"}, {11, 40, "-30"}, {12, 40, "-40"}}},
        LabelCase{"azimuthLinear", 360, false, false, {{3, 40, "-10"}, {8, 40, "-30"}}}),
    CaseName());

}  // namespace
}  // namespace lobeview::testing
