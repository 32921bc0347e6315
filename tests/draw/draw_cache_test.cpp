// The drawing cache changes no pixel. Two viewers take the same keys side by side, one drawing every grid, radius
// and angle afresh, the other from its cache; after every key both pages and both text shadows are the same bytes.
// The keys go through every view of every example, with a second antenna of another kind (free space beside
// ground, so that full and half plots share one cache), relative gain, and cutoff changes that come back to where
// they started, and then all of it once more, when everything comes from the cache, and once with the cache emptied
// before every key.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/portability.h"
#include "control/command_loop.h"
#include "control/composition.h"
#include "control/startup.h"
#include "display/scripted_driver.h"
#include "draw/draw_fixture.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"
#include "plotfile/loader.h"

namespace lobeview::testing {
namespace {

constexpr const char* kExamples[] = {"dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az", "yagi3_20m_fs"};

AntennaPlot example(const std::string& name) {
  std::ifstream in(sourcePath("examples/" + name + ".plt"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  AntennaPlot plot;
  parsePlotFile(text.str(), plot);
  return plot;
}

// A viewer in the graphics mode with two antennas loaded and drawn.
struct Side {
  StringConsole console;
  NullDriver driver;
  ScriptedDriver scripted{&driver, {}};
  Viewer v{console};

  Side(bool cached, const AntennaPlot& first, const AntennaPlot& second) {
    v.plotter.cache.enabled = cached;
    v.plotter.degreesToRadians = singleDegreesToRadians();
    v.surface.attachDriver(&scripted);
    v.surface.enterGraphicsMode(0, 0);
    v.first = first;
    v.second = second;
    v.view.comparisonLoaded = kTrue;
    selectFrame(v.plotter, v.view);
    redrawPlots(v);
  }

  void key(const std::string& key) {
    if (key.rfind("Y", 0) == 0) {
      // Y and the cutoff typed at its prompt: "Y 25" answers 25.
      std::vector<std::string> typed;
      for (const char c : key.substr(2)) typed.emplace_back(1, c);
      typed.emplace_back("\r");
      scripted.setKeys(typed);
      dispatchKey(v, "Y");
    } else {
      dispatchKey(v, key);
    }
  }
};

// The first byte where the two viewers' pages or text shadows differ, or "" when they are the same.
std::string firstDifference(const Viewer& a, const Viewer& b) {
  for (int page = 0; page < 2; ++page) {
    for (int i = 0; i < kPageBytes; ++i) {
      if (a.surface.page(page)[i] != b.surface.page(page)[i])
        return "page " + std::to_string(page) + " byte " + std::to_string(i);
    }
    for (std::size_t i = 0; i < a.surface.textShadow(page).size(); ++i) {
      if (a.surface.textShadow(page)[i] != b.surface.textShadow(page)[i])
        return "text shadow " + std::to_string(page) + " cell " + std::to_string(i);
    }
  }
  return "";
}

// Polar: linear, elevation, logarithmic, a flip, relative gain, azimuth. Rectangular: cutoffs -25, -29 (half-dB
// verticals), -20.5 (tenths that do not add up to 0), elevation, a flip, more cutoffs than the cache has room for
// grids, -50 again, relative gain off; then polar again.
const std::vector<std::string> kKeys = {"L", "\r",   "L",    " ",    "N",    "\r", "P", "Y 25", "Y 29", "\r", "Y 20.5",
                                        " ", "Y 40", "Y 60", "Y 35", "Y 50", "\r", "N", "P",    "L",    " ",  "\r"};

TEST(DrawCache, CachedPagesAreTheUncachedPagesAfterEveryKey) {
  constexpr int kExampleCount = sizeof kExamples / sizeof kExamples[0];
  for (int i = 0; i < kExampleCount; ++i) {
    const std::string firstName = kExamples[i];
    const std::string secondName = kExamples[(i + 1) % kExampleCount];
    SCOPED_TRACE(firstName + " beside " + secondName);
    const AntennaPlot first = example(firstName);
    const AntennaPlot second = example(secondName);
    Side uncached(false, first, second);
    Side cached(true, first, second);
    ASSERT_EQ(firstDifference(uncached.v, cached.v), "") << "after the first plots";
    // Round 3 empties the cache before every key, as the first composition of each kind in a new run finds it.
    for (int round = 1; round <= 3; ++round) {
      for (const std::string& key : kKeys) {
        if (round == 3) {
          DrawCache& cache = cached.v.plotter.cache;
          cache.forget();
          for (const RecordedGrid& grid : cache.grids) ASSERT_TRUE(grid.lastUse == 0 && grid.pixels.empty());
          for (const CutRadii& cut : cache.radii) ASSERT_EQ(cut.lastUse, 0u);
          ASSERT_FALSE(cache.anglesKnown || cache.levelLabels.known);
        }
        uncached.key(key);
        cached.key(key);
        ASSERT_EQ(firstDifference(uncached.v, cached.v), "") << "round " << round << ", key \"" << key << "\"";
      }
    }
    EXPECT_GT(cached.v.plotter.cache.uses, 0u);
  }
}

// A grid replayed onto a page that is not blank lights its pixels over what is there, as drawing it would.
TEST(DrawCache, AGridFromTheCacheAddsItsPixelsToWhatThePageHolds) {
  for (const bool polar : {true, false}) {
    SCOPED_TRACE(polar ? "polar" : "rectangular");
    StringConsole console;
    NullDriver driver;
    Viewer reference(console), cached(console);
    reference.plotter.cache.enabled = false;
    for (Viewer* v : {&reference, &cached}) {
      v->plotter.degreesToRadians = singleDegreesToRadians();
      v->surface.attachDriver(&driver);
      v->surface.enterGraphicsMode(0, 0);
      v->view.polarPlot = polar ? kTrue : kFalse;
      v->view.sweepDegrees = 360;
      selectFrame(v->plotter, v->view);
      clearPlotPage(v->plotter);
      setPlotWindow(v->plotter, v->view);
      drawGrid(v->plotter, v->view);  // the cached viewer records the grid here
      clearPlotPage(v->plotter);
      v->surface.moveCursor(12, 30);
      v->surface.printText("\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", false);  // solid blocks under the grid
      v->surface.drawLine(-1.0f, -1.0f, 1.0f, 1.0f);
      drawGrid(v->plotter, v->view);
    }
    EXPECT_EQ(firstDifference(reference, cached), "");
  }
}

// The grids worked out ahead of time are the polar grids of both scales and both sweeps and the rectangular grid of
// the start's cutoff, each exactly the grid the
// drawing code draws afresh with start-up's pi/180, graphics cursor included. A composition that finds its grid
// there records nothing. When this fails, the drawing has changed: write the table anew (tools/make_grid_tables.cpp).
TEST(DrawCache, EveryBuiltInGridIsTheGridDrawnAfresh) {
  EXPECT_EQ(builtInGrids().size(), 5u);
  struct Kind {
    Flag polar, logScale;
    std::int16_t sweep;
  };
  constexpr Kind kKinds[] = {
      {kTrue, kTrue, 360}, {kTrue, kTrue, 180}, {kTrue, kFalse, 360}, {kTrue, kFalse, 180}, {kFalse, kTrue, 0}};
  for (const Kind& kind : kKinds) {
    const Flag logScale = kind.logScale;
    const std::int16_t sweep = kind.sweep;
    SCOPED_TRACE(std::string(kind.polar == kFalse ? "rectangular, -50 dB"
                             : logScale != kFalse ? "log"
                                                  : "linear") +
                 ", sweep " + std::to_string(sweep));
    StringConsole console;
    NullDriver driver;
    Viewer drawn(console), builtIn(console);
    drawn.plotter.cache.enabled = false;
    for (Viewer* v : {&drawn, &builtIn}) {
      v->plotter.degreesToRadians = computeDegreesToRadians();
      v->surface.attachDriver(&driver);
      v->surface.enterGraphicsMode(0, 0);
      v->view.polarPlot = kind.polar;
      v->view.logScale = logScale;
      selectFrame(v->plotter, v->view);
      clearPlotPage(v->plotter);
      v->view.sweepDegrees = sweep;
      setPlotWindow(v->plotter, v->view);
      drawGrid(v->plotter, v->view);
    }
    EXPECT_EQ(firstDifference(drawn, builtIn), "");
    EXPECT_EQ(bitCast<std::uint32_t>(drawn.surface.graphicsCursorX()),
              bitCast<std::uint32_t>(builtIn.surface.graphicsCursorX()));
    EXPECT_EQ(bitCast<std::uint32_t>(drawn.surface.graphicsCursorY()),
              bitCast<std::uint32_t>(builtIn.surface.graphicsCursorY()));
    for (const RecordedGrid& grid : builtIn.plotter.cache.grids) EXPECT_EQ(grid.lastUse, 0u) << "drawn, not built in";
  }
}

// The sample angles worked out ahead of time are, bit for bit, the sines and cosines worked out with start-up's
// pi/180, and a composition with any other pi/180 works its own out. When this fails, write the table anew
// (tools/make_grid_tables.cpp --angles).
TEST(DrawCache, TheBuiltInSampleAnglesAreTheAnglesWorkedOut) {
  StringConsole console;
  DisplaySurface surface(console);
  Plotter afresh(surface), builtIn(surface);
  afresh.cache.builtIn = false;
  afresh.degreesToRadians = builtIn.degreesToRadians = computeDegreesToRadians();
  const SampleAngles& expected = sampleAngles(afresh);
  const SampleAngles& table = sampleAngles(builtIn);
  ASSERT_EQ(&table, builtInSampleAngles(computeDegreesToRadians()));
  for (int i = 1; i <= kCutPoints; ++i) {
    EXPECT_EQ(bitCast<std::uint64_t>(table.sin[i]), bitCast<std::uint64_t>(expected.sin[i])) << "sample " << i;
    EXPECT_EQ(bitCast<std::uint64_t>(table.cos[i]), bitCast<std::uint64_t>(expected.cos[i])) << "sample " << i;
  }
  const float other = std::nextafter(computeDegreesToRadians(), 1.0f);
  EXPECT_EQ(builtInSampleAngles(other), nullptr);
  builtIn.degreesToRadians = other;
  EXPECT_EQ(bitCast<std::uint64_t>(sampleAngles(builtIn).sin[2]),
            bitCast<std::uint64_t>(std::sin(double(sampleAngle(builtIn, 2)))));
}

}  // namespace
}  // namespace lobeview::testing
