// The pen steps a segment that lies well inside the viewport without looking at each point, and every other one
// looking at each point. Both must light exactly the pixels of the plain stepping, each point through plotPoint,
// which is kept here as it always was drawn: random traces over both frames, their ends inside, on the edges, just
// outside and far outside the plot, leave the same page, the same graphics cursor and the same pen.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "draw/draw_fixture.h"
#include "draw/plot_frame.h"

namespace lobeview::testing {
namespace {

double sign(float value) { return value > 0.0f ? 1.0 : (value < 0.0f ? -1.0 : 0.0); }

// The pen, one plotPoint per point, each point looked at.
void plainLineTo(Plotter& p, float x, float y) {
  PlotFrame& f = p.frame;
  DisplaySurface& s = p.surface;
  const float dx = static_cast<float>(double(x) - double(f.penX));
  const float dy = static_cast<float>(double(y) - double(f.penY));
  const float stepsY = static_cast<float>(double(dy) / double(f.stepY));
  const float stepsX = static_cast<float>(double(dx) / double(f.stepX));
  // The surface's own mapping, for the look beyond the viewport's edges (a plotter that plots nothing).
  const DisplaySurface::PointPlotter probe(s);
  const pixel_mapping::PointMap& map = probe.map();
  if (std::fabs(stepsY) > std::fabs(stepsX)) {
    const float slope = static_cast<float>(double(dx) / double(dy));
    const float step = static_cast<float>(sign(dy) * double(f.stepY));
    float cur = f.penY;
    for (int n = 1; std::fabs(static_cast<float>(double(cur) - double(y))) >= f.stepY; ++n) {
      const float next = static_cast<float>(double(cur) + double(step));
      if (next == cur) break;
      cur = next;
      s.plotPoint(static_cast<float>(double(f.penX) + (double(cur) - double(f.penY)) * double(slope)), cur);
      if (n % 8 == 0 && map.beyondSameRowEdge(cur, y)) break;
    }
  } else if (dx != 0.0f) {
    const float slope = static_cast<float>(double(dy) / double(dx));
    const float step = static_cast<float>(sign(dx) * double(f.stepX));
    float cur = f.penX;
    for (int n = 1; std::fabs(static_cast<float>(double(x) - double(cur))) >= f.stepX; ++n) {
      const float next = static_cast<float>(double(cur) + double(step));
      if (next == cur) break;
      cur = next;
      s.plotPoint(cur, static_cast<float>(double(f.penY) + (double(cur) - double(f.penX)) * double(slope)));
      if (n % 8 == 0 && map.beyondSameColumnEdge(cur, x)) break;
    }
  }
  s.plotPoint(x, y);
  f.penX = x;
  f.penY = y;
}

struct Frame {
  const char* name;
  bool polar;
  int sweepDegrees;
  float cutoffDb;
  float left, bottom, right, top;  // the window
};

const Frame kFrames[] = {
    {"polarFull", true, 360, -50.0f, -1.0f, -1.0f, 1.0f, 1.0f},
    {"polarHalf", true, 180, -50.0f, -1.0f, -0.65f, 1.0f, 1.35f},
    {"rectangular50", false, 360, -50.0f, 0.0f, -50.0f, 180.0f, 0.0f},
    {"rectangular25", false, 360, -25.0f, 0.0f, -25.0f, 180.0f, 0.0f},
    {"rectangular3", false, 360, -3.0f, 0.0f, -3.0f, 180.0f, 0.0f},
};

class PenPaths : public DrawTest, public ::testing::WithParamInterface<Frame> {
 protected:
  void prepare(DrawContext& c) {
    const Frame& f = GetParam();
    c.plotter.degreesToRadians = singleDegreesToRadians();
    if (f.polar) {
      preparePolar(c.plotter, c.view, true, f.sweepDegrees);
    } else {
      prepareRectangular(c.plotter, c.view, f.cutoffDb);
    }
  }
};

TEST_P(PenPaths, LightWhatThePlainSteppingLights) {
  const Frame& f = GetParam();
  std::mt19937 random(20261223);
  const float width = f.right - f.left, height = f.top - f.bottom;
  // Ends anywhere around the window and a little beyond, on its edges and corners, on the edges' neighbouring
  // singles, or far off.
  std::uniform_real_distribution<float> unit(-0.2f, 1.2f);
  std::uniform_int_distribution<int> kind(0, 9);
  const auto coordinate = [&](float low, float high) {
    switch (kind(random)) {
      case 0:
        return low;
      case 1:
        return high;
      case 2:
        return std::nextafter(low, -INFINITY);
      case 3:
        return std::nextafter(high, INFINITY);
      case 4:
        return static_cast<float>(double(low) - 3.0 * double(high - low));
      default:
        return static_cast<float>(double(low) + double(unit(random)) * double(high - low));
    }
  };
  for (int trace = 0; trace < 300; ++trace) {
    StringConsole console1, console2;
    NullDriver driver1, driver2;
    DrawContext fast(console1), plain(console2);
    fast.surface.attachDriver(&driver1);
    plain.surface.attachDriver(&driver2);
    fast.surface.enterGraphicsMode(0, 0);
    plain.surface.enterGraphicsMode(0, 0);
    prepare(fast);
    prepare(plain);

    std::vector<float> xs, ys;
    const int vertices = 1 + trace % 40;
    for (int i = 0; i < vertices; ++i) {
      xs.push_back(coordinate(f.left, f.right));
      ys.push_back(coordinate(f.bottom, f.top));
    }
    const float startX = static_cast<float>(double(f.left) + double(unit(random)) * double(width));
    const float startY = static_cast<float>(double(f.bottom) + double(unit(random)) * double(height));
    penMoveTo(fast.plotter, startX, startY);
    penMoveTo(plain.plotter, startX, startY);
    // Half the traces as one run of segments, half a segment at a time.
    if (trace % 2 == 0) {
      penLinesTo(fast.plotter, xs, ys);
    } else {
      for (std::size_t i = 0; i < xs.size(); ++i) penLineTo(fast.plotter, xs[i], ys[i]);
    }
    for (std::size_t i = 0; i < xs.size(); ++i) plainLineTo(plain.plotter, xs[i], ys[i]);

    ASSERT_EQ(fast.surface.page(0), plain.surface.page(0)) << "trace " << trace;
    ASSERT_EQ(fast.surface.graphicsCursorX(), plain.surface.graphicsCursorX()) << "trace " << trace;
    ASSERT_EQ(fast.surface.graphicsCursorY(), plain.surface.graphicsCursorY()) << "trace " << trace;
    ASSERT_EQ(fast.plotter.frame.penX, plain.plotter.frame.penX);
    ASSERT_EQ(fast.plotter.frame.penY, plain.plotter.frame.penY);
  }
}

INSTANTIATE_TEST_SUITE_P(Pen, PenPaths, ::testing::ValuesIn(kFrames), CaseName());

}  // namespace
}  // namespace lobeview::testing
