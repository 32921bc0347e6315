// A viewer in the graphics mode on page 0, for drawing tests that look at page memory and the text shadow.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "control/viewer.h"
#include "support/named_cases.h"
#include "support/test_support.h"

namespace lobeview::testing {

// pi/180 as start-up makes it: the arctangent of 1, times 4, divided by 180, each step kept as a single.
float singleDegreesToRadians();

class DrawTest : public ::testing::Test {
 protected:
  StringConsole console;
  NullDriver driver;
  Viewer v{console};

  DrawTest();

  // Polar or rectangular frame, the window of the given sweep, on a cleared page 0.
  void polar(bool logScale, int sweepDegrees = 360);
  void rectangular(float cutoffDb);

  bool lit(int x, int y, int page = 0) const { return v.surface.pixel(page, x, y); }
  int litCount(int page = 0) const;
  int litInColumn(int x, int page = 0) const;
  int litInRow(int y, int page = 0) const;
  // Lit pixels outside the rectangle (left, top)-(right, bottom).
  int litOutside(int left, int top, int right, int bottom, int page = 0) const;
  // Text cells as written, code page 437 codes; a cell never written since it was cleared reads as code 0.
  std::string cells(int row, int column, int length, int page = 0) const;
  // A whole row with the never-written cells as blanks and the trailing blanks dropped.
  std::string rowText(int row, int page = 0) const;
};

// 64-bit FNV-1a over both pages and both text shadows.
std::uint64_t pageDigest(const Viewer& v);


}  // namespace lobeview::testing
