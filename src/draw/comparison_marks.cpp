// The legend, the bearing labels, the cursor and the read-out rows of plots that compare antennas.
//
// The legend and the bearing labels are written before the traces (their cells replace what the grid put there),
// so that every trace is drawn whole over them: a pen crossing the legend stays visible, and each antenna's trace
// lights every pixel it lights on a plot of its own.
#include "draw/comparison_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "display/display_surface.h"

namespace lobeview {

namespace {

constexpr int kTitleWidth = 11;
constexpr int kSampleCells = 3;
// The bearing labels stand this far out from the centre, in radii of the 0 dB ring: just outside it.
constexpr float kBearingLabelRadius = 1.1f;
constexpr int kLegendGap = 2;  // blank cells between the legend and a bearing label after it

std::string numberField(float value) { return formatNumberField(value, 3, 2); }

// Draws in page pixels: the whole page as viewport, a world window of one unit per pixel (y upward from the
// bottom row), put back as it was when the guard goes.
class PixelWindow {
 public:
  explicit PixelWindow(DisplaySurface& surface) : surface_(surface), saved_(surface.viewportAndWindow()) {
    surface_.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
    surface_.setWorldWindow(0.0f, 0.0f, static_cast<float>(kPageWidth - 1), static_cast<float>(kPageHeight - 1));
  }
  PixelWindow(const PixelWindow&) = delete;
  PixelWindow& operator=(const PixelWindow&) = delete;
  ~PixelWindow() {
    surface_.setViewport(saved_.left, saved_.top, saved_.right, saved_.bottom);
    if (saved_.hasWindow) surface_.setWorldWindow(saved_.xmin, saved_.ymin, saved_.xmax, saved_.ymax);
  }
  void light(int x, int y) { surface_.plotPoint(static_cast<float>(x), static_cast<float>(kPageHeight - 1 - y)); }

 private:
  DisplaySurface& surface_;
  ViewportAndWindow saved_;
};

}  // namespace

LegendPlace legendPlace(const ViewState& s, int entries) {
  if (s.polarPlot != kFalse) return {1, 1};
  return {22 - entries, 42};
}

std::string legendLine(int index, const LegendEntry& entry, bool elevation) {
  // The peaks are written as the annotation writes its gain (formatNumberField), so that both agree to the digit.
  const std::string dbi = numberField(entry.peakDbi);
  const std::string dbd = numberField(static_cast<float>(double(entry.peakDbi) + double(kDbiToDbd)));
  char line[96];
  const int title = static_cast<int>(std::min<std::size_t>(entry.title.size(), kTitleWidth));
  if (entry.hasCut)
    std::snprintf(line, sizeof line, "%d     %-11.*s %s dBi %s dBd", index + 1, title, entry.title.data(), dbi.c_str(),
                  dbd.c_str());
  else
    std::snprintf(line, sizeof line, "%d     %-11.*s no %s data", index + 1, title, entry.title.data(),
                  elevation ? "elevation" : "azimuth");
  std::string text = line;
  text.resize(kLegendWidth, ' ');
  return text;
}

void drawLegend(Plotter& p, const ViewState& s, std::span<const LegendEntry> entries) {
  const LegendPlace place = legendPlace(s, static_cast<int>(entries.size()));
  const bool elevation = s.elevationView != kFalse;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int row = place.firstRow + static_cast<int>(i);
    p.surface.moveCursor(row, place.column);
    p.surface.printText(legendLine(static_cast<int>(i), entries[i], elevation), false);
    drawPenSample(p, row, place.column + 2, kPens[i]);
  }
}

void drawPenSample(Plotter& p, int row, int column, const PenPattern& pen) {
  PixelWindow window(p.surface);
  const int y = (row - 1) * kCellHeight + kCellHeight / 2;
  const int x0 = (column - 1) * kCellWidth;
  for (int k = 0; k < kSampleCells * kCellWidth; ++k)
    if (penLights(pen, static_cast<unsigned>(k))) window.light(x0 + k, y);
}

void drawBearingLabels(Plotter& p, const ViewState& s, LegendPlace legend, int legendRows) {
  const bool elevation = s.elevationView != kFalse;
  const int last = elevation ? 180 : 330;
  for (int bearing = 0; bearing <= last; bearing += 30) {
    std::string text = std::to_string(bearing) + "\xF8";
    if (bearing == 0) text += elevation ? "\x1A" : "\x18";  // the forward direction: an arrow pointing out
    const double a = double(bearing) * double(p.degreesToRadians);
    // Azimuth bearings run clockwise from the top, elevation angles counter-clockwise from the right.
    const double x = kBearingLabelRadius * (elevation ? std::cos(a) : std::sin(a));
    const double y = kBearingLabelRadius * (elevation ? std::sin(a) : std::cos(a));
    const int pixelX = p.surface.mapX(static_cast<float>(x));
    const int pixelY = p.surface.mapY(static_cast<float>(y));
    const int length = static_cast<int>(text.size());
    const int row = std::clamp(pixelY / kCellHeight + 1, 1, kTextRows);
    int column = std::clamp(pixelX / kCellWidth + 1 - length / 2, 1, kTextColumns - length + 1);
    const bool legendRow = row >= legend.firstRow && row < legend.firstRow + legendRows;
    const int legendEnd = legend.column + kLegendWidth - 1;
    // A label just after the legend moves on, so that two blanks part them (the forward label at the top comes
    // there, beside the peaks' "dBd"); one in it is left out.
    if (legendRow && column > legendEnd && column <= legendEnd + kLegendGap) column = legendEnd + kLegendGap + 1;
    if (legendRow && column <= legendEnd && column + length - 1 >= legend.column) continue;
    p.surface.moveCursor(row, column);
    p.surface.printText(text, false);
  }
}

float bearingCursorX(int bearingDegrees, bool wholeCircle) {
  if (wholeCircle)
    return static_cast<float>(((bearingDegrees > 180 ? bearingDegrees - 360 : bearingDegrees) + 180) / 2);
  return static_cast<float>(bearingDegrees > 180 ? 360 - bearingDegrees : bearingDegrees);
}

void drawBearingCursor(Plotter& p, const ViewState& s, int bearingDegrees, float worldBottom, float worldTop,
                       bool wholeCircle) {
  if (s.polarPlot == kFalse) {
    const float x = bearingCursorX(bearingDegrees, wholeCircle);
    p.surface.drawLine(x, worldBottom, x, worldTop);
    return;
  }
  const auto [x, y] = bearingCursorEnd(p, s, bearingDegrees);
  p.surface.drawLine(0.0f, 0.0f, x, y);
}

std::pair<float, float> bearingCursorEnd(const Plotter& p, const ViewState& s, int bearingDegrees) {
  const bool elevation = s.elevationView != kFalse;
  const double a = double(bearingDegrees) * double(p.degreesToRadians);
  return {static_cast<float>(elevation ? std::cos(a) : std::sin(a)),
          static_cast<float>(elevation ? std::sin(a) : std::cos(a))};
}

void writeFullRows(Plotter& p, int row, std::span<const std::string> lines) {
  for (const std::string& line : lines) {
    std::string text = line.substr(0, kTextColumns);
    text.resize(kTextColumns, ' ');
    p.surface.moveCursor(row++, 1);
    p.surface.printText(text, false);
  }
}

}  // namespace lobeview
