#include "draw/draw_fixture.h"

#include <cmath>

#include "draw/plot_frame.h"

namespace lobeview::testing {

float singleDegreesToRadians() {
  const float quarterPi = static_cast<float>(std::atan(1.0));
  const float pi = static_cast<float>(double(quarterPi) * 4.0);
  return static_cast<float>(double(pi) / 180.0);
}

DrawTest::DrawTest() {
  v.plotter.degreesToRadians = singleDegreesToRadians();
  v.surface.attachDriver(&driver);
  v.surface.enterGraphicsMode(0, 0);
}

void DrawTest::polar(bool logScale, int sweepDegrees) {
  v.view.polarPlot = kTrue;
  v.view.logScale = logScale ? kTrue : kFalse;
  v.view.sweepDegrees = static_cast<std::int16_t>(sweepDegrees);
  selectFrame(v.plotter, v.view);
  clearPlotPage(v.plotter);
  setPlotWindow(v.plotter, v.view);
}

void DrawTest::rectangular(float cutoffDb) {
  v.view.polarPlot = kFalse;
  v.view.cutoffDb = cutoffDb;
  selectFrame(v.plotter, v.view);
  clearPlotPage(v.plotter);
  setPlotWindow(v.plotter, v.view);
}

int DrawTest::litCount(int page) const { return litOutside(0, 0, -1, -1, page); }

int DrawTest::litInColumn(int x, int page) const {
  int n = 0;
  for (int y = 0; y < kPageHeight; ++y) n += lit(x, y, page);
  return n;
}

int DrawTest::litInRow(int y, int page) const {
  int n = 0;
  for (int x = 0; x < kPageWidth; ++x) n += lit(x, y, page);
  return n;
}

int DrawTest::litOutside(int left, int top, int right, int bottom, int page) const {
  int n = 0;
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) {
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      if (!inside && lit(x, y, page)) ++n;
    }
  }
  return n;
}

std::string DrawTest::cells(int row, int column, int length, int page) const {
  const TextShadow& shadow = v.surface.textShadow(page);
  std::string text;
  for (int c = column; c < column + length && c <= kTextColumns; ++c) {
    text += static_cast<char>(shadow[(row - 1) * kTextColumns + (c - 1)]);
  }
  return text;
}

std::string DrawTest::rowText(int row, int page) const {
  std::string text = cells(row, 1, kTextColumns, page);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::uint64_t pageDigest(const Viewer& v) {
  std::uint64_t hash = 14695981039346656037ull;
  auto feed = [&hash](const auto& bytes) {
    for (std::uint8_t b : bytes) {
      hash ^= b;
      hash *= 1099511628211ull;
    }
  };
  for (int page = 0; page < 2; ++page) feed(v.surface.page(page));
  for (int page = 0; page < 2; ++page) feed(v.surface.textShadow(page));
  return hash;
}

}  // namespace lobeview::testing
