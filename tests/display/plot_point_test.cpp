// plotPoint against the mapping written out with std::nearbyint: the same pixel, or none, for points on the halves
// at the viewport's edges, for spans of either parity, and for points that are not numbers or lie far out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

struct Viewport {
  const char* name;
  int left, top, right, bottom;
};

// Even and odd spans across and down: a half pixel past an even span rounds back into the viewport, past an odd
// one it rounds out.
constexpr Viewport kViewports[] = {
    {"polarFrame", 103, 1, 633, 347},
    {"rectangularFrame", 58, 21, 697, 301},
    {"oddBoth", 10, 10, 21, 15},
};

// The pixel a point lights, or (-1, -1) for none: x offset (x - xmin) * Sx and y offset (ymax - y) * Sy rounded
// half to even, inside the viewport or nothing. Without a window xmin = ymax = 0, Sx = 1 and y grows downward.
struct Expected {
  int x = -1, y = -1;
};
Expected expectedPixel(const Viewport& vp, bool window, float xmin, float ymax, float sx, float sy, float x, float y) {
  const double fx = window ? (double(x) - double(xmin)) * double(sx) : double(x);
  const double fy = window ? (double(ymax) - double(y)) * double(sy) : double(y);
  if (std::isnan(fx) || std::isnan(fy)) return {};
  const double px = std::nearbyint(fx), py = std::nearbyint(fy);
  if (px < 0 || px > vp.right - vp.left || py < 0 || py > vp.bottom - vp.top) return {};
  return {vp.left + static_cast<int>(px), vp.top + static_cast<int>(py)};
}

class PlotPointTest : public ::testing::TestWithParam<Viewport> {
 protected:
  GraphicsSurface g;

  // Plots one point on a cleared page and checks that exactly the expected pixel is lit.
  void check(bool window, float xmin, float ymax, float x, float y) {
    const Viewport& vp = GetParam();
    DisplaySurface& s = g.surface;
    s.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
    s.clearPage();
    s.setViewport(vp.left, vp.top, vp.right, vp.bottom);
    s.plotPoint(x, y);
    const Expected e = expectedPixel(vp, window, xmin, ymax, s.scaleX(), s.scaleY(), x, y);
    if (e.x < 0) {
      EXPECT_EQ(litPixels(s.page(0)), 0) << "x " << x << " y " << y;
    } else {
      EXPECT_EQ(litPixels(s.page(0)), 1) << "x " << x << " y " << y;
      EXPECT_TRUE(s.pixel(0, e.x, e.y)) << "x " << x << " y " << y << " should light " << e.x << ", " << e.y;
    }
  }
};

TEST_P(PlotPointTest, HalvesAtTheEdgesWithoutAWindowRoundHalfToEven) {
  const Viewport& vp = GetParam();
  const float w = float(vp.right - vp.left), h = float(vp.bottom - vp.top);
  const float xs[] = {
      -1.0f,    std::nextafter(-0.5f, -1.0f),    -0.5f,   0.0f, 0.5f, 1.5f, std::nextafter(w + 0.5f, 0.0f),
      w + 0.5f, std::nextafter(w + 0.5f, 2 * w), w + 1.0f};
  const float ys[] = {std::nextafter(-0.5f, -1.0f),   -0.5f,    2.5f,
                      std::nextafter(h + 0.5f, 0.0f), h + 0.5f, std::nextafter(h + 0.5f, 2 * h)};
  for (const float x : xs)
    for (const float y : ys) check(false, 0.0f, 0.0f, x, y);
}

TEST_P(PlotPointTest, NotANumberAndFarPointsLightNothing) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float values[] = {kNaN, kInf, -kInf, 3.0e38f, -3.0e38f, 2.0e9f, -2.0e9f, 3.0f};
  g.surface.setWorldWindow(-1.0f, -1.0f, 1.0f, 1.0f);
  for (const float x : values)
    for (const float y : values) check(true, -1.0f, 1.0f, x, y);
}

// Random points around the viewport in the polar world window, each compared with the written-out mapping; world
// values a few thousandths beyond the edges land on and beside the edge halves.
TEST_P(PlotPointTest, RandomPointsInAWindowLightTheNearbyintPixel) {
  g.surface.setWorldWindow(-1.0f, -0.65f, 1.0f, 1.35f);
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> across(-1.01f, 1.01f), down(-0.66f, 1.36f);
  for (int i = 0; i < 2000; ++i) check(true, -1.0f, 1.35f, across(random), down(random));
}

// A grid of points lights what plotPoint lights for each of its points, over whatever the page holds, and leaves
// the cursor on the last row's last column: columns and rows inside, on the edges' halves and outside, few or many
// (a row's pixels from one byte to the whole row).
TEST_P(PlotPointTest, AGridLightsWhatEachOfItsPointsLights) {
  const Viewport& vp = GetParam();
  std::mt19937 random(20261223);
  std::uniform_real_distribution<float> across(-1.1f, 1.1f), down(-0.7f, 1.4f);
  std::uniform_int_distribution<int> count(1, 100), anyX(0, kPageWidth - 1), anyY(0, kPageHeight - 1);
  for (int round = 0; round < 100; ++round) {
    GraphicsSurface grid, points;
    for (GraphicsSurface* g : {&grid, &points}) {
      g->surface.setViewport(vp.left, vp.top, vp.right, vp.bottom);
      g->surface.setWorldWindow(-1.0f, -0.65f, 1.0f, 1.35f);
    }
    std::vector<float> xs(static_cast<std::size_t>(count(random))), ys(static_cast<std::size_t>(count(random) / 4 + 1));
    for (float& x : xs)
      x = round % 5 == 0 ? -1.0f + 0.5f * static_cast<float>(&x - xs.data()) / 530.0f : across(random);
    for (float& y : ys) y = down(random);
    // Dots already on the page, outside the viewport too.
    for (int i = 0; i < 200; ++i) {
      const int x = anyX(random), y = anyY(random);
      for (GraphicsSurface* g : {&grid, &points}) {
        g->surface.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
        g->surface.plotPoint(static_cast<float>(x), static_cast<float>(y));
        g->surface.setViewport(vp.left, vp.top, vp.right, vp.bottom);
        g->surface.setWorldWindow(-1.0f, -0.65f, 1.0f, 1.35f);
      }
    }
    grid.surface.plotPointGrid(xs, ys);
    for (const float y : ys)
      for (const float x : xs) points.surface.plotPoint(x, y);
    ASSERT_EQ(grid.surface.page(0), points.surface.page(0)) << "round " << round;
    EXPECT_EQ(grid.surface.graphicsCursorX(), points.surface.graphicsCursorX());
    EXPECT_EQ(grid.surface.graphicsCursorY(), points.surface.graphicsCursorY());
  }
}

INSTANTIATE_TEST_SUITE_P(Viewports, PlotPointTest, ::testing::ValuesIn(kViewports), CaseName());

}  // namespace
}  // namespace lobeview::testing
