// Frames, gain scales and the pen, through the frame values and the pixels they set.
#include "draw/plot_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "draw/draw_fixture.h"

namespace lobeview::testing {
namespace {

using PlotFrameTest = DrawTest;

TEST_F(PlotFrameTest, PenStepsOfBothFrames) {
  usePolarFrame(v.plotter);
  EXPECT_EQ(v.plotter.frame.spanX, 530.0f);
  EXPECT_EQ(v.plotter.frame.spanY, 346.0f);
  EXPECT_NEAR(v.plotter.frame.stepX, 0.0037547, 5e-8);
  EXPECT_NEAR(v.plotter.frame.stepY, 0.0057514, 5e-8);

  v.view.cutoffDb = -50.0f;
  useRectangularFrame(v.plotter, v.view);
  EXPECT_EQ(v.plotter.frame.worldHeight, 50.0f);
  EXPECT_NEAR(v.plotter.frame.stepX, 0.28028, 5e-6);
  EXPECT_NEAR(v.plotter.frame.stepY, 0.17768, 5e-6);

  // A new cutoff re-derives the frame by itself.
  v.view.cutoffDb = -30.0f;
  useRectangularFrame(v.plotter, v.view);
  EXPECT_EQ(v.plotter.frame.worldHeight, 30.0f);
  EXPECT_NEAR(v.plotter.frame.stepY, 0.10661, 5e-6);
}

TEST_F(PlotFrameTest, SelectFrameFollowsThePlotKind) {
  // The rectangular frame takes the cutoff in force, and drawing is clipped to it: a line wider than the plot
  // lights the frame's columns from edge to edge and nothing beside them.
  v.view.polarPlot = kFalse;
  v.view.cutoffDb = -30.0f;
  selectFrame(v.plotter, v.view);
  EXPECT_EQ(v.plotter.frame.worldHeight, 30.0f);
  setPlotWindow(v.plotter, v.view);
  v.surface.drawLine(-20.0f, -15.0f, 200.0f, -15.0f);
  const int rectangularRow = v.surface.mapY(-15.0f);
  EXPECT_EQ(litInRow(rectangularRow), v.plotter.frame.right - v.plotter.frame.left + 1);
  EXPECT_EQ(litOutside(v.plotter.frame.left, 0, v.plotter.frame.right, kPageHeight - 1), 0);

  // Back to the polar frame, whatever the cutoff: its own clip, wider than the circle's window only by rounding.
  v.view.polarPlot = kTrue;
  selectFrame(v.plotter, v.view);
  v.view.sweepDegrees = 360;
  clearPlotPage(v.plotter);
  setPlotWindow(v.plotter, v.view);
  v.surface.drawLine(-3.0f, 0.0f, 3.0f, 0.0f);
  EXPECT_EQ(litInRow(v.surface.mapY(0.0f)), v.plotter.frame.right - v.plotter.frame.left + 1);
  EXPECT_EQ(litOutside(v.plotter.frame.left, 0, v.plotter.frame.right, kPageHeight - 1), 0);
  EXPECT_LT(v.plotter.frame.right - v.plotter.frame.left, 640);  // narrower than the rectangular frame
}

struct RadiusCase {
  const char* name;
  bool logScale;
  float gainDb;
  double radius;
};

class RadiusForGainTest : public DrawTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(RadiusForGainTest, MapsGainToRadius) {
  const RadiusCase& c = GetParam();
  usePolarFrame(v.plotter);
  v.view.logScale = c.logScale ? kTrue : kFalse;
  const double expected = c.radius < 0 ? double(v.plotter.frame.stepX) : c.radius;
  EXPECT_NEAR(radiusForGain(v.plotter, v.view, c.gainDb), expected, 5e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, RadiusForGainTest,
    ::testing::Values(RadiusCase{"log0", true, 0.0f, 1.0}, RadiusCase{"logMinus10", true, -10.0f, 0.5623},
                      RadiusCase{"logMinus20", true, -20.0f, 0.3162}, RadiusCase{"logMinus30", true, -30.0f, 0.1778},
                      RadiusCase{"logMinus40", true, -40.0f, 0.1}, RadiusCase{"logMinus50", true, -50.0f, 0.0562},
                      RadiusCase{"logFloor", true, -100.0f, -1}, RadiusCase{"logAbovePeak", true, 3.0f, 1.18850},
                      RadiusCase{"lin0", false, 0.0f, 1.0}, RadiusCase{"linMinus10", false, -10.0f, 0.8},
                      RadiusCase{"linMinus30", false, -30.0f, 0.4}, RadiusCase{"linMinus40", false, -40.0f, 0.2},
                      RadiusCase{"linMinus50", false, -50.0f, -1}, RadiusCase{"linFloor", false, -60.0f, -1}),
    CaseName());

TEST_F(PlotFrameTest, ScalesAreExactSinglesOfTheirFormulas) {
  // The ring steps of the linear scale come out exact only when 1 + dB/50 is rounded once, from double.
  usePolarFrame(v.plotter);
  v.view.logScale = kFalse;
  EXPECT_EQ(radiusForGain(v.plotter, v.view, -30.0f), 0.4f);
  EXPECT_EQ(radiusForGain(v.plotter, v.view, -40.0f), 0.2f);
  v.view.logScale = kTrue;
  EXPECT_EQ(radiusForGain(v.plotter, v.view, -40.0f), 0.1f);
}

TEST_F(PlotFrameTest, PolarWindowsPutTheCentreOnRow174Or235) {
  polar(true, 360);
  v.surface.plotPoint(0.0f, 0.0f);
  EXPECT_TRUE(lit(368, 174));
  v.surface.plotPoint(1.0f, 1.0f);
  EXPECT_TRUE(lit(633, 1));
  v.surface.plotPoint(-1.0f, -1.0f);
  EXPECT_TRUE(lit(103, 347));
  EXPECT_EQ(litCount(), 3);

  polar(true, 180);
  v.surface.plotPoint(0.0f, 0.0f);
  EXPECT_TRUE(lit(368, 235));
  EXPECT_EQ(litCount(), 1);
}

TEST_F(PlotFrameTest, RectangularWindowRunsFromTheCutoffUpToZero) {
  rectangular(-50.0f);
  v.surface.plotPoint(0.0f, -50.0f);
  v.surface.plotPoint(180.0f, 0.0f);
  EXPECT_TRUE(lit(58, 301));
  EXPECT_TRUE(lit(697, 21));
  EXPECT_EQ(litCount(), 2);
}

TEST_F(PlotFrameTest, ClearPlotPageBlanksTheActivePageOnlyAndRestoresTheFrame) {
  polar(true);
  v.surface.setPages(1, 0);
  v.surface.moveCursor(1, 1);
  v.surface.printText("page one", true);
  v.surface.setViewport(0, 0, 719, 347);
  v.surface.setWorldWindow(0.0f, 0.0f, 719.0f, 347.0f);
  v.surface.plotPoint(5.0f, 5.0f);
  v.surface.setPages(0, 0);
  v.surface.moveCursor(25, 1);
  v.surface.printText("page zero", false);
  v.surface.plotPoint(700.0f, 300.0f);
  const int pageOneLit = litCount(1);

  clearPlotPage(v.plotter);
  EXPECT_EQ(litCount(0), 0);
  EXPECT_EQ(cells(25, 1, 4), std::string(4, '\0'));
  EXPECT_EQ(litCount(1), pageOneLit);
  EXPECT_EQ(cells(1, 1, 8, 1), "page one");

  // The frame's viewport is in force again: a point left of column 103 is clipped.
  setPlotWindow(v.plotter, v.view);
  v.surface.plotPoint(-1.2f, 0.0f);
  v.surface.plotPoint(0.0f, 0.0f);
  EXPECT_EQ(litCount(0), 1);
  EXPECT_TRUE(lit(368, 174));
}

// A world window that makes one pen step about ten pixels, so that every point of a segment is its own pixel.
class PenTest : public DrawTest {
 protected:
  void SetUp() override {
    polar(true);
    v.surface.setWorldWindow(-0.1f, -0.1f, 0.1f, 0.1f);
  }
};

TEST_F(PenTest, SegmentToThePensOwnPositionPlotsOnlyThatPoint) {
  penMoveTo(v.plotter, 0.0f, 0.0f);
  penLineTo(v.plotter, 0.0f, 0.0f);
  EXPECT_EQ(litCount(), 1);
  EXPECT_TRUE(lit(368, 174));
}

TEST_F(PenTest, HorizontalSegmentGetsOnePointPerWholeStepAndItsEnd) {
  const float step = v.plotter.frame.stepX;
  penMoveTo(v.plotter, 0.0f, 0.0f);
  penLineTo(v.plotter, static_cast<float>(2.5 * step), 0.0f);
  // The start, two whole steps and the end, all on the pen's row.
  EXPECT_EQ(litCount(), 4);
  EXPECT_EQ(litInRow(174), 4);
  EXPECT_EQ(v.plotter.frame.penX, static_cast<float>(2.5 * step));
  EXPECT_EQ(v.plotter.frame.penY, 0.0f);
}

TEST_F(PenTest, VerticalSegmentStepsAlongYAtThePensX) {
  const float step = v.plotter.frame.stepY;
  penMoveTo(v.plotter, 0.02f, 0.0f);
  penLineTo(v.plotter, 0.02f, static_cast<float>(-4.0 * step));
  const int column = v.surface.mapX(0.02f);
  EXPECT_EQ(litCount(), 5);
  EXPECT_EQ(litInColumn(column), 5);
}

TEST_F(PenTest, SteepSegmentStepsAlongYAndShallowAlongX) {
  // Six steps of rise against two across: y is the major axis, one point per y step.
  penMoveTo(v.plotter, 0.0f, 0.0f);
  penLineTo(v.plotter, static_cast<float>(2.0 * v.plotter.frame.stepX),
            static_cast<float>(6.0 * v.plotter.frame.stepY));
  EXPECT_EQ(litCount(), 7);
  // Three steps across against one of rise: three points across, then nothing more than the end.
  polar(true);
  v.surface.setWorldWindow(-0.1f, -0.1f, 0.1f, 0.1f);
  penMoveTo(v.plotter, 0.0f, 0.0f);
  penLineTo(v.plotter, static_cast<float>(-3.0 * v.plotter.frame.stepX),
            static_cast<float>(-1.0 * v.plotter.frame.stepY));
  EXPECT_EQ(litCount(), 4);
}

TEST_F(PenTest, PointsOfARisingSegmentFollowTheLine) {
  // Every intermediate point lies on the line from the start, to within a pixel.
  penMoveTo(v.plotter, -0.05f, -0.05f);
  penLineTo(v.plotter, 0.05f, 0.0f);
  int points = 0;
  for (int x = 0; x < kPageWidth; ++x) {
    for (int y = 0; y < kPageHeight; ++y) {
      if (!lit(x, y)) continue;
      ++points;
      const double wx = -0.1 + (x - 103) * 0.2 / 530.0;
      const double wy = 0.1 - (y - 1) * 0.2 / 346.0;
      EXPECT_NEAR(wy, -0.05 + (wx + 0.05) * 0.5, 0.0006) << x << "," << y;
    }
  }
  // 0.1 across is 26.6 pen steps: 26 intermediate points, the start and the end.
  EXPECT_EQ(points, 28);
}

}  // namespace
}  // namespace lobeview::testing
