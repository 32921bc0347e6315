// The text grid of the display surface: 80 x 25 cells of 9 x 14 pixels over the active graphics page (row 25 is cut
// to 12 pixel rows), a shadow per page of the code last written into each cell (0 where nothing was written since
// the cell was cleared), a text cursor per page and one for the text mode, and the scrolling of rows 1..24. Off the
// page (the text mode) the characters go to the text console.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "display/page_raster.h"
#include "display/plot_driver.h"

namespace lobeview {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 14;
inline constexpr int kGlyphRows = 14;

using TextShadow = std::array<std::uint8_t, kTextRows * kTextColumns>;

// 8 x 14 code page 437 glyphs, one byte per pixel row, bit 7 the leftmost pixel (generated at build time).
extern const std::uint8_t kGlyphTable[256][kGlyphRows];

class TextGrid {
 public:
  struct TextCursor {
    int row = 1;
    int column = 1;
  };

  TextGrid(PageRaster& raster, TextConsole& console);
  ~TextGrid();
  TextGrid(const TextGrid&) = delete;
  TextGrid& operator=(const TextGrid&) = delete;

  // Whether the cells are those of the graphics page (the graphics mode) or the console's.
  [[gnu::always_inline]] void setOnPage(bool onPage) { onPage_ = onPage; }
  void resetPageCursors();
  // The text mode's clear: the console's screen, the cursor home.
  void clearTextScreen();
  // Forgets the codes of the active page's cells that lie wholly inside the viewport (whose pixels were cleared).
  void forgetCellsIn(const PageRaster::Viewport& viewport);

  // The cursor of the active page in the graphics mode, else the text mode's.
  TextCursor& cursor();
  const TextCursor& cursor() const;
  void moveCursor(int row, int column);  // row 1..25, column 1..80
  int cursorRow() const;
  int cursorColumn() const;  // 81 once column 80 has been written

  // Writes one code into the cell at the cursor without moving the cursor.
  void writeCharacter(std::uint8_t code);
  // Writes codes into the cells from the cursor on, on the cursor's row, without moving the cursor.
  void writeCells(std::string_view codes);
  void lineEnd();
  void printText(std::string_view text, bool lineEnd);

  const TextShadow& shadow(int n) const { return shadows_[n]; }
  // Forgets the runs of cells kept to be written again (writeCells), as a new run starts without them.
  void forgetRuns();

  // Puts back a page's cells as saved from shadow(n) (the page's pixels are put back with them).
  void restoreShadow(int n, const TextShadow& cells) { shadows_[n] = cells; }
  // The same for the rows firstRow..lastRow (1..25).
  void restoreShadowRows(int n, const TextShadow& cells, int firstRow, int lastRow) {
    const auto begin = static_cast<std::size_t>((firstRow - 1) * kTextColumns);
    const auto end = static_cast<std::size_t>(lastRow * kTextColumns);
    std::copy(cells.begin() + begin, cells.begin() + end, shadows_[n].begin() + begin);
  }

 private:
  struct KeptRuns;
  void drawCells(std::string_view cells, unsigned carry, int rows, std::uint8_t* const* rowStart);
  void writeRun(std::string_view cells, unsigned carry, int rows, std::uint8_t* const* rowStart);
  void scrollTextArea();

  PageRaster& raster_;
  TextConsole& console_;
  bool onPage_ = false;
  std::array<TextShadow, 2> shadows_{};
  std::array<TextCursor, 2> pageCursors_{};
  TextCursor textModeCursor_;
  std::unique_ptr<KeptRuns> kept_;  // made at the first run written on a page
};

}  // namespace lobeview
