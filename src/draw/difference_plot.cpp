// The difference plot. The same frame as the rectangular plot, the same angle axis, but a gain axis symmetric
// about 0 dB, chosen from a few round scales to hold the largest difference, so that a design's gain over the
// reference reads as a trace above the 0 dB line and a loss as one below it.
#include "draw/difference_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "draw/plot_frame.h"
#include "draw/rect_grid.h"

namespace lobeview {

namespace {

constexpr float kLevelStepsDb[] = {1.0f, 2.0f, 2.0f, 5.0f, 10.0f, 10.0f, 20.0f, 50.0f};
static_assert(std::size(kLevelStepsDb) == std::size(kDifferenceScalesDb));

}  // namespace

float differenceScaleDb(float largestDb) {
  for (const float scale : kDifferenceScalesDb)
    if (!(largestDb > scale)) return scale;  // NaN takes the first
  return kDifferenceScalesDb[std::size(kDifferenceScalesDb) - 1];
}

float differenceLevelStepDb(float scaleDb) {
  for (std::size_t i = 0; i < std::size(kDifferenceScalesDb); ++i)
    if (kDifferenceScalesDb[i] == scaleDb) return kLevelStepsDb[i];
  return static_cast<float>(double(scaleDb) / 5.0);
}

void useDifferenceFrame(Plotter& p, float scaleDb) {
  PlotFrame& f = p.frame;
  f.left = kRectangularFrame.left;
  f.right = kRectangularFrame.right;
  f.top = kRectangularFrame.top;
  f.bottom = kRectangularFrame.bottom;
  f.worldWidth = 180.0f;
  f.worldHeight = static_cast<float>(2.0 * double(scaleDb));
  applyFrame(p);
  p.surface.setWorldWindow(0.0f, -scaleDb, 180.0f, scaleDb);
}

void drawDifferenceGrid(Plotter& p, float scaleDb) {
  p.surface.drawLine(0.0f, -scaleDb, 180.0f, -scaleDb);
  p.surface.drawLine(0.0f, -scaleDb, 0.0f, scaleDb);
  p.surface.drawLine(0.0f, 0.0f, 180.0f, 0.0f);
  const float step = differenceLevelStepDb(scaleDb);
  const int levels = static_cast<int>(std::lround(double(scaleDb) / double(step)));
  // Every level between the bottom edge and the top, but the 0 dB line (solid) and the bottom edge (an axis).
  std::array<float, 2 * 10 + 1> rows;
  std::size_t n = 0;
  for (int k = -levels + 1; k <= levels && n < rows.size(); ++k)
    if (k != 0) rows[n++] = static_cast<float>(double(k) * double(step));
  std::array<float, 90> levelColumns;
  for (int i = 0; i < 90; ++i) levelColumns[static_cast<std::size_t>(i)] = static_cast<float>(2 * (i + 1));
  p.surface.plotPointGrid(levelColumns, std::span<const float>(rows.data(), n));
  // Verticals every 10 degrees, 50 dots from the bottom edge to the top.
  std::array<float, 18> verticalColumns;
  for (int i = 0; i < 18; ++i) verticalColumns[static_cast<std::size_t>(i)] = static_cast<float>(10 * (i + 1));
  std::array<float, 51> dots;
  for (int k = 0; k <= 50; ++k)
    dots[static_cast<std::size_t>(k)] = static_cast<float>(-double(scaleDb) + double(scaleDb) * double(k) / 25.0);
  p.surface.plotPointGrid(verticalColumns, dots);
}

void drawDifferenceLabels(Plotter& p, const ViewState& s, float scaleDb, std::string_view title) {
  drawRectangularAngleLabels(p, s);
  p.surface.moveCursor(2, 3);
  p.surface.printText(" dB", true);
  const float step = differenceLevelStepDb(scaleDb);
  const int levels = static_cast<int>(std::lround(double(scaleDb) / double(step)));
  for (int k = levels; k >= -levels; --k) {
    const auto level = static_cast<float>(double(k) * double(step));
    const int row = p.surface.mapY(level) / kCellHeight + 1;
    if (row < 3 || row > 22) continue;  // beside the frame only; row 2 holds " dB"
    char text[16];
    std::snprintf(text, sizeof text, k > 0 ? "%+5.0f" : "%5.0f", double(level));
    p.surface.moveCursor(row, 1);
    p.surface.printText(text, false);
  }
  const int column = std::max(1, static_cast<int>(7 + (72 - static_cast<int>(title.size())) / 2));
  p.surface.moveCursor(1, column);
  p.surface.printText(title.substr(0, 80), false);
}

void drawDifferenceTrace(Plotter& p, const GainCut& differenceDb, const PenPattern& pen) {
  drawDifferenceRuns(p, std::span(differenceDb).subspan(1, kCutPoints), 2.0f, pen);
}

void drawDifferenceRuns(Plotter& p, std::span<const float> differenceDb, float xStep, const PenPattern& pen) {
  // Runs of drawn samples, each one trace.
  std::array<float, kMostDifferenceValues> xs, ys;
  const std::size_t count = std::min(differenceDb.size(), kMostDifferenceValues);
  const auto xAt = [xStep](std::size_t i) { return static_cast<float>(double(i) * double(xStep)); };
  std::size_t i = 0;
  while (i < count) {
    if (std::isnan(differenceDb[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t n = 0;
    for (++i; i < count && !std::isnan(differenceDb[i]); ++i, ++n) {
      xs[n] = xAt(i);
      ys[n] = differenceDb[i];
    }
    drawTraceWithPen(p, xAt(start), differenceDb[start], std::span(xs.data(), n), std::span(ys.data(), n), pen);
  }
}

}  // namespace lobeview
