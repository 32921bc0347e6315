// Polar traces, through the pixels of their vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "draw/draw_fixture.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"

namespace lobeview::testing {
namespace {

// A lopsided azimuth cut: the peak forward, -10 dB at 90 degrees (index 46), -20 dB at the back (index 91).
void lopsidedCut(GainCut& cut) {
  for (int i = 1; i <= kCutPoints; ++i) {
    const int degrees = 2 * (i - 1);
    cut[i] = degrees <= 90 ? -10.0f * degrees / 90.0f : -10.0f - 10.0f * (degrees - 90) / 90.0f;
  }
}

struct VertexCase {
  const char* name;
  bool logScale;
  bool elevation;
  int sweep;
  std::vector<std::pair<int, int>> litPixels;
};

class PolarTraceTest : public DrawTest, public ::testing::WithParamInterface<VertexCase> {};

// Vertex pixels worked out by hand: 265 columns and 173 rows per world unit, the centre at (368, 174) or, in the
// half window, (368, 235).
TEST_P(PolarTraceTest, VerticesLandOnTheirPixels) {
  const VertexCase& c = GetParam();
  polar(c.logScale, c.sweep);
  lopsidedCut(v.working.azimuthGain);
  lopsidedCut(v.working.elevationGain);
  if (c.elevation) {
    drawElevationTrace(v.plotter, v.view, v.working);
  } else {
    drawAzimuthTrace(v.plotter, v.view, v.working);
  }
  for (const auto& [x, y] : c.litPixels) EXPECT_TRUE(lit(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, PolarTraceTest,
    ::testing::Values(
        // Log: -10 dB is 0.56234 (149.02 columns, 97.29 rows), -20 dB 0.31623 (83.80 columns, 54.71 rows).
        VertexCase{"azimuthLog", true, false, 360, {{368, 1}, {517, 174}, {219, 174}, {368, 229}}},
        // Linear: -10 dB is 0.8 (212 columns, 138.4 rows), -20 dB 0.6 (159 columns, 103.8 rows).
        VertexCase{"azimuthLinear", false, false, 360, {{368, 1}, {580, 174}, {156, 174}, {368, 278}}},
        // Elevation: 0 degrees on the right, 90 at the top, 180 on the left; the half plot's centre is row 235.
        VertexCase{"elevationHalfLog", true, true, 180, {{633, 235}, {368, 137}, {284, 235}}},
        VertexCase{"elevationFullLinear", false, true, 360, {{633, 174}, {368, 36}, {368, 312}, {209, 174}}}),
    CaseName());

TEST_F(DrawTest, AzimuthTraceIsMirroredAboutTheVerticalAxis) {
  polar(true, 360);
  lopsidedCut(v.working.azimuthGain);
  drawAzimuthTrace(v.plotter, v.view, v.working);
  // Every vertex of the right half has its mirror image on the left; the curve closes at the top.
  for (int i = 1; i <= kCutPoints; ++i) {
    const float r = radiusForGain(v.plotter, v.view, v.working.azimuthGain[i]);
    const double a = double(i - 1) * 2.0 * double(v.plotter.degreesToRadians);
    const float x = static_cast<float>(double(r) * std::sin(a));
    const float y = static_cast<float>(double(r) * std::cos(a));
    EXPECT_TRUE(lit(v.surface.mapX(x), v.surface.mapY(y))) << i;
    EXPECT_TRUE(lit(v.surface.mapX(-x), v.surface.mapY(y))) << i;
  }
  EXPECT_EQ(v.plotter.frame.penX, 0.0f);
  EXPECT_EQ(v.plotter.frame.penY, 1.0f);
}

TEST_F(DrawTest, AzimuthTraceIgnoresTheSweep) {
  polar(true, 360);
  lopsidedCut(v.working.azimuthGain);
  drawAzimuthTrace(v.plotter, v.view, v.working);
  const PageBytes fullSweep = v.surface.page(0);
  // The left half is drawn, not only the right one that a half sweep would keep.
  EXPECT_GT(litOutside(368, 0, kPageWidth - 1, kPageHeight - 1), 300);
  v.view.sweepDegrees = 180;
  clearPlotPage(v.plotter);
  drawAzimuthTrace(v.plotter, v.view, v.working);
  EXPECT_TRUE(v.surface.page(0) == fullSweep) << "the trace changed with the sweep";
}

TEST_F(DrawTest, ZeroDbCutDrawsTheZeroDbRing) {
  polar(false, 180);
  v.working.elevationGain.fill(0.0f);
  drawElevationTrace(v.plotter, v.view, v.working);
  // The upper half circle from (1, 0) to (-1, 0), nothing below the horizon.
  EXPECT_TRUE(lit(633, 235));
  EXPECT_TRUE(lit(368, 62));
  EXPECT_TRUE(lit(103, 235));
  EXPECT_EQ(litOutside(0, 0, kPageWidth - 1, 235), 0);
  EXPECT_EQ(v.plotter.frame.penX, -1.0f);

  // The full circle closes where it began, on the right.
  polar(false, 360);
  drawElevationTrace(v.plotter, v.view, v.working);
  EXPECT_TRUE(lit(368, 347));
  EXPECT_FLOAT_EQ(v.plotter.frame.penX, 1.0f);
  EXPECT_EQ(v.plotter.frame.penY, 0.0f);
}

TEST_F(DrawTest, DeepNullsPassBesideTheCentre) {
  polar(true, 360);
  v.working.azimuthGain.fill(-100.0f);
  drawAzimuthTrace(v.plotter, v.view, v.working);
  EXPECT_FALSE(lit(368, 174));
  EXPECT_TRUE(lit(368, 173));
  EXPECT_TRUE(lit(369, 174));
  EXPECT_EQ(litOutside(367, 173, 369, 175), 0);
}

TEST_F(DrawTest, GainsAboveThePeakAreClippedAtTheFrame) {
  polar(true, 360);
  v.working.azimuthGain.fill(3.0f);  // radius 1.1885: beyond every edge of the frame
  drawAzimuthTrace(v.plotter, v.view, v.working);
  EXPECT_GT(litCount(), 0);
  EXPECT_EQ(litOutside(103, 1, 633, 347), 0);
  // The top of the curve lies above the frame: the vertical axis stays dark.
  EXPECT_EQ(litInColumn(368), 0);
}

}  // namespace
}  // namespace lobeview::testing
