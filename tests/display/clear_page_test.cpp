// clearPage over viewports of every shape, whole-width bands included: exactly the viewport's pixels go dark and
// exactly the cells wholly inside it are forgotten, on a page that was lit and written all over.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

struct Box {
  int left, top, right, bottom;
};

void fillPage(DisplaySurface& s) {
  s.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
  s.setWorldWindow(0.0f, 0.0f, float(kPageWidth - 1), float(kPageHeight - 1));  // a world unit is a pixel
  // Text first: its cells blank their pixels, the lines below light them again.
  for (int row = 1; row <= kTextRows; ++row) {
    s.moveCursor(row, 1);
    s.printText(std::string(kTextColumns, 'x'), false);
  }
  for (int y = 0; y < kPageHeight; ++y) s.drawLine(0.0f, float(y), float(kPageWidth - 1), float(y));
}

void expectClearedExactly(const DisplaySurface& s, const Box& b) {
  int wrongPixels = 0;
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x) {
      const bool inside = x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
      if (s.pixel(0, x, y) == inside) ++wrongPixels;
    }
  EXPECT_EQ(wrongPixels, 0) << b.left << "," << b.top << " - " << b.right << "," << b.bottom;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const int cellTop = (row - 1) * kCellHeight, cellBottom = std::min(row * kCellHeight, kPageHeight) - 1;
      const int cellLeft = (column - 1) * kCellWidth, cellRight = column * kCellWidth - 1;
      const bool whole = cellLeft >= b.left && cellRight <= b.right && cellTop >= b.top && cellBottom <= b.bottom;
      EXPECT_EQ(s.textShadow(0)[(row - 1) * kTextColumns + column - 1], whole ? 0 : 'x')
          << "row " << row << " column " << column << " box " << b.left << "," << b.top << " - " << b.right << ","
          << b.bottom;
    }
  }
}

TEST(ClearPage, NamedViewports) {
  const Box boxes[] = {
      {0, 0, kPageWidth - 1, kPageHeight - 1},  // the whole page
      {0, 5, kPageWidth - 1, 330},              // whole width, every bank starting and ending at a different row
      {0, 14, kPageWidth - 1, 27},              // whole width, exactly text row 2
      {0, 336, kPageWidth - 1, 347},            // whole width, text row 25 (12 pixel rows)
      {0, 7, kPageWidth - 1, 8},                // whole width, two pixel rows in two banks
      {1, 0, kPageWidth - 1, kPageHeight - 1},  // all but the first column
      {103, 1, 633, 347},                       // the polar frame
      {58, 21, 697, 301},                       // the rectangular frame
      {9, 14, 17, 27},                          // exactly one cell
      {10, 14, 17, 27},                         // one cell less a column: no cell whole
      {700, 300, 719, 347},                     // the bottom-right corner
  };
  for (const Box& b : boxes) {
    GraphicsSurface g;
    fillPage(g.surface);
    g.surface.setViewport(b.left, b.top, b.right, b.bottom);
    g.surface.clearPage();
    expectClearedExactly(g.surface, b);
  }
}

TEST(ClearPage, RandomViewports) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> xs(0, kPageWidth - 1), ys(0, kPageHeight - 1), coin(0, 2);
  GraphicsSurface g;
  for (int i = 0; i < 40; ++i) {
    Box b{xs(random), ys(random), xs(random), ys(random)};
    if (coin(random) == 0) b = {0, b.top, kPageWidth - 1, b.bottom};  // whole width
    if (b.left == b.right) b.right = b.left == 0 ? 1 : 0;
    if (b.top == b.bottom) b.bottom = b.top == 0 ? 1 : 0;
    if (b.left > b.right) std::swap(b.left, b.right);
    if (b.top > b.bottom) std::swap(b.top, b.bottom);
    fillPage(g.surface);
    g.surface.setViewport(b.left, b.top, b.right, b.bottom);
    g.surface.clearPage();
    expectClearedExactly(g.surface, b);
  }
}

}  // namespace
}  // namespace lobeview::testing
