// The pens of a comparison: each lights the points of the solid pen that its pattern lights, point by point along
// the trace, on every plot kind.
#include "draw/pen_style.h"

#include <gtest/gtest.h>

#include <set>

#include "draw/draw_fixture.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"
#include "draw/rect_trace.h"

namespace lobeview::testing {
namespace {

class PenStyleTest : public DrawTest {};

// A cut at 0 dB throughout lies along the top edge of the rectangular frame. Its points, worked out as the pen
// steps (from each vertex one x step at a time while a whole step is left, then the vertex), are lit where the
// pen's pattern says, counted from the first vertex.
TEST_F(PenStyleTest, EachPenLightsItsPatternAlongAKnownTrace) {
  GainCut flat{};
  for (int pen = 0; pen < kPenCount; ++pen) {
    SCOPED_TRACE(kPens[pen].name);
    rectangular(-50.0f);
    drawRectangularTrace(v.plotter, flat, kPens[pen]);
    const float stepX = v.plotter.frame.stepX;
    std::vector<float> points = {0.0f};
    for (int i = 2; i <= kCutPoints; ++i) {
      const auto end = static_cast<float>(2 * i - 2);
      float cur = static_cast<float>(2 * i - 4);
      while (std::fabs(static_cast<float>(double(end) - double(cur))) >= stepX) {
        cur = static_cast<float>(double(cur) + double(stepX));
        points.push_back(cur);
      }
      points.push_back(end);
    }
    std::set<int> expected;
    for (std::size_t k = 0; k < points.size(); ++k)
      if (penLights(kPens[pen], static_cast<unsigned>(k))) expected.insert(v.surface.mapX(points[k]));
    const int y = v.surface.mapY(0.0f);
    std::set<int> litColumns;
    for (int x = 0; x < kPageWidth; ++x)
      if (lit(x, y)) litColumns.insert(x);
    EXPECT_EQ(litColumns, expected);
    EXPECT_EQ(litInRow(y), litCount());  // nothing off the line
    // The solid pen lights the whole edge; a pattern with gaps leaves gaps.
    if (pen == 0) {
      EXPECT_EQ(litCount(), 697 - 58 + 1);
    } else {
      EXPECT_LT(litCount(), 600);
    }
  }
}

// On a polar trace every pen lights only pixels of the solid pen's trace, and the patterns differ from each other.
TEST_F(PenStyleTest, EveryPenLightsASubsetOfTheSolidTraceAndNoTwoAlike) {
  AntennaPlot plot;
  for (int i = 1; i <= kCutPoints; ++i) plot.azimuthGain[static_cast<std::size_t>(i)] = -0.3f * float(i - 1);
  std::vector<PageBytes> pages;
  for (int pen = 0; pen < kPenCount; ++pen) {
    polar(true);
    drawAzimuthTrace(v.plotter, v.view, plot, kPens[pen]);
    pages.push_back(v.surface.page(0));
  }
  for (int pen = 1; pen < kPenCount; ++pen) {
    for (int i = 0; i < kPageBytes; ++i)
      ASSERT_EQ(pages[static_cast<std::size_t>(pen)][i] & ~pages[0][i], 0) << kPens[pen].name << " byte " << i;
    for (int other = 0; other < pen; ++other) EXPECT_NE(pages[pen], pages[other]) << kPens[pen].name;
  }
}

}  // namespace
}  // namespace lobeview::testing
