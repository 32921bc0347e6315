// The text grid: glyphs, cells, the cursor's line ends and the scroll, in both modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

// The 9 x 14 pixels of a cell as rows of '#' and '.'.
std::string cellPixels(const DisplaySurface& s, int page, int row, int column) {
  std::string picture;
  // Row 25 would cover pixel rows 336 to 349, but the page ends at 347, so its picture has 12
  // lines instead of 14.
  for (int y = (row - 1) * kCellHeight; y < std::min(row * kCellHeight, kPageHeight); ++y) {
    for (int x = (column - 1) * kCellWidth; x < column * kCellWidth; ++x) picture += s.pixel(page, x, y) ? '#' : '.';
    picture += '\n';
  }
  return picture;
}

// The number of rows is a parameter because a full cell shows 14 pixel rows, but only 12 on text
// row 25.
std::string solidCell(int rows) {
  std::string picture;
  for (int i = 0; i < rows; ++i) picture += "#########\n";
  return picture;
}

void lightWholeCell(DisplaySurface& s, int row, int column) {
  s.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
  s.setWorldWindow(0, kPageHeight - 1, kPageWidth - 1, 0);  // y flipped twice: world y is the pixel row
  // One horizontal line per pixel row, both ends included: column 30 runs from x 261 to 269, and
  // row 6 covers pixel rows 70 to 83.
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y)
    s.drawLine(float((column - 1) * kCellWidth), float(kPageHeight - 1 - y), float(column * kCellWidth - 1),
               float(kPageHeight - 1 - y));
}

TEST(Glyphs, CodesTheViewerPrintsHaveTheirShapes) {
  for (const int code : {16, 176, 248, 179, 191, 192, 196, 217, 218}) {
    int lit = 0;
    for (int r = 0; r < kGlyphRows; ++r) lit += __builtin_popcount(kGlyphTable[code][r]);
    EXPECT_GT(lit, 2) << code;
  }
  for (int code = 33; code < 127; ++code) {
    int lit = 0;
    for (int r = 0; r < kGlyphRows; ++r) lit += __builtin_popcount(kGlyphTable[code][r]);
    EXPECT_GT(lit, 0) << code;
  }
  for (int r = 0; r < kGlyphRows; ++r) EXPECT_EQ(kGlyphTable[int{' '}][r], 0);
  for (int r = 0; r < kGlyphRows; ++r) EXPECT_EQ(kGlyphTable[0][r], 0);

  // "F" has no symmetry: a glyph mirrored, flipped or shifted by a row or a column shows here, in the table and in
  // the cell it is written to (whose ninth column stays dark).
  const std::string f =
      ".........\n"
      ".........\n"
      ".######..\n"
      ".#.......\n"
      ".#.......\n"
      ".#.......\n"
      ".####....\n"
      ".#.......\n"
      ".#.......\n"
      ".#.......\n"
      ".#.......\n"
      ".#.......\n"
      ".........\n"
      ".........\n";
  std::string table;
  for (int r = 0; r < kGlyphRows; ++r) {
    // Bit 7 is the leftmost pixel. The table holds eight columns, so the dark ninth is appended by
    // hand to match a cell's picture.
    for (int bit = 7; bit >= 0; --bit) table += (kGlyphTable[int{'F'}][r] >> bit) & 1 ? '#' : '.';
    table += ".\n";
  }
  EXPECT_EQ(table, f);
  GraphicsSurface g;
  // Column 7 starts at x 54, the seventh pixel of its byte, so the glyph has to be split over two
  // bytes to come out right.
  g.surface.moveCursor(3, 7);
  g.surface.printText("F", false);
  EXPECT_EQ(cellPixels(g.surface, 0, 3, 7), f);
}

TEST(Glyphs, BoxDrawingJoinsAcrossCellsAndOtherGlyphsLeaveTheNinthColumnDark) {
  GraphicsSurface g;
  g.surface.moveCursor(4, 10);
  g.surface.printText("\xC4\xC4\xB3\xDB", false);  // two horizontal bars, a vertical bar, a full block
  // The bar's row runs unbroken over 18 pixel columns.
  int barRow = -1;
  // Looks down x 81, the first pixel column of text column 10, for the bar; barRow stays -1 if
  // nothing is lit, and the assertion then stops the test.
  for (int y = 3 * kCellHeight; y < 4 * kCellHeight; ++y)
    if (g.surface.pixel(0, 9 * 9, y)) barRow = y;
  ASSERT_GE(barRow, 0);
  for (int x = 9 * 9; x < 11 * 9; ++x) EXPECT_TRUE(g.surface.pixel(0, x, barRow)) << x;
  // The vertical bar's run covers all 14 pixel rows of its cell, in one pixel column.
  const std::string vertical = cellPixels(g.surface, 0, 4, 12);
  EXPECT_EQ(std::count(vertical.begin(), vertical.end(), '#'), kCellHeight);
  // B3h lies below the box-drawing range C0h to DFh, so the ninth column of its cell, x 107, stays
  // dark.
  for (int y = 3 * kCellHeight; y < 4 * kCellHeight; ++y) EXPECT_FALSE(g.surface.pixel(0, 11 * 9 + 8, y));
  // The full block (DBh) is a box-drawing code: its ninth column is lit.
  for (int y = 3 * kCellHeight; y < 4 * kCellHeight; ++y) EXPECT_TRUE(g.surface.pixel(0, 12 * 9 + 8, y));
}

TEST(TextGrid, ACharacterReplacesItsWholeCell) {
  GraphicsSurface g;
  lightWholeCell(g.surface, 6, 30);
  ASSERT_EQ(cellPixels(g.surface, 0, 6, 30), solidCell(kCellHeight));
  g.surface.moveCursor(6, 30);
  g.surface.printText(" ", false);
  // Printing a space darkens the lit cell: text writes its background as well as its strokes.
  EXPECT_EQ(cellPixels(g.surface, 0, 6, 30).find('#'), std::string::npos);

  // Cells 31 and 32 meet between x 278 and 279, which lie in the same byte, so writing "A" must
  // keep that byte's last bit for the neighbour.
  lightWholeCell(g.surface, 6, 31);
  lightWholeCell(g.surface, 6, 32);
  g.surface.moveCursor(6, 31);
  g.surface.printText("A", false);
  std::string expected;
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int x = 0; x < 8; ++x) expected += (kGlyphTable[int{'A'}][r] & (0x80 >> x)) ? '#' : '.';
    expected += ".\n";
  }
  EXPECT_EQ(cellPixels(g.surface, 0, 6, 31), expected);
  EXPECT_EQ(cellPixels(g.surface, 0, 6, 32), solidCell(kCellHeight));  // the neighbour keeps its pixels
  // The shadow records printed characters only: the lines that lit column 32 add nothing after the
  // "A".
  EXPECT_EQ(shadowText(g.surface, 0, 6, 30), " A");
}

TEST(TextGrid, RowTwentyFiveIsCutAtTheLastPixelRow) {
  GraphicsSurface g;
  g.surface.moveCursor(25, 80);
  g.surface.printText("\xDB", false);
  EXPECT_EQ(cellPixels(g.surface, 0, 25, 80), solidCell(12));
  // The shadow is stored row by row, 80 cells each, so row 25, column 80 is index 1999, the last
  // one.
  EXPECT_EQ(g.surface.textShadow(0)[24 * 80 + 79], 0xDB);
  // Column 81 means the row is full. The line end waits for the next character, so filling the
  // page's last cell does not scroll.
  EXPECT_EQ(g.surface.cursorColumn(), 81);
}

TEST(TextGrid, FitTestAtTheEndOfRowTwentyFour) {
  GraphicsSurface fits;
  fits.surface.moveCursor(23, 1);
  fits.surface.printText("above", false);
  // From column 63 a row has 80 - 63 + 1 = 18 cells left: eighteen characters just fit, nineteen
  // do not.
  fits.surface.moveCursor(24, 63);
  fits.surface.printText("eighteen-character", false);
  EXPECT_EQ(shadowText(fits.surface, 0, 24, 63), "eighteen-character");
  EXPECT_EQ(shadowText(fits.surface, 0, 23), "above");
  EXPECT_EQ(fits.surface.cursorRow(), 24);
  EXPECT_EQ(fits.surface.cursorColumn(), 81);

  GraphicsSurface wraps;
  wraps.surface.moveCursor(23, 1);
  wraps.surface.printText("above", false);
  wraps.surface.moveCursor(24, 63);
  wraps.surface.printText("nineteen-characters", false);
  EXPECT_EQ(shadowText(wraps.surface, 0, 22), "above");  // scrolled up one row
  // The old row 24, still empty when the line end came, has moved up here: the text that did not
  // fit left no part of itself behind.
  EXPECT_EQ(shadowText(wraps.surface, 0, 23), "");
  EXPECT_EQ(shadowText(wraps.surface, 0, 24), "nineteen-characters");
  EXPECT_EQ(wraps.surface.cursorRow(), 24);
  // All nineteen characters were written from column 1, so the cursor stands at 1 + 19 = 20.
  EXPECT_EQ(wraps.surface.cursorColumn(), 20);
}

TEST(TextGrid, SeventyFourCharactersFromColumnSevenThenALineEnd) {
  GraphicsSurface g;
  // 7 + 74 = 81, so the text fills the row exactly. The requested line end must be the only one: a
  // second would scroll the page and move the text to row 22.
  g.surface.moveCursor(23, 7);
  const std::string text(74, 'x');
  g.surface.printText(text, true);
  EXPECT_EQ(shadowText(g.surface, 0, 23, 7), text);
  EXPECT_EQ(shadowText(g.surface, 0, 24), "");
  EXPECT_EQ(g.surface.cursorRow(), 24);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
}

TEST(TextGrid, ACharacterAfterColumnEightyStartsTheNextRow) {
  GraphicsSurface g;
  g.surface.moveCursor(5, 80);
  g.surface.printText("a", false);
  g.surface.printText("b", false);  // the fit test: no cell is left
  g.surface.moveCursor(8, 79);
  // Two cells are left for three characters. Without the fit test the text breaks in the middle,
  // "cd" here and "e" on row 9, where printText would have moved all of it down.
  g.surface.printFormatted("&", std::vector<FormatItem>{std::string_view("cde")}, false);  // no fit test
  EXPECT_EQ(shadowText(g.surface, 0, 5, 80), "a");
  EXPECT_EQ(shadowText(g.surface, 0, 6), "b");
  EXPECT_EQ(shadowText(g.surface, 0, 8, 79), "cd");
  EXPECT_EQ(shadowText(g.surface, 0, 9), "e");
}

TEST(TextGrid, LineEndOnRowTwentyThreeDoesNotScroll) {
  GraphicsSurface g;
  g.surface.moveCursor(1, 1);
  g.surface.printText("top", false);
  g.surface.moveCursor(23, 1);
  g.surface.printText("last but one", true);
  // A scroll would have pushed row 1 off the page.
  EXPECT_EQ(shadowText(g.surface, 0, 1), "top");
  EXPECT_EQ(g.surface.cursorRow(), 24);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
}

TEST(TextGrid, ScrollMovesRowsTwoToTwentyFourWithTheirPixels) {
  GraphicsSurface g;
  g.surface.moveCursor(1, 1);
  g.surface.printText("first", false);
  g.surface.moveCursor(2, 1);
  g.surface.printText("second", false);
  g.surface.moveCursor(24, 1);
  g.surface.printText("bottom", false);
  g.surface.moveCursor(25, 1);
  g.surface.printText("status", false);
  g.surface.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
  // With this flipped window, world y 347 - n lands on pixel row n, so the dots below can be given
  // by pixel row.
  g.surface.setWorldWindow(0, kPageHeight - 1, kPageWidth - 1, 0);
  g.surface.plotPoint(700, kPageHeight - 1 - 20);   // in row 2
  g.surface.plotPoint(700, kPageHeight - 1 - 330);  // in row 24
  g.surface.plotPoint(700, kPageHeight - 1 - 340);  // in row 25
  // Taken before the scroll, to show afterwards that row 25 kept its pixels as well as its text.
  const std::string status = cellPixels(g.surface, 0, 25, 1);

  g.surface.moveCursor(24, 10);
  // An empty text with a line end on row 24 scrolls exactly once and prints nothing.
  g.surface.printText("", true);

  EXPECT_EQ(shadowText(g.surface, 0, 1), "second");
  EXPECT_EQ(shadowText(g.surface, 0, 23), "bottom");
  EXPECT_EQ(shadowText(g.surface, 0, 24), "");
  EXPECT_EQ(shadowText(g.surface, 0, 25), "status");
  // A scroll moves pixels up by one cell height, 14 rows: the dot at 20 goes to 6 and the one at
  // 330 to 316, while the one at 340 belongs to row 25 and stays.
  EXPECT_TRUE(g.surface.pixel(0, 700, 6));
  EXPECT_FALSE(g.surface.pixel(0, 700, 20));
  EXPECT_TRUE(g.surface.pixel(0, 700, 316));
  EXPECT_FALSE(g.surface.pixel(0, 700, 330));
  EXPECT_TRUE(g.surface.pixel(0, 700, 340));
  EXPECT_EQ(cellPixels(g.surface, 0, 25, 1), status);
  // Pixel rows 322 to 335 are text row 24, which the scroll must leave dark over the whole width.
  for (int y = 322; y <= 335; ++y)
    for (int x = 0; x < kPageWidth; ++x) ASSERT_FALSE(g.surface.pixel(0, x, y)) << x << "," << y;
  EXPECT_EQ(g.surface.cursorRow(), 24);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
}

TEST(TextGrid, LineEndOnRowTwentyFiveScrollsAndLandsOnRowTwentyFour) {
  GraphicsSurface g;
  g.surface.moveCursor(2, 1);
  g.surface.printText("second", false);
  g.surface.moveCursor(25, 1);
  g.surface.printText("status", true);
  EXPECT_EQ(shadowText(g.surface, 0, 1), "second");
  EXPECT_EQ(shadowText(g.surface, 0, 25), "status");
  // The cursor moves up from row 25 to 24, because row 25 takes no part in the scroll.
  EXPECT_EQ(g.surface.cursorRow(), 24);
}

TEST(TextGrid, ScrollingOnePageLeavesTheOther) {
  GraphicsSurface g;
  g.surface.moveCursor(2, 1);
  g.surface.printText("zero", false);
  // Page 1 now takes the writing, so the line end on row 24 scrolls that page; on page 0 a scroll
  // would have moved "zero" to row 1.
  g.surface.setPages(1, 0);
  g.surface.moveCursor(24, 1);
  g.surface.printText("", true);
  EXPECT_EQ(shadowText(g.surface, 0, 2), "zero");
}

TEST(TextGrid, OutOfRangeCursorIsClampedIntoTheGrid) {
  GraphicsSurface g;
  // Each coordinate is clamped on its own. A move reaches column 80 at most; column 81 comes only
  // from writing a row full.
  g.surface.moveCursor(40, 200);
  EXPECT_EQ(g.surface.cursorRow(), 25);
  EXPECT_EQ(g.surface.cursorColumn(), 80);
  g.surface.moveCursor(-3, 0);
  EXPECT_EQ(g.surface.cursorRow(), 1);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
}

TEST(TextMode, TextGoesToTheConsoleWithTheSameLineRules) {
  StringConsole console;
  DisplaySurface s(console);
  // "abc" fills columns 75 to 77 and leaves three cells, so the ten digits start a new line.
  s.moveCursor(3, 75);
  s.printText("abc", false);
  s.printText("0123456789", true);  // does not fit in the three cells left
  s.moveCursor(4, 80);
  s.printText("x", false);
  s.printText("y", false);
  // Moving the cursor sends nothing to the console: only text and line ends appear. It still
  // counts for the line rules, as "x" at column 80 forces the break before "y".
  EXPECT_EQ(console.output, "abc\n0123456789\nx\ny");
  EXPECT_EQ(s.cursorRow(), 5);
  EXPECT_EQ(s.cursorColumn(), 2);
}

TEST(TextMode, ClearScreenAndColour) {
  StringConsole console;
  // Adds the colour markers to the recorded output; the clear marker appears without it, as the
  // next test shows.
  console.recordColours = true;
  DisplaySurface s(console);
  s.moveCursor(9, 9);
  s.clearPage();
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 1);
  s.setTextColour(15);
  s.printText("\xB0\x10", false);
  s.setTextColour(7);
  EXPECT_EQ(console.output, "<clear><bright>\xB0\x10<normal>");
}

TEST(TextMode, LeavingGraphicsGoesBackToTheConsole) {
  GraphicsSurface g;
  g.surface.moveCursor(10, 10);
  g.surface.printText("plot", false);
  g.surface.leaveGraphicsMode();
  // Once graphics mode is left, clearing goes to the console and the page keeps its contents, as
  // the last check confirms.
  g.surface.clearPage();
  g.surface.printText("bye", true);
  EXPECT_EQ(g.console.output, "<clear>bye\n");
  EXPECT_EQ(shadowText(g.surface, 0, 10, 10), "plot");
}

}  // namespace
}  // namespace lobeview::testing

namespace lobeview::testing {
namespace {

// A text many screenfuls long leaves the page exactly as the same text written a row at a time does: the rows that
// scroll off the top before the end are not needed to draw the last screenful.
TEST(TextGrid, TextOfManyScreenfulsEndsAsWrittenRowByRow) {
  // A screenful is 25 * 80 = 2000 characters: one less, exactly one, one more, and almost 99 rows.
  for (std::size_t length : {std::size_t(1999), std::size_t(2000), std::size_t(2001), std::size_t(7919)}) {
    SCOPED_TRACE(length);
    std::string text(length, ' ');
    // Each row starts 7 * 80 + 1 = 561, or 21 modulo 90, further on in the pattern, so rows repeat
    // only after 30. Without i / 80 they would repeat after 9, and a page scrolled by the wrong
    // number of rows could look right.
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('!' + (i * 7 + i / 80) % 90);
    GraphicsSurface whole, rows;
    for (GraphicsSurface* s : {&whole, &rows}) {
      s->surface.setWorldWindow(0, 0, 719, 347);
      // Scattered dots make the scroll's effect on pixels outside the text count in the comparison
      // too.
      for (int x = 0; x < kPageWidth; x += 3) s->surface.plotPoint(static_cast<float>(x), static_cast<float>(x % 347));
      s->surface.moveCursor(25, 1);
      s->surface.printText("row 25 stays", false);
      s->surface.moveCursor(3, 1);
    }
    whole.surface.printText(text, false);
    // Each full row leaves the cursor at column 81, so the next call's fit test starts the new row
    // and no line end has to be asked for.
    for (std::size_t i = 0; i < length; i += kTextColumns) rows.surface.printText(text.substr(i, kTextColumns), false);
    EXPECT_EQ(whole.surface.page(0), rows.surface.page(0));
    EXPECT_EQ(whole.surface.textShadow(0), rows.surface.textShadow(0));
    EXPECT_EQ(whole.surface.cursorRow(), rows.surface.cursorRow());
  }
}

}  // namespace
}  // namespace lobeview::testing
