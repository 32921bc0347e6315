/*
 * Prepares a plotter and view for a drawing step and reads the result back from page memory and
 * the text shadow. The prepare functions fill in the view before selecting the frame, clearing the
 * page and setting the window, so a test can draw as soon as they return.
 */
#include "draw/draw_fixture.h"

#include <cmath>

#include "draw/plot_frame.h"

namespace lobeview::testing {

// Rounding to single after each step can give a different last bit from one rounding at the end,
// so the casts must stay.
float singleDegreesToRadians() {
  const float quarterPi = static_cast<float>(std::atan(1.0));
  const float pi = static_cast<float>(double(quarterPi) * 4.0);
  return static_cast<float>(double(pi) / 180.0);
}

void preparePolar(Plotter& plotter, ViewState& view, bool logScale, int sweepDegrees) {
  view.polarPlot = kTrue;
  view.logScale = logScale ? kTrue : kFalse;
  view.sweepDegrees = static_cast<std::int16_t>(sweepDegrees);
  selectFrame(plotter, view);
  clearPlotPage(plotter);
  setPlotWindow(plotter, view);
}

// The log scale flag and the sweep keep whatever values the view had.
void prepareRectangular(Plotter& plotter, ViewState& view, float cutoffDb) {
  view.polarPlot = kFalse;
  view.cutoffDb = cutoffDb;
  selectFrame(plotter, view);
  clearPlotPage(plotter);
  setPlotWindow(plotter, view);
}

// The edges count as inside. A rectangle with right < left, such as (0, 0)-(-1, -1), contains
// nothing, so the whole page is counted.
int litOutsideOf(const DisplaySurface& surface, int left, int top, int right, int bottom, int page) {
  int n = 0;
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) {
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      if (!inside && surface.pixel(page, x, y)) ++n;
    }
  }
  return n;
}

// Rows and columns count from 1. The text stops at the last column, so it can be shorter than
// length.
std::string shadowCells(const DisplaySurface& surface, int row, int column, int length, int page) {
  const TextShadow& shadow = surface.textShadow(page);
  std::string text;
  for (int c = column; c < column + length && c <= kTextColumns; ++c) {
    text += static_cast<char>(shadow[(row - 1) * kTextColumns + (c - 1)]);
  }
  return text;
}

// The hash depends on byte order, so only digests fed in this same sequence can be compared.
std::uint64_t pageDigest(const DisplaySurface& surface) {
  std::uint64_t hash = 14695981039346656037ull;
  auto feed = [&hash](const auto& bytes) {
    for (std::uint8_t b : bytes) {
      hash ^= b;
      hash *= 1099511628211ull;
    }
  };
  for (int page = 0; page < 2; ++page) feed(surface.page(page));
  for (int page = 0; page < 2; ++page) feed(surface.textShadow(page));
  return hash;
}

}  // namespace lobeview::testing
