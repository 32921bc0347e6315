// The plot in text characters, for a terminal that shows no pictures (any terminal over SSH): the one scaler's
// picture of the page, in the old monitor's 4:3 shape, drawn in braille cells (two by four dots a character) by
// libchafa, which is opened at run time, as SDL and libedit are: a viewer without it only lacks this.
#pragma once

#include <string>
#include <vector>

#include "display/page_layout.h"

namespace lobeview {

// Whether libchafa can be opened; why not (the loader's words) in reason.
bool textPlotAvailable(std::string& reason);

// The cells the plot takes in a text area of columns x rows whose cells are cellWidth x cellHeight pixels (0 when
// unknown: twice as tall as wide): the largest of the picture's shape that fits.
struct TextPlotCells {
  int columns = 0;
  int rows = 0;
};
TextPlotCells textPlotCells(int columns, int rows, int cellWidth, int cellHeight);

// The page drawn in cells.columns x cells.rows characters: one UTF-8 line a row, no escape sequences. Empty when
// libchafa cannot be opened. Precondition: both at least 1.
std::vector<std::string> textPlotLines(const PageBytes& page, TextPlotCells cells);

}  // namespace lobeview
