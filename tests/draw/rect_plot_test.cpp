// The rectangular grid, labels and traces, through page memory and the text shadow.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "draw/draw_fixture.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"

namespace lobeview::testing {
namespace {

// Page column of the dotted levels' first column (2 degrees) and of the 10-degree vertical.
constexpr int kLevelColumn = 65;
constexpr int kTenDegreeColumn = 93;

TEST_F(DrawTest, VerticalsFallOnTheirColumns) {
  // 639 / 180 = 3.55 exactly, but as a single it is 3.5499999523: the products fall just below the half.
  rectangular(-50.0f);
  drawGrid(v.plotter, v.view);
  for (const auto& [column, dots] : {std::pair{93, 51}, std::pair{235, 51}, std::pair{377, 51}, std::pair{697, 51}}) {
    EXPECT_EQ(litInColumn(column), dots) << column;
  }
  // Beside them only the solid bottom axis.
  for (int column : {94, 236, 378}) EXPECT_EQ(litInColumn(column), 1) << column;
  // The left axis is solid from the top edge to the bottom edge.
  EXPECT_EQ(litInColumn(58), 281);
  EXPECT_EQ(litInRow(301), 640);
}

struct CutoffCase {
  const char* name;
  float cutoffDb;
  int levels;              // rows of dots in the 2-degree column, the cutoff's row on the bottom axis included
  bool zeroRow;            // the accumulated levels reach 0 dB exactly
  bool halfDbVerticals;    // dots every 0.5 dB on the verticals, else every 1 dB
  const char* firstLabel;  // row 4
  const char* lastLabel;   // row 22
};

class RectCutoffTest : public DrawTest, public ::testing::WithParamInterface<CutoffCase> {};

TEST_P(RectCutoffTest, GridAndLabelsFollowTheCutoff) {
  const CutoffCase& c = GetParam();
  rectangular(c.cutoffDb);
  drawGrid(v.plotter, v.view);
  // (The cutoff's level lies on the bottom axis, in the same row.)
  EXPECT_EQ(litInColumn(kLevelColumn), c.levels);
  EXPECT_EQ(lit(kLevelColumn, 21), c.zeroRow);
  // The first dot above the cutoff on the 10-degree vertical: half a dB up, or one.
  EXPECT_EQ(lit(kTenDegreeColumn, v.surface.mapY(c.cutoffDb + 0.5f)), c.halfDbVerticals);
  if (c.cutoffDb <= -1.0f) {
    EXPECT_TRUE(lit(kTenDegreeColumn, v.surface.mapY(c.cutoffDb + 1.0f)));
  }

  drawScaleLabels(v.plotter, v.view);
  EXPECT_EQ(cells(4, 1, 5), c.firstLabel);
  EXPECT_EQ(cells(22, 1, static_cast<int>(std::string(c.lastLabel).size())), c.lastLabel);
}

INSTANTIATE_TEST_SUITE_P(
    Cutoffs, RectCutoffTest,
    ::testing::Values(CutoffCase{"minus50", -50.0f, 11, true, false, "  - 5", "  -50"},
                      CutoffCase{"minus30", -30.0f, 11, true, false, "  - 3", "  -30"},
                      // Tenths that add up to just below 0: the last level is still on the top row.
                      CutoffCase{"minus29", -29.0f, 11, true, true, "- 2.9", "-29.0"},
                      // Tenths that overshoot 0: no 0 dB row. The step 2.95 is just above 2.95 as a single.
                      CutoffCase{"minus29point5", -29.5f, 10, false, false, "- 3.0", "-29.5"},
                      CutoffCase{"minus25", -25.0f, 11, true, true, "- 2.5", "-25.0"},
                      // Truncates to -20, a multiple of ten: whole numbers, 20.5 rounding away from zero.
                      CutoffCase{"minus20point5", -20.5f, 11, true, true, "  - 2", "  -21"},
                      // Truncates to 0, also a multiple of ten.
                      CutoffCase{"minus0point5", -0.5f, 10, false, true, "  - 0", "  - 1"},
                      // The tenth label overflows its two positions.
                      CutoffCase{"minus100", -100.0f, 11, true, false, "  -10", "  -%100"}),
    CaseName());

TEST_F(DrawTest, RectangularLabelsNameTheCutAndTheAxes) {
  rectangular(-50.0f);
  drawScaleLabels(v.plotter, v.view);
  const std::string angles =
      "0\xF8     20\xF8     40\xF8     60\xF8     80\xF8    100\xF8    120\xF8    140\xF8    160\xF8    180\xF8";
  EXPECT_EQ(cells(23, 1, 80), "Azim\x10" + std::string(1, '\0') + angles);
  EXPECT_EQ(cells(2, 3, 3), " dB");
  EXPECT_EQ(cells(2, 1, 2), std::string(2, '\0'));

  clearPlotPage(v.plotter);
  v.view.elevationView = kTrue;
  drawScaleLabels(v.plotter, v.view);
  EXPECT_EQ(cells(23, 1, 5), "Elev\x10");
  EXPECT_EQ(cells(23, 80, 1), "\xF8");
}

TEST_F(DrawTest, RectangularLabelRowsAndValues) {
  rectangular(-25.0f);
  drawScaleLabels(v.plotter, v.view);
  const char* expected[] = {"- 2.5", "- 5.0", "- 7.5", "-10.0", "-12.5", "-15.0", "-17.5", "-20.0", "-22.5", "-25.0"};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(cells(2 * i + 2, 1, 5), expected[i - 1]) << i;
  // Odd rows stay empty.
  EXPECT_EQ(cells(5, 1, 5), std::string(5, '\0'));
}

TEST_F(DrawTest, ZeroDbCutRunsAlongTheTopEdge) {
  rectangular(-50.0f);
  v.working.azimuthGain.fill(0.0f);
  drawAzimuthTrace(v.plotter, v.view, v.working);
  EXPECT_EQ(litInRow(21), 640);
  EXPECT_EQ(litCount(), 640);
  EXPECT_EQ(v.plotter.frame.penX, 180.0f);
}

TEST_F(DrawTest, RectangularTraceVertices) {
  rectangular(-50.0f);
  // A slope down to -40 dB at 90 degrees and back up to -10 at 180; 5.6 rows per dB.
  for (int i = 1; i <= kCutPoints; ++i) {
    const int degrees = 2 * (i - 1);
    v.working.elevationGain[i] = degrees <= 90 ? -40.0f * degrees / 90.0f : -40.0f + 30.0f * (degrees - 90) / 90.0f;
  }
  drawElevationTrace(v.plotter, v.view, v.working);
  EXPECT_TRUE(lit(58, 21));
  EXPECT_TRUE(lit(377, 21 + 224));
  EXPECT_TRUE(lit(697, 21 + 56));
  // One point per pen step: every column of the frame has a dot.
  for (int x = 58; x <= 697; ++x) EXPECT_GT(litInColumn(x), 0) << x;
}

TEST_F(DrawTest, RectangularTraceIsCutAtTheBottomEdge) {
  rectangular(-50.0f);
  v.working.azimuthGain.fill(-10.0f);
  v.working.azimuthGain[11] = -60.0f;  // 20 degrees, column 129
  drawAzimuthTrace(v.plotter, v.view, v.working);
  EXPECT_EQ(litInColumn(129), 0);
  // The segments on either side reach the bottom edge and the trace resumes at -10 dB.
  auto bottomEdgeLit = [this](int from, int to) {
    for (int x = from; x <= to; ++x) {
      if (lit(x, 301)) return true;
    }
    return false;
  };
  EXPECT_TRUE(bottomEdgeLit(124, 128));
  EXPECT_TRUE(bottomEdgeLit(130, 134));
  EXPECT_TRUE(lit(697, 77));
  EXPECT_EQ(litOutside(58, 21, 697, 301), 0);
}

}  // namespace
}  // namespace lobeview::testing
