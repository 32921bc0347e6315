// Drawing tests on page 0 in the graphics mode, looking at page memory and the text shadow. A drawing step needs
// only what it draws with and what it reads: DrawTest holds exactly that (DrawContext) and no viewer; the tests of
// composition, which is viewer control's, use ViewerDrawTest over a whole Viewer. Both are reached as v.surface,
// v.plotter, v.view and v.working.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "control/viewer.h"
#include "display/display_surface.h"
#include "draw/plotter.h"
#include "draw/view_state.h"
#include "plotfile/antenna_plot.h"
#include "support/named_cases.h"
#include "support/test_support.h"

namespace lobeview::testing {

// pi/180 as start-up makes it: the arctangent of 1, times 4, divided by 180, each step kept as a single.
float singleDegreesToRadians();

// What a drawing step is given: the surface and the plotter it draws with, the view state and the working record
// it reads.
struct DrawContext {
  explicit DrawContext(TextConsole& console) : surface(console), plotter(surface) {}
  DisplaySurface surface;
  Plotter plotter;
  ViewState view;
  AntennaPlot working;
};

// 64-bit FNV-1a over both pages and both text shadows.
std::uint64_t pageDigest(const DisplaySurface& surface);
template <typename Context>
std::uint64_t pageDigest(const Context& v) {
  return pageDigest(v.surface);
}

// Polar or rectangular frame, the window of the given sweep, on a cleared page.
void preparePolar(Plotter& plotter, ViewState& view, bool logScale, int sweepDegrees);
void prepareRectangular(Plotter& plotter, ViewState& view, float cutoffDb);

// Text cells as written, code page 437 codes; a cell never written since it was cleared reads as code 0.
std::string shadowCells(const DisplaySurface& surface, int row, int column, int length, int page);
int litOutsideOf(const DisplaySurface& surface, int left, int top, int right, int bottom, int page);

template <typename Context>
class BasicDrawTest : public ::testing::Test {
 protected:
  StringConsole console;
  NullDriver driver;
  Context v{console};

  BasicDrawTest() {
    v.plotter.degreesToRadians = singleDegreesToRadians();
    v.surface.attachDriver(&driver);
    v.surface.enterGraphicsMode(0, 0);
  }

  void polar(bool logScale, int sweepDegrees = 360) { preparePolar(v.plotter, v.view, logScale, sweepDegrees); }
  void rectangular(float cutoffDb) { prepareRectangular(v.plotter, v.view, cutoffDb); }

  bool lit(int x, int y, int page = 0) const { return v.surface.pixel(page, x, y); }
  int litCount(int page = 0) const { return litOutside(0, 0, -1, -1, page); }
  int litInColumn(int x, int page = 0) const {
    int n = 0;
    for (int y = 0; y < kPageHeight; ++y) n += lit(x, y, page);
    return n;
  }
  int litInRow(int y, int page = 0) const {
    int n = 0;
    for (int x = 0; x < kPageWidth; ++x) n += lit(x, y, page);
    return n;
  }
  // Lit pixels outside the rectangle (left, top)-(right, bottom).
  int litOutside(int left, int top, int right, int bottom, int page = 0) const {
    return litOutsideOf(v.surface, left, top, right, bottom, page);
  }
  std::string cells(int row, int column, int length, int page = 0) const {
    return shadowCells(v.surface, row, column, length, page);
  }
  // A whole row with the never-written cells as blanks and the trailing blanks dropped.
  std::string rowText(int row, int page = 0) const {
    std::string text = cells(row, 1, kTextColumns, page);
    for (char& c : text) {
      if (c == '\0') c = ' ';
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

using DrawTest = BasicDrawTest<DrawContext>;
using ViewerDrawTest = BasicDrawTest<Viewer>;

}  // namespace lobeview::testing
