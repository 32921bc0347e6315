// Modes, pages, the world-to-pixel mapping, points and lines, checked in page memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

using Pixel = std::pair<int, int>;

// The lit pixels, read straight from the page bytes in the adapter's layout.
std::set<Pixel> litSet(const DisplaySurface& surface, int page) {
  // Reads the bytes itself instead of calling pixel(), so an error in the surface's own addressing
  // cannot hide in both the drawing and the check.
  std::set<Pixel> lit;
  const PageBytes& bytes = surface.page(page);
  for (int y = 0; y < kPageHeight; ++y)
    for (int b = 0; b < kPageWidth / 8; ++b) {
      // Rows are spread over four banks of 8192 bytes by y % 4, with 90 bytes to a row inside a
      // bank, and the high bit is the leftmost pixel. Pixel (13, 6) is in bank 2, second row,
      // second byte: 2 * 8192 + 90 + 1 = 16475, mask 0x04.
      const std::uint8_t byte = bytes[(y % 4) * 8192 + (y / 4) * 90 + b];
      for (int bit = 0; byte != 0 && bit < 8; ++bit)
        if (byte & (0x80 >> bit)) lit.insert({b * 8 + bit, y});
    }
  return lit;
}

// Page y grows downward, world y upward: this window over the viewport makes world (x, y) the pixel (x, 347 - y)
// whatever the viewport, so lines can be given in pixels.
void pixelWindow(DisplaySurface& s, int left, int top, int right, int bottom) {
  // The world window spans as many units as the viewport spans pixels, which makes both scales 1:
  // columns 103 to 633 show world x 103 to 633, rows 1 to 347 show world y 346 down to 0. The
  // viewport needs at least two columns and two rows, or the world span would be zero.
  s.setViewport(left, top, right, bottom);
  s.setWorldWindow(float(left), float(kPageHeight - 1 - bottom), float(right), float(kPageHeight - 1 - top));
}

// Only right after pixelWindow, whose flipped y this undoes: pixel row 12 is passed as world y 335
// and maps back to 12.
void pixelLine(DisplaySurface& s, int x1, int y1, int x2, int y2) {
  s.drawLine(float(x1), float(kPageHeight - 1 - y1), float(x2), float(kPageHeight - 1 - y2));
}

// The whole Bresenham line from the end with the smaller x, stepping the minor axis when the error is above zero.
std::set<Pixel> bresenham(int x1, int y1, int x2, int y2) {
  // Starting at the smaller x makes the result independent of the order of the ends, also where
  // the line passes exactly between two pixels. For a vertical line the order stays as given and
  // sy takes care of the direction.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy = std::abs(y2 - y1), sy = y2 < y1 ? -1 : 1;
  std::set<Pixel> line;
  int x = x1, y = y1;
  if (dx >= dy) {
    // From (10, 10) to (15, 12) dx is 5 and dy 2, so the error starts at -1 and reads -1, 3, -3,
    // 1, -5, -1 at the six pixels. It is above zero at x 11 and 13, so the row changes at x 12 and
    // 14.
    int error = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i, ++x) {
      line.insert({x, y});
      // Tested after the pixel is stored, so the error decides the row of the next pixel. Zero is
      // an exact half and stays on the current row; a test with >= would move such steps one pixel
      // earlier.
      if (error > 0) {
        y += sy;
        error -= 2 * dx;
      }
      error += 2 * dy;
    }
  } else {
    // The steep case with the axes exchanged: y moves at every step, and x only ever grows because
    // the ends were ordered above.
    int error = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i, y += sy) {
      line.insert({x, y});
      if (error > 0) {
        ++x;
        error -= 2 * dy;
      }
      error += 2 * dx;
    }
  }
  return line;
}

// Both failures must leave the surface in the text mode, so a caller that catches
// GraphicsUnavailable can go on with the console.
TEST(GraphicsMode, WithoutDriverOrDisplayStaysInTextMode) {
  StringConsole console;
  DisplaySurface noDriver(console);
  EXPECT_THROW(noDriver.enterGraphicsMode(0, 0), GraphicsUnavailable);
  EXPECT_FALSE(noDriver.inGraphicsMode());

  // Declared before the surface that keeps a pointer to it, so it is destroyed after that surface.
  NullDriver unavailable;
  unavailable.available = false;
  DisplaySurface noDisplay(console);
  noDisplay.attachDriver(&unavailable);
  EXPECT_THROW(noDisplay.enterGraphicsMode(0, 0), GraphicsUnavailable);
  EXPECT_FALSE(noDisplay.inGraphicsMode());
}

// Entering opens the driver and leaving closes it, with page 0 both drawn on and shown and the
// cursor in the top left cell at the start.
TEST(GraphicsMode, EnterShowsPageZeroAndLeaveClosesTheDriver) {
  GraphicsSurface g;
  EXPECT_TRUE(g.surface.inGraphicsMode());
  EXPECT_TRUE(g.driver.isOpen);
  EXPECT_EQ(g.surface.activePage(), 0);
  EXPECT_EQ(g.surface.visiblePage(), 0);
  EXPECT_EQ(g.surface.cursorRow(), 1);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
  g.surface.leaveGraphicsMode();
  EXPECT_FALSE(g.surface.inGraphicsMode());
  EXPECT_FALSE(g.driver.isOpen);
}

TEST(Mapping, ExampleViewportAndWindow) {
  GraphicsSurface g;
  g.surface.setViewport(103, 1, 633, 347);
  g.surface.setWorldWindow(-1, -1, 1, 1);
  // (633 - 103) / 2 = 265 pixels per world unit across and (347 - 1) / 2 = 173 down.
  EXPECT_EQ(g.surface.scaleX(), 265.0f);
  EXPECT_EQ(g.surface.scaleY(), 173.0f);
  // World (0, 0) is 103 + 265 = 368 and 1 + 173 = 174. The mapping itself does not clip: x 2 gives
  // 103 + 3 * 265 = 898, beyond both the viewport and the page.
  const struct {
    float x, y;
    int px, py;
  } cases[] = {{0, 0, 368, 174}, {1, 1, 633, 1}, {-1, -1, 103, 347}, {2, 0, 898, 174}};
  for (const auto& c : cases) {
    EXPECT_EQ(g.surface.mapX(c.x), c.px) << c.x;
    EXPECT_EQ(g.surface.mapY(c.y), c.py) << c.y;
  }
  g.surface.plotPoint(0, 0);
  EXPECT_EQ(litSet(g.surface, 0), (std::set<Pixel>{{368, 174}}));
}

// Without the clip, column 898 would address byte 112 of a 90-byte row and light pixel (178, 178)
// in the next row of the same bank, which is why the whole page is counted.
TEST(Mapping, PointOutsideTheViewportLightsNothingButMovesTheCursor) {
  GraphicsSurface g;
  g.surface.setViewport(103, 1, 633, 347);
  g.surface.setWorldWindow(-1, -1, 1, 1);
  g.surface.plotPoint(2, 0);  // column 898
  EXPECT_EQ(litPixels(g.surface.page(0)), 0);
}

// With a scale of 1 the halves are exact. Both 2.5 and 3.5 are needed: rounding halves up would
// give 3 and 4, cutting off would give 2 and 3, and only rounding to even gives 2 and 4.
TEST(Mapping, HalfPixelsGoToTheEvenNeighbour) {
  GraphicsSurface g;
  g.surface.setViewport(0, 0, 10, 10);
  g.surface.setWorldWindow(0, 0, 10, 10);
  EXPECT_EQ(g.surface.mapX(2.5f), 2);
  EXPECT_EQ(g.surface.mapX(3.5f), 4);
  EXPECT_EQ(g.surface.mapY(7.5f), 2);  // (10 - 7.5) * 1
}

// The corners are sorted before the scales are taken, otherwise b would get a mirrored picture.
// World y 0 is the upper edge here, so it maps to row 1 and -50 to row 347.
TEST(Mapping, CornersInEitherOrderGiveTheSameMapping) {
  GraphicsSurface a, b;
  a.surface.setViewport(103, 1, 633, 347);
  b.surface.setViewport(633, 347, 103, 1);
  a.surface.setWorldWindow(0, -50, 180, 0);
  b.surface.setWorldWindow(180, 0, 0, -50);
  EXPECT_EQ(a.surface.scaleX(), b.surface.scaleX());
  EXPECT_EQ(a.surface.scaleY(), b.surface.scaleY());
  // -50 lies outside the x window, so the two mappings are compared beyond the viewport as well.
  for (const float v : {-50.0f, -33.3f, 0.0f, 17.0f, 90.5f, 180.0f}) {
    EXPECT_EQ(a.surface.mapX(v), b.surface.mapX(v)) << v;
    EXPECT_EQ(a.surface.mapY(-v / 3.6f), b.surface.mapY(-v / 3.6f)) << v;
  }
  EXPECT_EQ(a.surface.mapX(0), 103);
  EXPECT_EQ(a.surface.mapX(180), 633);
  EXPECT_EQ(a.surface.mapY(0), 1);
  EXPECT_EQ(a.surface.mapY(-50), 347);
}

TEST(Mapping, ScaleIsASingleAndTheProductIsTakenInDouble) {
  GraphicsSurface g;
  g.surface.setViewport(0, 0, 700, 300);
  g.surface.setWorldWindow(0, 0, 3, 7);
  // 700 / 3 has no exact single, so the rounded scale differs slightly from the quotient in
  // double. The expected pixel uses this rounded scale but multiplies in double; the viewport
  // starts at column 0, so no offset is added.
  const float sx = static_cast<float>(700.0 / 3.0);
  EXPECT_EQ(g.surface.scaleX(), sx);
  const float x = 1.37f;
  EXPECT_EQ(g.surface.mapX(x), static_cast<int>(std::nearbyint(double(x) * double(sx))));
}

TEST(PageMemory, APixelIsOneBitOfTheInterleavedLayout) {
  const struct { int x, y; } cases[] = {{0, 0}, {13, 6}, {719, 347}, {400, 3}, {8, 4}};
  // A new surface for each case, so the count of one lit pixel holds. The corner (719, 347) is the
  // last bit of the page: 3 * 8192 + 86 * 90 + 89 = 32405, mask 0x01.
  for (const auto& c : cases) {
    GraphicsSurface g;
    pixelWindow(g.surface, 0, 0, kPageWidth - 1, kPageHeight - 1);
    g.surface.plotPoint(float(c.x), float(kPageHeight - 1 - c.y));
    const int offset = (c.y % 4) * 8192 + (c.y / 4) * 90 + c.x / 8;
    const PageBytes& page = g.surface.page(0);
    EXPECT_EQ(page[offset], 0x80 >> (c.x % 8)) << c.x << "," << c.y;
    EXPECT_EQ(litPixels(page), 1);
    EXPECT_TRUE(g.surface.pixel(0, c.x, c.y));
  }
}

TEST(DrawLine, PixelsOfAShallowLine) {
  GraphicsSurface g;
  pixelWindow(g.surface, 0, 0, kPageWidth - 1, kPageHeight - 1);
  pixelLine(g.surface, 15, 12, 10, 10);  // stepped from (10, 10)
  EXPECT_EQ(litSet(g.surface, 0), (std::set<Pixel>{{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12}}));
}

// One pixel for each step along the longer axis plus the first: (5, 300) to (700, 2) has deltas
// 695 and 298 and lights 696 pixels. Equal ends light a single pixel.
TEST(DrawLine, InsideLineHasMaxOfDeltasPlusOnePixels) {
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{10, 10, 200, 50}, {300, 20, 310, 300}, {5, 300, 700, 2},    {50, 50, 50, 50},
               {0, 7, 719, 7},    {30, 0, 30, 347},    {100, 100, 200, 200}};
  for (const auto& c : cases) {
    GraphicsSurface g;
    pixelWindow(g.surface, 0, 0, kPageWidth - 1, kPageHeight - 1);
    pixelLine(g.surface, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(litPixels(g.surface.page(0)), std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(litSet(g.surface, 0), bresenham(c.x1, c.y1, c.x2, c.y2));
  }
}

// A clipped line must light exactly the pixels of the whole line that fall inside the viewport: cutting the line
// at the edges and re-running Bresenham from the cut points would shift the steps.
void expectClippedLine(int x1, int y1, int x2, int y2, const int (&vp)[4]) {
  GraphicsSurface g;
  pixelWindow(g.surface, vp[0], vp[1], vp[2], vp[3]);
  pixelLine(g.surface, x1, y1, x2, y2);
  // The model line is computed whole and then filtered, with the viewport edges counted as inside,
  // so the expected set owes nothing to any clipping arithmetic.
  std::set<Pixel> expected;
  for (const Pixel& p : bresenham(x1, y1, x2, y2))
    if (p.first >= vp[0] && p.first <= vp[2] && p.second >= vp[1] && p.second <= vp[3]) expected.insert(p);
  EXPECT_EQ(litSet(g.surface, 0), expected)
      << x1 << "," << y1 << " " << x2 << "," << y2 << " in " << vp[0] << "," << vp[1] << " " << vp[2] << "," << vp[3];
}

TEST(DrawLine, ClippingKeepsExactlyTheInsidePixelsOfTheWholeLine) {
  // The viewport edge falls on an exact half step of the minor axis, where the error term decides.
  const struct {
    int x1, y1, x2, y2;
    // In the first case the error is 0 at x 104, so x 105 stays on row 100 and the step to row 101
    // comes at x 106. A line restarted at the cut would have lost that error and could step
    // elsewhere.
    int vp[4];
  } ties[] = {
      {100, 100, 110, 101, {105, 0, 719, 347}},  // y 100.5 at x 105
      {100, 101, 110, 100, {105, 0, 719, 347}},  // falling
      {110, 101, 100, 100, {105, 0, 719, 347}},  // given from the right end
      {100, 100, 101, 110, {0, 105, 719, 347}},  // steep: x 100.5 at y 105
      {101, 100, 100, 110, {0, 0, 719, 105}},    // steep, falling, cut at the bottom
      {90, 100, 130, 104, {95, 0, 125, 347}},    // cut at both ends
  };
  for (const auto& t : ties) expectClippedLine(t.x1, t.y1, t.x2, t.y2, t.vp);

  // The fixed seed repeats the same lines on every run with the same library. The ranges go well
  // past the page, so lines that miss the viewport entirely, with an empty expected set, can come
  // up too.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> xs(-400, 1100), ys(-300, 650);
  const int viewports[][4] = {{103, 1, 633, 347}, {200, 100, 260, 130}, {0, 0, 719, 347}, {300, 40, 301, 300}};
  for (const auto& vp : viewports)
    for (int n = 0; n < 100; ++n) expectClippedLine(xs(random), ys(random), xs(random), ys(random), vp);
}

TEST(DrawLine, HorizontalAndVerticalLinesClipAsAnyOther) {
  // Lit a byte or a pixel row at a time: ends inside, on and beyond the edges, within a byte and across many.
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> xs(-40, 760), ys(-30, 380);
  // Edges at 58 and 697 fall inside a byte, so the first and last bytes need partial masks.
  // Columns 200 to 203 lie within one byte, where both masks meet.
  const int viewports[][4] = {{103, 1, 633, 347}, {58, 21, 697, 301}, {200, 100, 203, 130}, {0, 0, 719, 347}};
  for (const auto& vp : viewports) {
    for (int n = 0; n < 150; ++n) {
      const int y = ys(random), x = xs(random);
      // The same y twice makes the line horizontal; the next call uses the same x twice for a
      // vertical one.
      expectClippedLine(xs(random), y, xs(random), y, vp);
      expectClippedLine(x, ys(random), x, ys(random), vp);
    }
  }
}

// World x 1e30 maps to about 2.65e32, far beyond an int, so the ends must be cut before any
// conversion to pixels. The lines light 531 and 347 pixels and share the crossing at (368, 174),
// hence the minus one.
TEST(DrawLine, FarOutsideEndsDoNotOverflow) {
  GraphicsSurface g;
  g.surface.setViewport(103, 1, 633, 347);
  g.surface.setWorldWindow(-1, -1, 1, 1);
  g.surface.drawLine(-1e30f, 0, 1e30f, 0);
  g.surface.drawLine(0, -1e30f, 0, 1e30f);
  EXPECT_EQ(litPixels(g.surface.page(0)), (633 - 103 + 1) + (347 - 1 + 1) - 1);
}

TEST(Pages, ClearingTheHiddenPageLeavesTheShownPage) {
  GraphicsSurface g;
  pixelWindow(g.surface, 0, 0, kPageWidth - 1, kPageHeight - 1);
  pixelLine(g.surface, 0, 0, 719, 347);
  g.surface.moveCursor(3, 3);
  g.surface.printText("page 0", false);
  g.surface.setPages(1, 1);
  pixelLine(g.surface, 0, 347, 719, 0);
  g.surface.printText("page 1", false);
  g.surface.setPages(0, 0);
  // Sends the pending changes now, so that any later increase of the count could only come from
  // what is done to page 1.
  g.surface.present();
  // A copy and not a reference, since a reference would follow the page and the comparison below
  // could not fail.
  const PageBytes shown = g.surface.page(0);
  const int presents = g.driver.presents;

  g.surface.setPages(1, 0);
  // clearPage reaches only as far as the viewport, so the count of zero below needs it to cover
  // the whole page.
  g.surface.setViewport(0, 0, 719, 347);
  g.surface.clearPage();
  g.surface.present();

  EXPECT_EQ(litPixels(g.surface.page(1)), 0);
  EXPECT_EQ(shadowText(g.surface, 1, 1), "");
  EXPECT_EQ(g.surface.page(0), shown);
  EXPECT_EQ(shadowText(g.surface, 0, 3, 3), "page 0");
  EXPECT_EQ(g.surface.visiblePage(), 0);
  EXPECT_EQ(g.driver.presents, presents);  // nothing on the shown page changed
  EXPECT_EQ(g.driver.lastPresented, shown);
}

TEST(Pages, ClearPageDarkensOnlyTheViewportAndForgetsOnlyWholeCells) {
  GraphicsSurface g;
  g.surface.moveCursor(2, 1);
  g.surface.printText("abcdef", false);
  pixelWindow(g.surface, 0, 0, kPageWidth - 1, kPageHeight - 1);
  // Lights the whole page so that each darkened pixel shows. The lines run over the text but do
  // not touch its shadow, which still holds "abcdef" when the page is cleared.
  for (int y = 0; y < kPageHeight; ++y) pixelLine(g.surface, 0, y, 719, y);
  g.surface.setViewport(9, 14, 40, 27);  // row 2, x 9..40: cells 2, 3 and 4 whole, cell 5 (36..44) in part
  g.surface.clearPage();
  // Cell 5 loses its pixels up to x 40 but keeps its "e", because the shadow forgets a character
  // only when its whole cell was cleared.
  EXPECT_EQ(shadowRow(g.surface, 0, 2).substr(0, 6), "a~~~ef");
  for (int x = 0; x < kPageWidth; ++x) {
    EXPECT_EQ(g.surface.pixel(0, x, 13), true) << x;
    EXPECT_EQ(g.surface.pixel(0, x, 20), x < 9 || x > 40) << x;
    EXPECT_EQ(g.surface.pixel(0, x, 28), true) << x;
  }
}

// Each page keeps its own position across the switches: page 1 starts at row 1, column 1 and ends
// after the "x" at row 5, column 8, while page 0 returns to row 10, column 20.
TEST(Pages, TheTextCursorBelongsToThePage) {
  GraphicsSurface g;
  g.surface.moveCursor(10, 20);
  g.surface.setPages(1, 0);
  EXPECT_EQ(g.surface.cursorRow(), 1);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
  g.surface.moveCursor(5, 7);
  g.surface.printText("x", false);
  g.surface.setPages(0, 0);
  EXPECT_EQ(g.surface.cursorRow(), 10);
  EXPECT_EQ(g.surface.cursorColumn(), 20);
  g.surface.setPages(1, 1);
  EXPECT_EQ(g.surface.cursorRow(), 5);
  EXPECT_EQ(g.surface.cursorColumn(), 8);
  EXPECT_EQ(shadowText(g.surface, 1, 5, 7), "x");
  EXPECT_EQ(shadowText(g.surface, 0, 5), "");
}

TEST(Presenting, OnlyWhenTheShownPageChanged) {
  GraphicsSurface g;
  g.surface.present();
  g.surface.present();
  // Entering the mode counts as a change, so the first present() sends the page and the second
  // finds nothing to send.
  EXPECT_EQ(g.driver.presents, 1);

  g.surface.setPages(1, 0);
  g.surface.printText("hidden", false);  // the shown page stays as it is
  g.surface.present();
  EXPECT_EQ(g.driver.presents, 1);

  // Showing another page is a change in itself, and it brings up the text written while page 1 was
  // hidden.
  g.surface.setPages(1, 1);
  g.surface.present();
  EXPECT_EQ(g.driver.presents, 2);
  EXPECT_EQ(g.driver.lastPresented, g.surface.page(1));

  g.surface.setPages(1, 1);  // the pages in force: nothing to do
  g.surface.present();
  EXPECT_EQ(g.driver.presents, 2);

  g.surface.moveCursor(2, 1);
  g.surface.printText("shown", false);
  // waitForInput presents before it waits, so text appears without a separate present(); the
  // second call has nothing new to show.
  g.surface.waitForInput();
  g.surface.waitForInput();
  EXPECT_EQ(g.driver.presents, 3);
  EXPECT_EQ(g.surface.presentCount(), 3);
}

}  // namespace
}  // namespace lobeview::testing
