// Text is written a row's run of cells at a time. Over a page of scattered dots, runs of every length from every
// column replace exactly their cells with the glyphs, the box-drawing codes' ninth column filled in, and leave every
// other pixel as it was, the pixels that share a byte with the run's first and last cell included.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

// The pixel of a cell as its glyph has it: columns 0..7 from the glyph row, column 8 dark but for the box-drawing
// codes C0h..DFh, which repeat column 7.
bool glyphPixel(std::uint8_t code, int row, int column) {
  const unsigned bits = kGlyphTable[code][row];
  if (column < 8) return (bits >> (7 - column)) & 1u;
  return code >= 0xC0 && code <= 0xDF && (bits & 1u);
}

TEST(TextRuns, ReplaceTheirCellsAndNothingElse) {
  GraphicsSurface g;
  DisplaySurface& s = g.surface;
  std::mt19937 random(4711);
  std::uniform_int_distribution<int> anyX(0, kPageWidth - 1), anyY(0, kPageHeight - 1), anyCode(1, 255);
  std::uniform_int_distribution<int> anyRow(1, kTextRows);

  for (int round = 0; round < 60; ++round) {
    for (int i = 0; i < 20000; ++i) s.plotPoint(static_cast<float>(anyX(random)), static_cast<float>(anyY(random)));
    std::vector<std::vector<bool>> before(kPageHeight, std::vector<bool>(kPageWidth));
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < kPageWidth; ++x) before[y][x] = s.pixel(0, x, y);

    const int row = anyRow(random);
    const int column = std::uniform_int_distribution<int>(1, kTextColumns)(random);
    const int length = std::uniform_int_distribution<int>(1, kTextColumns - column + 1)(random);
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(anyCode(random));
    s.moveCursor(row, column);
    s.printText(text, false);
    SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column) + ", " + std::to_string(length) +
                 " characters");

    const int top = (row - 1) * kCellHeight, left = (column - 1) * kCellWidth;
    int wrong = 0;
    for (int y = 0; y < kPageHeight; ++y) {
      for (int x = 0; x < kPageWidth; ++x) {
        const bool inRun = y >= top && y < top + kCellHeight && x >= left && x < left + length * kCellWidth;
        const auto code = inRun ? static_cast<std::uint8_t>(text[(x - left) / kCellWidth]) : std::uint8_t{0};
        const bool expected = inRun ? glyphPixel(code, y - top, (x - left) % kCellWidth) : before[y][x];
        if (s.pixel(0, x, y) != expected && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shadowRow(s, 0, row).substr(column - 1, length), text);
    EXPECT_EQ(s.cursorColumn(), column + length);
  }
}

// Runs go eight cells at a time and end with the rest, so each start column (its pixel's place in a byte) and each
// length up to two groups and a rest, on a fully lit page: the pixels left and right of the run, above and below it
// stay lit, the run's cells hold their glyphs. Row 25, cut to 12 pixel rows, ends at the page's last byte.
TEST(TextRuns, EveryColumnWithEveryLengthOfUpToTwoGroupsAndARest) {
  GraphicsSurface g;
  DisplaySurface& s = g.surface;
  for (const int row : {1, 13, kTextRows}) {
    const int top = (row - 1) * kCellHeight;
    const int bottom = std::min(top + kCellHeight + 1, kPageHeight);  // one pixel row below the cells
    for (int column = 1; column <= kTextColumns; ++column) {
      for (int length = 1; length <= std::min(23, kTextColumns - column + 1); ++length) {
        for (int y = std::max(top - 1, 0); y < bottom; ++y)
          for (int x = 0; x < kPageWidth; ++x) s.plotPoint(static_cast<float>(x), static_cast<float>(y));
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(0xB0 + (column * 7 + i * 13) % 0x40);
        s.moveCursor(row, column);
        s.printText(text, false);
        const int left = (column - 1) * kCellWidth;
        int wrong = 0;
        for (int y = std::max(top - 1, 0); y < bottom; ++y) {
          for (int x = 0; x < kPageWidth; ++x) {
            const bool inRun = y >= top && y < top + kCellHeight && x >= left && x < left + length * kCellWidth;
            const bool expected = !inRun || glyphPixel(static_cast<std::uint8_t>(text[(x - left) / kCellWidth]),
                                                       y - top, (x - left) % kCellWidth);
            if (s.pixel(0, x, y) != expected && ++wrong <= 3)
              ADD_FAILURE() << "row " << row << ", column " << column << ", " << length << " cells: pixel " << x << ", "
                            << y;
          }
        }
        ASSERT_EQ(wrong, 0);
      }
    }
  }
}

// A run written before is written from the words kept of it (TextGrid::KeptRuns). Written again and again over
// other pixels, it leaves the page a run written from the glyphs leaves: the same run from every column, on a page
// 25 rows long (row 25 has 12 pixel rows), over lit, dark and scattered pixels, beside runs of other lengths and
// codes that take the kept slots from one another.
TEST(TextRuns, ARunWrittenAgainLeavesThePageOneWrittenAfreshLeaves) {
  GraphicsSurface kept, fresh;
  std::array<PageBytes, 3> backgrounds{};
  backgrounds[0].fill(0xFF);
  std::mt19937 random(2027);
  for (std::uint8_t& byte : backgrounds[2]) byte = static_cast<std::uint8_t>(random() & random());
  const TextShadow noCells{};
  int writes = 0;
  for (const int row : {1, 12, kTextRows}) {
    for (int column = 1; column <= kTextColumns; ++column) {
      for (const int length : {1, 2, 5, 8, 9, 15, 16, 17, 74, 80}) {
        if (length > kTextColumns - column + 1) continue;
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(0xB0 + (column * 5 + i * 11 + length) % 0x50);
        for (const PageBytes& background : backgrounds) {
          kept.surface.restoreActivePage(background, noCells);
          fresh.surface.restoreActivePage(background, noCells);
          fresh.surface.forgetTextRuns();
          kept.surface.moveCursor(row, column);
          fresh.surface.moveCursor(row, column);
          kept.surface.printText(text, false);
          fresh.surface.printText(text, false);
          ++writes;
          ASSERT_EQ(kept.surface.page(0), fresh.surface.page(0))
              << "row " << row << ", column " << column << ", " << length << " cells, write " << writes;
        }
      }
    }
  }
}

}  // namespace
}  // namespace lobeview::testing
