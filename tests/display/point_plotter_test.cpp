// The pen's road into page memory (PointPlotter) and the replay of recorded pixels (lightPixels) against
// plotPoint: the same pixels, the same graphics cursor, and a changed page only where a pixel was lit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

struct Point {
  float x, y;
};

// Points in and around the half-plot window, the edge halves, and points that are not numbers or lie far out.
std::vector<Point> testPoints() {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::vector<Point> points = {{kNaN, 0.0f},    {0.0f, kNaN},    {kInf, 0.5f},  {-kInf, 0.5f},
                               {0.5f, 3.0e38f}, {-1.0f, -0.65f}, {1.0f, 1.35f}, {std::nextafter(1.0f, 2.0f), 1.35f}};
  std::mt19937 random(77);
  std::uniform_real_distribution<float> across(-1.02f, 1.02f), down(-0.67f, 1.37f);
  for (int i = 0; i < 3000; ++i) points.push_back({across(random), down(random)});
  return points;
}

void polarHalfPlot(DisplaySurface& s) {
  s.setViewport(103, 1, 633, 347);
  s.setWorldWindow(-1.0f, -0.65f, 1.0f, 1.35f);
}

TEST(PointPlotter, LightsWhatPlotPointLightsAndLeavesTheCursorOnTheLastPoint) {
  GraphicsSurface one, run;
  polarHalfPlot(one.surface);
  polarHalfPlot(run.surface);
  const std::vector<Point> points = testPoints();
  for (const Point& p : points) one.surface.plotPoint(p.x, p.y);
  {
    DisplaySurface::PointPlotter plot(run.surface);
    for (const Point& p : points) plot.plot(p.x, p.y);
  }
  EXPECT_EQ(run.surface.page(0), one.surface.page(0));
  EXPECT_GT(litPixels(run.surface.page(0)), 1000);
  EXPECT_EQ(run.surface.graphicsCursorX(), one.surface.graphicsCursorX());
  EXPECT_EQ(run.surface.graphicsCursorY(), one.surface.graphicsCursorY());
}

TEST(PointPlotter, ThePageIsPresentedAgainOnlyWhenAPixelWasLit) {
  GraphicsSurface g;
  DisplaySurface& s = g.surface;
  polarHalfPlot(s);
  s.present();
  const int presents = g.driver.presents;
  {
    DisplaySurface::PointPlotter plot(s);
    plot.plot(5.0f, 5.0f);  // outside the viewport
  }
  s.present();
  EXPECT_EQ(g.driver.presents, presents);
  {
    DisplaySurface::PointPlotter plot(s);
    plot.plot(0.0f, 0.0f);
  }
  s.present();
  EXPECT_EQ(g.driver.presents, presents + 1);
}

TEST(LightPixels, SetsTheRecordedBitsOverThePageAndMovesTheCursor) {
  GraphicsSurface g;
  DisplaySurface& s = g.surface;
  s.plotPoint(0.0f, 0.0f);  // pixel (0, 0): bit 7 of byte 0
  s.present();
  const int presents = g.driver.presents;
  const LitByte recorded[] = {{0, 0x01}, {8192, 0x80}, {kPageBytes - 1, 0xFF}};
  s.lightPixels(recorded, 2.5f, -1.0f);
  EXPECT_EQ(s.page(0)[0], 0x81);
  EXPECT_TRUE(s.pixel(0, 0, 1));  // bank 1 starts at byte 8192
  EXPECT_EQ(s.page(0)[kPageBytes - 1], 0xFF);
  EXPECT_EQ(litPixels(s.page(0)), 2 + 1 + 8);
  EXPECT_EQ(s.graphicsCursorX(), 2.5f);
  EXPECT_EQ(s.graphicsCursorY(), -1.0f);
  s.present();
  EXPECT_EQ(g.driver.presents, presents + 1);
}

// The rectangular frame's scale factor is 639 / 180, 3.55 as a single: 10 degrees is 35.4999995 pixels and rounds
// to column 58 + 35. With the unrounded 3.55 of the double quotient it would be exactly 35.5 and round to 36.
TEST(ViewportAndWindow, AViewportSetUnderAWindowMapsWithTheSingleScaleFactors) {
  GraphicsSurface g;
  DisplaySurface& s = g.surface;
  s.setViewport(58, 21, 697, 301);
  s.setWorldWindow(0.0f, -50.0f, 180.0f, 0.0f);
  EXPECT_EQ(s.mapX(10.0f), 93);
  s.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
  s.setViewport(58, 21, 697, 301);
  EXPECT_EQ(s.mapX(10.0f), 93);
  s.plotPoint(10.0f, -50.0f);
  EXPECT_TRUE(s.pixel(0, 93, 301));
  EXPECT_EQ(litPixels(s.page(0)), 1);
}

}  // namespace
}  // namespace lobeview::testing
